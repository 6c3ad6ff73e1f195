#include "Dataset.h"

#include "Connection.h"
#include "NamedParameters.h"

#include <QLoggingCategory>

#include "platform/text/Win1252.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

Q_DECLARE_LOGGING_CATEGORY(lcDb)

namespace pdv {

namespace {

// Loads fetched rows straight into the row store.
class StoreSink final : public RowSink {
public:
    explicit StoreSink(std::function<void(const QList<ColumnInfo>&)> onBegin, RowStore& store)
        : m_onBegin(std::move(onBegin)), m_store(store)
    {
    }
    void begin(const QList<ColumnInfo>& columns) override { m_onBegin(columns); }
    void row(const RowReader& reader) override { m_store.addRow(reader); }

private:
    std::function<void(const QList<ColumnInfo>&)> m_onBegin;
    RowStore& m_store;
};

int compareValues(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    const QPartialOrdering o = QVariant::compare(a, b);
    if (o == QPartialOrdering::Less)
        return -1;
    if (o == QPartialOrdering::Greater)
        return 1;
    if (o == QPartialOrdering::Equivalent)
        return 0;
    return QString::compare(a.toString(), b.toString());
}

bool isNumeric(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// One text per value so that 5, 5.0 and "5" given for a numeric column meet
// in the index.
QString normalized(const QVariant& v, ColumnInfo::Kind kind, bool fold)
{
    if (v.isNull())
        return QStringLiteral("\x01");
    switch (kind) {
    case ColumnInfo::Kind::Integer:
    case ColumnInfo::Kind::BigInt:
    case ColumnInfo::Kind::Float: {
        // Whole numbers (keys, mostly) spelt as the general form spells them,
        // without going through a double.
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::Long:
            if (const qlonglong whole = v.toLongLong(); std::llabs(whole) < (1LL << 53))
                return QString::number(whole);
            break;
        default:
            break;
        }
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? QString::number(d, 'g', 17) : v.toString();
    }
    case ColumnInfo::Kind::DateTime:
    case ColumnInfo::Kind::Date:
        return v.toDateTime().toString(Qt::ISODateWithMs);
    default:
        return fold ? v.toString().toCaseFolded() : v.toString();
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Field

int Field::size() const
{
    return m_info.kind == ColumnInfo::Kind::Text ? m_info.length : 0;
}

QVariant Field::value() const
{
    return m_owner ? m_owner->readField(*this) : QVariant();
}

QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    return v.toString();
}

int Field::asInteger() const
{
    const QVariant v = value();
    bool ok = false;
    const int i = v.toInt(&ok);
    if (ok)
        return i;
    const double d = v.toDouble(&ok);
    return ok ? static_cast<int>(d) : 0;
}

qint64 Field::asLargeInt() const
{
    return value().toLongLong();
}

double Field::asFloat() const
{
    return value().toDouble();
}

Currency Field::asCurrency() const
{
    return Currency::fromDouble(asFloat());
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    return v.toDateTime();
}

QDate Field::asDate() const
{
    return asDateTime().date();
}

bool Field::setValue(const QVariant& value)
{
    return m_owner && m_owner->writeField(*this, value);
}

// ---------------------------------------------------------------------------
// Definition

Dataset::Dataset(Connection& connection, const QString& name, QObject* parent)
    : QObject(parent)
    , m_connection(connection)
    , m_missingField(new Field(nullptr, QString(), Field::Role::Data, ColumnInfo{}, -1))
{
    setObjectName(name);
}

Dataset::~Dataset()
{
    if (m_master) {
        auto& d = m_master->m_details;
        d.erase(std::remove(d.begin(), d.end(), this), d.end());
    }
    for (Dataset* d : m_details)
        d->m_master = nullptr;
}

void Dataset::setSql(const QString& select)
{
    m_sql = select;
}

void Dataset::setUpdateTable(const QString& table, const QStringList& keyFields)
{
    m_table = table.toUpper();
    m_keyFields.clear();
    for (const QString& k : keyFields)
        m_keyFields << k.toUpper();
}

void Dataset::setParam(const QString& name, const QVariant& value)
{
    m_params.insert(name.toUpper(), value);
}

QVariant Dataset::param(const QString& name) const
{
    return m_params.value(name.toUpper());
}

void Dataset::setMaster(Dataset* master, const QStringList& masterFields, const QStringList& detailFields)
{
    if (m_master) {
        auto& d = m_master->m_details;
        d.erase(std::remove(d.begin(), d.end(), this), d.end());
    }
    m_master = master;
    m_masterFields.clear();
    for (const QString& f : masterFields)
        m_masterFields << f.toUpper();
    m_detailFields.clear();
    for (const QString& f : detailFields.isEmpty() ? masterFields : detailFields)
        m_detailFields << f.toUpper();
    if (m_master)
        m_master->m_details.push_back(this);
}

void Dataset::addCalculatedField(const QString& name, ColumnInfo::Kind kind, int size)
{
    m_extraFields.push_back({name.toUpper(), Field::Role::Calculated, kind, size, {}, nullptr, {}, {}});
}

void Dataset::addLookupField(const QString& name, const QString& keyField, Dataset* lookup,
                             const QString& lookupKeyField, const QString& lookupResultField)
{
    m_extraFields.push_back({name.toUpper(), Field::Role::Lookup, ColumnInfo::Kind::Text, 0, keyField.toUpper(), lookup,
                             lookupKeyField.toUpper(), lookupResultField.toUpper()});
}

void Dataset::defineFields(const QList<ColumnInfo>& columns)
{
    // Keep the Field objects of a reopened select: callers hold references.
    std::vector<std::unique_ptr<Field>> old = std::move(m_fields);
    QHash<QString, int> oldIndex = std::move(m_fieldIndex);
    m_fields.clear();
    m_fieldIndex.clear();
    m_fieldLists.clear();

    auto place = [&](const QString& name, Field::Role role, const ColumnInfo& info, int column) -> Field& {
        const QString key = name.toUpper();
        std::unique_ptr<Field> f;
        const auto it = oldIndex.constFind(key);
        if (it != oldIndex.constEnd() && old[static_cast<size_t>(*it)]) {
            f = std::move(old[static_cast<size_t>(*it)]);
            f->m_role = role;
            f->m_info = info;
            f->m_column = column;
        } else {
            f.reset(new Field(this, key, role, info, column));
        }
        m_fieldIndex.insert(key, static_cast<int>(m_fields.size()));
        m_fields.push_back(std::move(f));
        return *m_fields.back();
    };

    int column = 0;
    for (const ColumnInfo& c : columns)
        place(c.name, Field::Role::Data, c, column++);
    for (const ExtraField& e : m_extraFields) {
        ColumnInfo info;
        info.name = e.name;
        info.kind = e.kind;
        info.length = e.size;
        if (e.role == Field::Role::Calculated) {
            place(e.name, e.role, info, column++);
        } else {
            Field& f = place(e.name, e.role, info, -1);
            f.m_keyField = e.keyField;
            f.m_lookupDataset = e.lookup;
            f.m_lookupKey = e.lookupKey;
            f.m_lookupResult = e.lookupResult;
        }
    }
}

Field* Dataset::findField(const QString& name) const
{
    // Callers mostly spell names as stored, in upper case: no copy then.
    auto it = m_fieldIndex.constFind(name);
    if (it == m_fieldIndex.constEnd())
        it = m_fieldIndex.constFind(name.toUpper());
    return it == m_fieldIndex.constEnd() ? nullptr : m_fields[static_cast<size_t>(*it)].get();
}

Field& Dataset::field(const QString& name)
{
    if (Field* f = findField(name))
        return *f;
    qCWarning(lcDb) << "dataset" << objectName() << "has no field" << name;
    return *m_missingField;
}

const Field& Dataset::field(const QString& name) const
{
    return const_cast<Dataset*>(this)->field(name);
}

// ---------------------------------------------------------------------------
// Reading fields

int Dataset::activeRow() const
{
    if (m_calcRow >= 0)
        return m_calcRow;
    if (m_current < 0 || m_current >= static_cast<int>(m_view.size()))
        return -1;
    return m_view[static_cast<size_t>(m_current)];
}

QVariant Dataset::readField(const Field& f) const
{
    const int row = activeRow();
    if (row < 0)
        return {};
    if (f.m_role == Field::Role::Calculated && row == m_calculationDue)
        const_cast<Dataset*>(this)->calculate(row);
    if (f.m_role == Field::Role::Lookup) {
        if (!f.m_lookupDataset)
            return {};
        const Field* key = findField(f.m_keyField);
        if (!key)
            return {};
        const QVariant k = readField(*key);
        if (k.isNull())
            return {};
        return f.m_lookupDataset->lookup(f.m_lookupKey, QVariantList{k}, f.m_lookupResult);
    }
    return m_store.value(row, f.m_column);
}

bool Dataset::writeField(Field& f, const QVariant& value)
{
    const bool calculating = m_calcRow >= 0;
    if (f.m_role == Field::Role::Lookup)
        return false;
    if (f.m_role == Field::Role::Calculated ? !(calculating || m_state == State::Edit || m_state == State::Insert)
                                            : (calculating || (m_state != State::Edit && m_state != State::Insert))) {
        qCWarning(lcDb) << "dataset" << objectName() << "not in edit mode: cannot set" << f.name();
        return false;
    }
    const int row = activeRow();
    if (row < 0)
        return false;
    QVariant v = value;
    if (!v.isNull() && f.kind() == ColumnInfo::Kind::Text && f.size() > 0 && v.toString().size() > f.size())
        v = v.toString().left(f.size());
    m_store.setValue(row, f.m_column, v);
    if (f.m_role == Field::Role::Data) {
        dropIndexes();
        // Calculated when one of them is read: a hook that sets twenty
        // fields of a new item calculates once, not twenty times.
        if (!calculating && onCalcFields) {
            if (m_calculationDue >= 0 && m_calculationDue != row)
                calculate(m_calculationDue);
            m_calculationDue = row;
        }
        emit rowChanged(recNo());
    }
    return true;
}

// ---------------------------------------------------------------------------
// Open and close

QVariant Dataset::parameterValue(const QString& name) const
{
    if (m_master) {
        const int at = static_cast<int>(m_detailFields.indexOf(name));
        if (at >= 0 && at < m_masterFields.size())
            return m_master->isActive() ? m_master->value(m_masterFields.at(at)) : QVariant();
    }
    return m_params.value(name);
}

QVariantList Dataset::masterValues() const
{
    QVariantList out;
    if (!m_master)
        return out;
    for (const QString& f : m_masterFields)
        out << (m_master->isActive() ? m_master->value(f) : QVariant());
    return out;
}

bool Dataset::open()
{
    if (isActive())
        close();
    const NamedParameters parsed = NamedParameters::parse(m_sql);
    QVariantList values;
    for (const QString& name : parsed.names)
        values << parameterValue(name);
    m_openedFor = masterValues();

    m_released.clear();
    StoreSink sink(
        [this](const QList<ColumnInfo>& columns) {
            defineFields(columns);
            m_columns = columns;
            m_store.reset(columns, calculatedFieldCount());
        },
        m_store);
    if (!m_connection.selectInto(parsed.sql, values, sink)) {
        m_store.reset({}, 0);
        m_view.clear();
        return false;
    }
    if (onCalcFields)
        for (int row = 0; row < m_store.rowCount(); ++row)
            calculate(row);
    showRows();
    return true;
}

int Dataset::calculatedFieldCount() const
{
    int calculated = 0;
    for (const ExtraField& e : m_extraFields)
        calculated += e.role == Field::Role::Calculated ? 1 : 0;
    return calculated;
}

bool Dataset::openEmpty()
{
    if (m_fields.empty())
        return open();
    if (isActive())
        close();
    m_openedFor = masterValues();
    m_released.clear();
    m_store.reset(m_columns, calculatedFieldCount());
    showRows();
    return true;
}

void Dataset::showRows()
{
    dropIndexes();
    m_state = State::Browse;
    rebuildView(-1);
    emit stateChanged();
    if (afterOpen)
        afterOpen(*this);
    m_current = -1;
    setCurrent(m_view.empty() ? -1 : 0);
    m_bof = true;
    m_eof = m_view.empty();
}

void Dataset::close()
{
    if (!isActive())
        return;
    m_state = State::Inactive;
    m_calculationDue = -1;
    m_view.clear();
    m_store.reset({}, 0);
    m_released.clear();
    m_current = -1;
    m_bof = m_eof = true;
    m_original.clear();
    dropIndexes();
    emit stateChanged();
    emit rowsReset();
    for (Dataset* d : m_details)
        d->close();
}

bool Dataset::refresh()
{
    if (!isActive())
        return open();
    if (!checkBrowseMode())
        return false;
    const int row = activeRow();
    const QVariantList key = row >= 0 && !m_keyFields.isEmpty() ? keyValues(row) : QVariantList();
    const int position = m_current;
    if (!open())
        return false;
    if (!key.isEmpty() && locate(m_keyFields.join(QLatin1Char(';')), key))
        return true;
    if (!m_view.empty())
        setCurrent(std::clamp(position, 0, static_cast<int>(m_view.size()) - 1));
    return true;
}

namespace {

// One row of a row select, kept as values.
class RowValuesSink final : public RowSink {
public:
    QList<ColumnInfo> columns;
    QVariantList values;
    int rows = 0;

    void begin(const QList<ColumnInfo>& c) override { columns = c; }
    void row(const RowReader& reader) override
    {
        if (++rows > 1)
            return;
        values.reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i)
            values << (reader.isNull(i) ? QVariant() : reader.value(i));
    }
};

// The engine's ascending order: nulls first, texts by their Windows-1252
// bytes, the shorter one padded with blanks.
int engineOrder(const QVariant& a, const QVariant& b, ColumnInfo::Kind kind)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    if (kind != ColumnInfo::Kind::Text)
        return compareValues(a, b);
    QByteArray x = Win1252::encode(a.toString());
    QByteArray y = Win1252::encode(b.toString());
    const qsizetype length = std::max(x.size(), y.size());
    x = x.leftJustified(length, ' ');
    y = y.leftJustified(length, ' ');
    const int c = std::memcmp(x.constData(), y.constData(), static_cast<size_t>(length));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

int Dataset::selectOrderPosition(int row, int stayAt) const
{
    const std::vector<const Field*> fields = fieldList(m_selectOrder);
    auto before = [&](int a, int b) {
        for (const Field* f : fields) {
            m_calcRow = a;
            const QVariant va = readField(*f);
            m_calcRow = b;
            const QVariant vb = readField(*f);
            m_calcRow = -1;
            if (const int c = engineOrder(va, vb, f->kind()); c != 0)
                return c < 0;
        }
        return false;
    };
    auto rowAt = [&](int position) { return m_view[static_cast<size_t>(position)]; };
    const int rows = static_cast<int>(m_view.size());
    // A row whose order values did not move it stays where it was: checked
    // against its two neighbours, not the whole list (the sale's items are
    // read back at every scan).
    if (stayAt >= 0 && stayAt <= rows && (stayAt == 0 || !before(row, rowAt(stayAt - 1)))
        && (stayAt == rows || before(row, rowAt(stayAt))))
        return stayAt;
    // After its equals: rows the engine finds equal stay in the order they
    // were written in.
    int at = 0;
    while (at < rows && !before(row, rowAt(at)))
        ++at;
    return at;
}

bool Dataset::refreshRow()
{
    if (!isActive() || m_rowSql.isEmpty() || m_keyFields.isEmpty() || isFiltered() || !m_order.isEmpty())
        return refresh();
    if (!checkBrowseMode())
        return false;
    const int row = activeRow();
    if (row < 0)
        return refresh();
    const QVariantList key = keyValues(row);
    const NamedParameters parsed = NamedParameters::parse(m_rowSql);
    QVariantList values;
    for (const QString& name : parsed.names) {
        const int at = static_cast<int>(m_keyFields.indexOf(name));
        values << (at >= 0 ? key.at(at) : parameterValue(name));
    }
    RowValuesSink sink;
    if (!m_connection.selectInto(parsed.sql, values, sink))
        return false;

    // The row select must give this select's columns; a row gone (or
    // doubled) elsewhere is read again with the others.
    bool sameColumns = sink.rows == 1;
    qsizetype dataColumns = 0;
    for (const auto& f : m_fields) {
        if (!sameColumns || f->m_role != Field::Role::Data)
            continue;
        ++dataColumns;
        sameColumns = f->m_column < sink.columns.size()
                      && sink.columns.at(f->m_column).name.compare(f->name(), Qt::CaseInsensitive) == 0;
    }
    sameColumns = sameColumns && dataColumns == sink.columns.size();
    if (!sameColumns) {
        qCWarning(lcDb) << "dataset" << objectName() << "row select gave" << sink.rows
                        << "rows or other columns: all rows read again";
        return refresh();
    }
    m_store.setRowValues(row, sink.values);
    calculate(row);
    dropIndexes();
    if (m_selectOrder.isEmpty()) {
        emit rowChanged(recNo());
        return true;
    }
    const int was = m_current;
    m_view.erase(m_view.begin() + was);
    const int at = selectOrderPosition(row, was);
    m_view.insert(m_view.begin() + at, row);
    emit rowsReset();
    setCurrent(at);
    return true;
}

// ---------------------------------------------------------------------------
// View, navigation

void Dataset::rebuildView(int keepRow)
{
    // Filters and orders read the store as it stands.
    if (m_calculationDue >= 0)
        calculate(m_calculationDue);
    m_view.clear();
    m_view.reserve(static_cast<size_t>(m_store.rowCount()));
    const bool filtering = isFiltered();
    for (int row = 0; row < m_store.rowCount(); ++row) {
        if (m_released.contains(row))
            continue;
        if (filtering) {
            m_calcRow = row;
            const bool keep = m_filter(*this);
            m_calcRow = -1;
            if (!keep && row != keepRow)
                continue;
        }
        m_view.push_back(row);
    }
    if (!m_order.isEmpty()) {
        struct Key {
            int column;
            const Field* field;
            bool descending;
        };
        std::vector<Key> keys;
        for (const QString& part : m_order.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            QStringList words = part.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (words.isEmpty())
                continue;
            const Field* f = findField(words.first());
            if (!f)
                continue;
            keys.push_back({f->m_column, f, words.size() > 1 && words.at(1).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0});
        }
        std::stable_sort(m_view.begin(), m_view.end(), [&](int a, int b) {
            for (const Key& k : keys) {
                QVariant va, vb;
                if (k.column >= 0) {
                    va = m_store.value(a, k.column);
                    vb = m_store.value(b, k.column);
                } else {
                    m_calcRow = a;
                    va = readField(*k.field);
                    m_calcRow = b;
                    vb = readField(*k.field);
                    m_calcRow = -1;
                }
                const int c = compareValues(va, vb);
                if (c != 0)
                    return k.descending ? c > 0 : c < 0;
            }
            return false;
        });
    }
    dropIndexes();
    emit rowsReset();
}

void Dataset::setCurrent(int viewIndex, bool notify)
{
    const int before = m_current;
    m_current = m_view.empty() ? -1 : std::clamp(viewIndex, 0, static_cast<int>(m_view.size()) - 1);
    m_bof = m_eof = false;
    if (!notify)
        return;
    emit currentChanged(recNo());
    refreshDetails(before < 0);
    if (afterScroll)
        afterScroll(*this);
}

void Dataset::refreshDetails(bool force)
{
    for (Dataset* d : m_details) {
        if (!d->isActive() && !d->m_opensWithMaster)
            continue;
        if (!force && d->isActive() && d->m_openedFor == d->masterValues())
            continue;
        if (d->m_state == State::Edit || d->m_state == State::Insert)
            d->cancel();
        if (d->m_emptyForNewMasterRow && m_state == State::Insert)
            d->openEmpty();
        else
            d->open();
    }
}

bool Dataset::first()
{
    if (!isActive() || !checkBrowseMode())
        return false;
    setCurrent(0);
    m_bof = true;
    m_eof = m_view.empty();
    return !m_view.empty();
}

bool Dataset::last()
{
    if (!isActive() || !checkBrowseMode())
        return false;
    setCurrent(static_cast<int>(m_view.size()) - 1);
    m_eof = true;
    m_bof = m_view.empty();
    return !m_view.empty();
}

bool Dataset::next()
{
    if (!isActive() || !checkBrowseMode())
        return false;
    if (m_current + 1 >= static_cast<int>(m_view.size())) {
        m_eof = true;
        return false;
    }
    setCurrent(m_current + 1);
    return true;
}

bool Dataset::prior()
{
    if (!isActive() || !checkBrowseMode())
        return false;
    if (m_current <= 0) {
        m_bof = true;
        return false;
    }
    setCurrent(m_current - 1);
    return true;
}

bool Dataset::moveTo(int recNo)
{
    if (!isActive() || recNo < 1 || recNo > recordCount() || !checkBrowseMode())
        return false;
    setCurrent(recNo - 1);
    return true;
}

// ---------------------------------------------------------------------------
// Locate

std::vector<const Field*> Dataset::fieldList(const QString& names) const
{
    if (const auto known = m_fieldLists.constFind(names); known != m_fieldLists.constEnd())
        return *known;
    std::vector<const Field*> out;
    for (const QString& n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const Field* f = findField(n.trimmed());
        if (!f) {
            qCWarning(lcDb) << "dataset" << objectName() << "has no field" << n;
            return {};
        }
        out.push_back(f);
    }
    m_fieldLists.insert(names, out);
    return out;
}

QString Dataset::indexKey(int row, const std::vector<const Field*>& fields, bool fold) const
{
    QString key;
    m_calcRow = row;
    for (const Field* f : fields) {
        key += normalized(readField(*f), f->kind(), fold);
        key += QChar(0x1f);
    }
    m_calcRow = -1;
    return key;
}

int Dataset::findRow(const std::vector<const Field*>& fields, const QVariantList& values, LocateOptions options) const
{
    if (fields.empty() || static_cast<size_t>(values.size()) != fields.size())
        return -1;
    if (options.partialKey) {
        // A prefix search cannot use the hash index: scan in view order.
        for (size_t i = 0; i < m_view.size(); ++i) {
            m_calcRow = m_view[i];
            bool match = true;
            for (size_t k = 0; k < fields.size() && match; ++k) {
                const QVariant v = readField(*fields[k]);
                const QVariant& want = values.at(static_cast<int>(k));
                if (v.isNull() || want.isNull()) {
                    match = v.isNull() && want.isNull();
                } else if (isNumeric(want) && fields[k]->kind() != ColumnInfo::Kind::Text) {
                    match = compareValues(v, want) == 0;
                } else {
                    match = v.toString().startsWith(want.toString(),
                                                    options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
                }
            }
            m_calcRow = -1;
            if (match)
                return static_cast<int>(i);
        }
        return -1;
    }
    QString indexName;
    for (const Field* f : fields)
        indexName += f->name() + QLatin1Char(';');
    if (options.caseInsensitive)
        indexName += QLatin1String("/ci");
    auto it = m_indexes.find(indexName);
    if (it == m_indexes.end()) {
        QHash<QString, int> index;
        index.reserve(static_cast<qsizetype>(m_view.size()));
        // Walking backwards leaves each key on its first position.
        for (size_t i = m_view.size(); i-- > 0;)
            index.insert(indexKey(m_view[i], fields, options.caseInsensitive), static_cast<int>(i));
        it = m_indexes.insert(indexName, index);
    }
    QString key;
    for (size_t k = 0; k < fields.size(); ++k) {
        key += normalized(values.at(static_cast<int>(k)), fields[k]->kind(), options.caseInsensitive);
        key += QChar(0x1f);
    }
    return it->value(key, -1);
}

bool Dataset::locate(const QString& fields, const QVariantList& values, LocateOptions options)
{
    if (!isActive() || !checkBrowseMode())
        return false;
    const int at = findRow(fieldList(fields), values, options);
    if (at < 0)
        return false;
    setCurrent(at);
    return true;
}

QVariant Dataset::lookup(const QString& keyFields, const QVariantList& values, const QString& resultField) const
{
    return lookup(keyFields, values, QStringList{resultField}).value(0);
}

QVariantList Dataset::lookup(const QString& keyFields, const QVariantList& values, const QStringList& resultFields) const
{
    QVariantList found(resultFields.size());
    if (!isActive())
        return found;
    const int at = findRow(fieldList(keyFields), values, {});
    if (at < 0)
        return found;
    m_calcRow = m_view[static_cast<size_t>(at)];
    for (qsizetype i = 0; i < resultFields.size(); ++i) {
        if (const Field* result = findField(resultFields.at(i)))
            found[i] = readField(*result);
    }
    m_calcRow = -1;
    return found;
}

QVariant Dataset::valueAt(int recNo, const QString& fieldName) const
{
    return valueAt(recNo, field(fieldName));
}

QVariant Dataset::valueAt(int recNo, const Field& f) const
{
    if (recNo < 1 || recNo > recordCount() || f.m_owner != this)
        return {};
    const int saved = m_calcRow;
    m_calcRow = m_view[static_cast<size_t>(recNo - 1)];
    const QVariant v = f.m_column < 0 && f.m_role != Field::Role::Lookup ? QVariant() : readField(f);
    m_calcRow = saved;
    return v;
}

void Dataset::dropIndexes()
{
    m_indexes.clear();
    ++m_changeStamp;
}

// ---------------------------------------------------------------------------
// Filter and order

void Dataset::setFilter(Predicate predicate)
{
    m_filter = std::move(predicate);
    if (isActive() && m_filtered) {
        const int row = activeRow();
        rebuildView(-1);
        const auto it = std::find(m_view.begin(), m_view.end(), row);
        setCurrent(it == m_view.end() ? 0 : static_cast<int>(it - m_view.begin()));
    }
}

void Dataset::setFiltered(bool on)
{
    if (m_filtered == on)
        return;
    m_filtered = on;
    if (isActive()) {
        const int row = activeRow();
        rebuildView(-1);
        const auto it = std::find(m_view.begin(), m_view.end(), row);
        setCurrent(it == m_view.end() ? 0 : static_cast<int>(it - m_view.begin()));
    }
}

void Dataset::setOrder(const QString& fields)
{
    m_order = fields;
    if (isActive()) {
        const int row = activeRow();
        rebuildView(-1);
        const auto it = std::find(m_view.begin(), m_view.end(), row);
        setCurrent(it == m_view.end() ? 0 : static_cast<int>(it - m_view.begin()));
    }
}

// ---------------------------------------------------------------------------
// Editing

void Dataset::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged();
}

void Dataset::calculate(int row)
{
    if (row == m_calculationDue)
        m_calculationDue = -1;
    if (!onCalcFields)
        return;
    const int saved = m_calcRow;
    m_calcRow = row;
    onCalcFields(*this);
    m_calcRow = saved;
}

bool Dataset::checkBrowseMode()
{
    if (m_state == State::Edit || m_state == State::Insert)
        return post();
    return true;
}

void Dataset::addRowAtCurrent(bool atEnd)
{
    const int row = m_store.addRow();
    int at = atEnd || m_current < 0 ? static_cast<int>(m_view.size()) : m_current;
    m_view.insert(m_view.begin() + at, row);
    dropIndexes();
    emit rowsReset();
    setCurrent(at, false);
}

bool Dataset::startInsert(bool atEnd)
{
    if (!isActive() || !checkBrowseMode())
        return false;
    if (beforeInsert && !beforeInsert(*this))
        return false;
    addRowAtCurrent(atEnd);
    setState(State::Insert);
    const int row = activeRow();
    if (m_master && m_master->isActive()) {
        for (int i = 0; i < m_masterFields.size() && i < m_detailFields.size(); ++i)
            if (const Field* f = findField(m_detailFields.at(i)))
                m_store.setValue(row, f->m_column, m_master->value(m_masterFields.at(i)));
    }
    if (afterInsert)
        afterInsert(*this);
    calculate(row);
    emit currentChanged(recNo());
    refreshDetails(false);
    return true;
}

bool Dataset::append()
{
    return startInsert(true);
}

bool Dataset::insert()
{
    return startInsert(false);
}

bool Dataset::edit()
{
    if (m_state == State::Edit || m_state == State::Insert)
        return true;
    if (m_state != State::Browse || activeRow() < 0)
        return false;
    if (beforeEdit && !beforeEdit(*this))
        return false;
    m_original = m_store.rowValues(activeRow());
    setState(State::Edit);
    return true;
}

QVariantList Dataset::keyValues(int row) const
{
    QVariantList out;
    for (const QString& k : m_keyFields) {
        const Field* f = findField(k);
        out << (f && f->m_column >= 0 ? m_store.value(row, f->m_column) : QVariant());
    }
    return out;
}

bool Dataset::writeInsert(int row)
{
    if (m_table.isEmpty())
        return true; // a select of expressions only: nothing to write
    QStringList columns;
    QStringList marks;
    QVariantList values;
    for (const auto& f : m_fields) {
        if (f->m_role != Field::Role::Data || f->m_info.relation.compare(m_table, Qt::CaseInsensitive) != 0)
            continue;
        const QVariant v = m_store.value(row, f->m_column);
        if (v.isNull())
            continue;
        columns << f->m_info.field;
        marks << QStringLiteral("?");
        values << v;
    }
    if (columns.isEmpty())
        return true;
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(m_table, columns.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
    return m_connection.execute(sql, values);
}

bool Dataset::writeUpdate(int row)
{
    if (m_table.isEmpty() || m_keyFields.isEmpty())
        return true;
    QStringList sets;
    QVariantList values;
    for (const auto& f : m_fields) {
        if (f->m_role != Field::Role::Data || f->m_info.relation.compare(m_table, Qt::CaseInsensitive) != 0)
            continue;
        const QVariant now = m_store.value(row, f->m_column);
        const QVariant was = m_original.value(f->m_column);
        if (now.isNull() == was.isNull() && (now.isNull() || now == was))
            continue;
        sets << f->m_info.field + QStringLiteral(" = ?");
        values << now;
    }
    if (sets.isEmpty())
        return true;
    QStringList where;
    for (const QString& k : m_keyFields) {
        const Field* f = findField(k);
        const QVariant was = f ? m_original.value(f->m_column) : QVariant();
        if (was.isNull()) {
            where << k + QStringLiteral(" IS NULL");
        } else {
            where << k + QStringLiteral(" = ?");
            values << was;
        }
    }
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(m_table, sets.join(QLatin1String(", ")), where.join(QLatin1String(" AND ")));
    int affected = 0;
    if (!m_connection.execute(sql, values, &affected))
        return false;
    if (affected == 0)
        qCWarning(lcDb) << "dataset" << objectName() << "updated no row of" << m_table << "(deleted elsewhere?)";
    return true;
}

bool Dataset::post()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return true;
    if (beforePost && !beforePost(*this))
        return false;
    const int row = activeRow();
    const bool ok = m_state == State::Insert ? writeInsert(row) : writeUpdate(row);
    if (!ok)
        return false;
    m_original.clear();
    setState(State::Browse);
    calculate(row);
    dropIndexes();
    emit rowChanged(recNo());
    if (afterPost)
        afterPost(*this);
    return true;
}

void Dataset::cancel()
{
    if (m_state == State::Edit) {
        // The row as it was, calculated fields included.
        m_store.setRowValues(activeRow(), m_original);
        m_calculationDue = -1;
        m_original.clear();
        setState(State::Browse);
        dropIndexes();
        emit rowChanged(recNo());
    } else if (m_state == State::Insert) {
        const int row = activeRow();
        if (row == m_calculationDue)
            m_calculationDue = -1;
        m_store.release(row);
        m_released.insert(row);
        m_view.erase(m_view.begin() + m_current);
        setState(State::Browse);
        dropIndexes();
        emit rowsReset();
        setCurrent(std::min(m_current, static_cast<int>(m_view.size()) - 1));
    } else {
        return;
    }
    if (afterCancel)
        afterCancel(*this);
}

bool Dataset::deleteRecord()
{
    if (m_state == State::Insert) {
        cancel();
        return true;
    }
    if (!isActive() || activeRow() < 0)
        return false;
    if (m_state == State::Edit)
        cancel();
    if (beforeDelete && !beforeDelete(*this))
        return false;
    const int row = activeRow();
    if (!m_table.isEmpty() && !m_keyFields.isEmpty()) {
        QStringList where;
        QVariantList values;
        const QVariantList key = keyValues(row);
        for (int i = 0; i < m_keyFields.size(); ++i) {
            if (key.at(i).isNull()) {
                where << m_keyFields.at(i) + QStringLiteral(" IS NULL");
            } else {
                where << m_keyFields.at(i) + QStringLiteral(" = ?");
                values << key.at(i);
            }
        }
        const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_table, where.join(QLatin1String(" AND ")));
        if (!m_connection.execute(sql, values))
            return false;
    }
    m_store.release(row);
    m_released.insert(row);
    m_view.erase(m_view.begin() + m_current);
    dropIndexes();
    emit rowsReset();
    if (afterDelete)
        afterDelete(*this);
    setCurrent(std::min(m_current, static_cast<int>(m_view.size()) - 1));
    m_eof = m_view.empty();
    return true;
}

} // namespace pdv
