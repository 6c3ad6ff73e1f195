#include "RowStore.h"

#include "EngineText.h"

#include <QDateTime>

namespace pdv {

class RowStore::Column {
public:
    virtual ~Column() = default;
    virtual void grow() = 0;
    virtual void load(const RowReader& reader, int sourceColumn, int row) = 0;
    virtual QVariant get(int row) const = 0;
    virtual void set(int row, const QVariant& value) = 0;

    bool isNull(int row) const { return m_null[static_cast<size_t>(row)] != 0; }
    void setNull(int row, bool null) { m_null[static_cast<size_t>(row)] = null ? 1 : 0; }

protected:
    void growNulls() { m_null.push_back(1); }
    std::vector<unsigned char> m_null;
};

namespace {

template <typename T>
class NumberColumn final : public RowStore::Column {
public:
    explicit NumberColumn(bool asInteger) : m_integer(asInteger) {}
    void grow() override
    {
        growNulls();
        m_values.push_back(T{});
    }
    void load(const RowReader& reader, int source, int row) override
    {
        if (reader.isNull(source))
            return;
        m_values[static_cast<size_t>(row)] = m_integer ? static_cast<T>(reader.integer(source))
                                                       : static_cast<T>(reader.number(source));
        setNull(row, false);
    }
    QVariant get(int row) const override
    {
        if (isNull(row))
            return {};
        return QVariant::fromValue(m_values[static_cast<size_t>(row)]);
    }
    void set(int row, const QVariant& value) override
    {
        if (value.isNull()) {
            setNull(row, true);
            return;
        }
        bool ok = false;
        const T v = m_integer ? static_cast<T>(value.toLongLong(&ok)) : static_cast<T>(value.toDouble(&ok));
        if (!ok && m_integer) {
            // A double or a numeric text given to an integer column: round.
            const double d = value.toDouble(&ok);
            m_values[static_cast<size_t>(row)] = static_cast<T>(d < 0 ? d - 0.5 : d + 0.5);
        } else {
            m_values[static_cast<size_t>(row)] = v;
        }
        setNull(row, !ok);
    }

private:
    bool m_integer;
    std::vector<T> m_values;
};

// Texts packed in one byte arena in the engine's character set. An edit
// appends the new text and leaves the old bytes behind: rows are edited
// rarely and the arena dies with the dataset.
class TextColumn final : public RowStore::Column {
public:
    void grow() override
    {
        growNulls();
        m_offset.push_back(0);
        m_length.push_back(0);
    }
    void load(const RowReader& reader, int source, int row) override
    {
        if (reader.isNull(source))
            return;
        const QByteArrayView bytes = reader.engineText(source);
        if (bytes.isNull() && !reader.value(source).isNull())
            store(row, EngineText::encode(reader.value(source).toString())); // text blob
        else
            store(row, bytes);
        setNull(row, false);
    }
    QVariant get(int row) const override
    {
        if (isNull(row))
            return {};
        const size_t r = static_cast<size_t>(row);
        return EngineText::decode(QByteArray::fromRawData(m_arena.data() + m_offset[r], static_cast<qsizetype>(m_length[r])));
    }
    void set(int row, const QVariant& value) override
    {
        if (value.isNull()) {
            setNull(row, true);
            return;
        }
        store(row, EngineText::encode(value.toString()));
        setNull(row, false);
    }

private:
    void store(int row, QByteArrayView bytes)
    {
        const size_t r = static_cast<size_t>(row);
        m_offset[r] = m_arena.size();
        m_length[r] = static_cast<quint32>(bytes.size());
        m_arena.insert(m_arena.end(), bytes.begin(), bytes.end());
    }
    std::vector<char> m_arena;
    std::vector<size_t> m_offset;
    std::vector<quint32> m_length;
};

class VariantColumn final : public RowStore::Column {
public:
    void grow() override
    {
        growNulls();
        m_values.emplace_back();
    }
    void load(const RowReader& reader, int source, int row) override
    {
        if (reader.isNull(source))
            return;
        set(row, reader.value(source));
    }
    QVariant get(int row) const override { return isNull(row) ? QVariant() : m_values[static_cast<size_t>(row)]; }
    void set(int row, const QVariant& value) override
    {
        m_values[static_cast<size_t>(row)] = value;
        setNull(row, value.isNull());
    }

private:
    std::vector<QVariant> m_values;
};

std::unique_ptr<RowStore::Column> columnFor(ColumnInfo::Kind kind)
{
    switch (kind) {
    case ColumnInfo::Kind::Integer:
        return std::make_unique<NumberColumn<qint32>>(true);
    case ColumnInfo::Kind::BigInt:
        return std::make_unique<NumberColumn<qint64>>(true);
    case ColumnInfo::Kind::Float:
        return std::make_unique<NumberColumn<double>>(false);
    case ColumnInfo::Kind::Text:
    case ColumnInfo::Kind::TextBlob:
        return std::make_unique<TextColumn>();
    default:
        return std::make_unique<VariantColumn>();
    }
}

} // namespace

RowStore::RowStore() = default;
RowStore::~RowStore() = default;

void RowStore::reset(const QList<ColumnInfo>& columns, int extraColumns)
{
    m_columns.clear();
    m_rows = 0;
    m_fetched = static_cast<int>(columns.size());
    for (const ColumnInfo& c : columns)
        m_columns.push_back(columnFor(c.kind));
    for (int i = 0; i < extraColumns; ++i)
        m_columns.push_back(std::make_unique<VariantColumn>());
}

int RowStore::addRow()
{
    for (auto& c : m_columns)
        c->grow();
    return m_rows++;
}

int RowStore::addRow(const RowReader& reader)
{
    const int row = addRow();
    // Only the fetched columns; calculated ones follow them and stay null.
    for (int i = 0; i < m_fetched; ++i)
        m_columns[static_cast<size_t>(i)]->load(reader, i, row);
    return row;
}

bool RowStore::isNull(int row, int column) const
{
    return m_columns[static_cast<size_t>(column)]->isNull(row);
}

QVariant RowStore::value(int row, int column) const
{
    return m_columns[static_cast<size_t>(column)]->get(row);
}

void RowStore::setValue(int row, int column, const QVariant& value)
{
    m_columns[static_cast<size_t>(column)]->set(row, value);
}

QVariantList RowStore::rowValues(int row) const
{
    QVariantList out;
    out.reserve(columnCount());
    for (const auto& c : m_columns)
        out << c->get(row);
    return out;
}

void RowStore::setRowValues(int row, const QVariantList& values)
{
    for (int i = 0; i < columnCount() && i < values.size(); ++i)
        m_columns[static_cast<size_t>(i)]->set(row, values.at(i));
}

void RowStore::release(int row)
{
    for (auto& c : m_columns)
        c->set(row, QVariant());
}

} // namespace pdv
