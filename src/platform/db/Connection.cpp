#include "Connection.h"

#include "EngineText.h"
#include "GdsCodes.h"

#include <firebird/Interface.h>

#include <QDateTime>
#include <QHash>
#include <QLoggingCategory>

#include <cstring>

Q_LOGGING_CATEGORY(lcDb, "pdv.db")

using namespace Firebird;

namespace pdv {

namespace {

constexpr int kCharsetNone = 0;
constexpr int kCharsetOctets = 1;
constexpr int kStatementCacheLimit = 128;

// Days between the engine's day zero (17 November 1858) and the Julian day
// numbers QDate works with.
constexpr qint64 kEngineEpochJulianDay = 2400001;

IMaster* master()
{
    static IMaster* m = fb_get_master_interface();
    return m;
}

DbError errorFromStatus(IStatus* status, const QString& statement)
{
    DbError error;
    error.statement = statement;
    const ISC_STATUS* v = status->getErrors();
    for (const ISC_STATUS* p = v; p && *p != isc_arg_end;) {
        const ISC_STATUS kind = *p++;
        switch (kind) {
        case isc_arg_gds:
            error.codes.push_back(static_cast<long>(*p));
            ++p;
            break;
        case isc_arg_cstring:
            p += 2;
            break;
        default:
            ++p;
            break;
        }
    }
    if (!error.codes.empty())
        error.code = error.codes.front();
    char buffer[4096];
    master()->getUtilInterface()->formatStatus(buffer, sizeof buffer, status);
    const QString text = EngineText::decode(QByteArray(buffer));
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        error.messages << line.trimmed();
    return error;
}

unsigned baseType(unsigned type) { return type & ~1u; }

ColumnInfo::Kind kindOf(unsigned type, int subType, int scale)
{
    switch (baseType(type)) {
    case SQL_SHORT:
    case SQL_LONG:
        return scale < 0 ? ColumnInfo::Kind::Float : ColumnInfo::Kind::Integer;
    case SQL_INT64:
        return scale < 0 ? ColumnInfo::Kind::Float : ColumnInfo::Kind::BigInt;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return ColumnInfo::Kind::Float;
    case SQL_TIMESTAMP:
        return ColumnInfo::Kind::DateTime;
    case SQL_TYPE_DATE:
        return ColumnInfo::Kind::Date;
    case SQL_TYPE_TIME:
        return ColumnInfo::Kind::Time;
    case SQL_BLOB:
        return subType == 1 ? ColumnInfo::Kind::TextBlob : ColumnInfo::Kind::BinaryBlob;
    case SQL_BOOLEAN:
        return ColumnInfo::Kind::Boolean;
    default:
        return ColumnInfo::Kind::Text;
    }
}

ISC_DATE encodeDate(const QDate& d) { return static_cast<ISC_DATE>(d.toJulianDay() - kEngineEpochJulianDay); }
QDate decodeDate(ISC_DATE d) { return QDate::fromJulianDay(static_cast<qint64>(d) + kEngineEpochJulianDay); }
// The engine keeps times in units of 1/10000 second.
ISC_TIME encodeTime(const QTime& t) { return static_cast<ISC_TIME>(t.msecsSinceStartOfDay()) * 10; }
QTime decodeTime(ISC_TIME t) { return QTime::fromMSecsSinceStartOfDay(static_cast<int>(t / 10)); }

double scaled(qint64 raw, int scale)
{
    double v = static_cast<double>(raw);
    for (int i = 0; i < -scale; ++i)
        v /= 10.0;
    return v;
}

qint64 unscaled(double v, int scale)
{
    for (int i = 0; i < -scale; ++i)
        v *= 10.0;
    return static_cast<qint64>(v < 0 ? v - 0.5 : v + 0.5);
}

} // namespace

// ---------------------------------------------------------------------------

struct Connection::Impl {
    IAttachment* attachment = nullptr;
    ITransaction* explicitTransaction = nullptr;
    QHash<QString, IStatement*> statements;

    ~Impl() { releaseAll(); }

    void releaseStatements()
    {
        for (IStatement* s : std::as_const(statements))
            s->release();
        statements.clear();
    }

    void releaseAll()
    {
        releaseStatements();
        if (explicitTransaction) {
            explicitTransaction->release();
            explicitTransaction = nullptr;
        }
        if (attachment) {
            attachment->release();
            attachment = nullptr;
        }
    }

    static QByteArray tpb(ThrowStatusWrapper& st)
    {
        // Read committed with record versions, waiting on locks: the
        // behaviour the suite's programs share on one database.
        IXpbBuilder* b = master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
        b->insertTag(&st, isc_tpb_write);
        b->insertTag(&st, isc_tpb_read_committed);
        b->insertTag(&st, isc_tpb_rec_version);
        b->insertTag(&st, isc_tpb_wait);
        QByteArray out(reinterpret_cast<const char*>(b->getBuffer(&st)), static_cast<int>(b->getBufferLength(&st)));
        b->dispose();
        return out;
    }

    ITransaction* start(ThrowStatusWrapper& st)
    {
        static thread_local QByteArray buffer;
        if (buffer.isEmpty())
            buffer = tpb(st);
        return attachment->startTransaction(&st, static_cast<unsigned>(buffer.size()),
                                            reinterpret_cast<const unsigned char*>(buffer.constData()));
    }

    IStatement* prepare(ThrowStatusWrapper& st, ITransaction* tra, const QString& sql, int dialect)
    {
        if (IStatement* s = statements.value(sql))
            return s;
        if (statements.size() >= kStatementCacheLimit)
            releaseStatements();
        const QByteArray text = EngineText::encode(sql);
        IStatement* s = attachment->prepare(&st, tra, static_cast<unsigned>(text.size()), text.constData(),
                                            static_cast<unsigned>(dialect), IStatement::PREPARE_PREFETCH_METADATA);
        statements.insert(sql, s);
        return s;
    }

    // Describes the parameters by the values given, so that the engine
    // converts them to the columns' types itself (a text of any length, an
    // integer compared with a numeric). Blobs keep the statement's type and
    // are written as blobs.
    IMessageMetadata* inputMetadata(ThrowStatusWrapper& st, IStatement* stmt, const QVariantList& params)
    {
        IMessageMetadata* declared = stmt->getInputMetadata(&st);
        const unsigned count = declared->getCount(&st);
        if (count != static_cast<unsigned>(params.size())) {
            declared->release();
            throw std::invalid_argument("parameter count");
        }
        IMetadataBuilder* builder = declared->getBuilder(&st);
        auto describeAs = [&](unsigned i, unsigned type, unsigned length) {
            builder->setType(&st, i, type);
            builder->setLength(&st, i, length);
            if (type != SQL_TIMESTAMP && type != SQL_TYPE_TIME)
                builder->setScale(&st, i, 0);
        };
        for (unsigned i = 0; i < count; ++i) {
            const QVariant& v = params.at(static_cast<int>(i));
            const unsigned declaredType = baseType(declared->getType(&st, i));
            if (declaredType == SQL_BLOB || v.isNull())
                continue;
            switch (v.typeId()) {
            case QMetaType::Bool:
                if (declaredType != SQL_BOOLEAN)
                    describeAs(i, SQL_LONG, sizeof(ISC_LONG));
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Short:
            case QMetaType::UShort:
                describeAs(i, SQL_LONG, sizeof(ISC_LONG));
                break;
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long:
            case QMetaType::ULong:
                describeAs(i, SQL_INT64, sizeof(ISC_INT64));
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                describeAs(i, SQL_DOUBLE, sizeof(double));
                break;
            case QMetaType::QDateTime:
            case QMetaType::QDate:
                describeAs(i, SQL_TIMESTAMP, sizeof(ISC_TIMESTAMP));
                break;
            case QMetaType::QTime:
                describeAs(i, SQL_TYPE_TIME, sizeof(ISC_TIME));
                break;
            case QMetaType::QByteArray: {
                const int size = std::max<int>(1, static_cast<int>(v.toByteArray().size()));
                builder->setType(&st, i, SQL_VARYING);
                builder->setLength(&st, i, static_cast<unsigned>(size));
                builder->setCharSet(&st, i, kCharsetOctets);
                break;
            }
            default: {
                const int size = std::max<int>(1, static_cast<int>(EngineText::encode(v.toString()).size()));
                builder->setType(&st, i, SQL_VARYING);
                builder->setLength(&st, i, static_cast<unsigned>(size));
                const unsigned cs = declared->getCharSet(&st, i);
                builder->setCharSet(&st, i, (declaredType == SQL_VARYING || declaredType == SQL_TEXT) && cs != kCharsetOctets ? cs : kCharsetNone);
                break;
            }
            }
        }
        IMessageMetadata* meta = builder->getMetadata(&st);
        builder->release();
        declared->release();
        return meta;
    }

    void writeBlob(ThrowStatusWrapper& st, ITransaction* tra, ISC_QUAD* id, const QByteArray& bytes)
    {
        IBlob* blob = attachment->createBlob(&st, tra, id, 0, nullptr);
        constexpr int kSegment = 32 * 1024;
        for (int at = 0; at < bytes.size(); at += kSegment) {
            const int n = std::min<int>(kSegment, static_cast<int>(bytes.size()) - at);
            blob->putSegment(&st, static_cast<unsigned>(n), bytes.constData() + at);
        }
        blob->close(&st);
    }

    QByteArray readBlob(ThrowStatusWrapper& st, ITransaction* tra, ISC_QUAD* id)
    {
        IBlob* blob = attachment->openBlob(&st, tra, id, 0, nullptr);
        QByteArray out;
        char chunk[16 * 1024];
        for (;;) {
            unsigned got = 0;
            const int rc = blob->getSegment(&st, sizeof chunk, chunk, &got);
            if (rc == IStatus::RESULT_NO_DATA)
                break;
            out.append(chunk, static_cast<int>(got));
        }
        blob->close(&st);
        return out;
    }

    void fillInput(ThrowStatusWrapper& st, ITransaction* tra, IMessageMetadata* meta, const QVariantList& params,
                   QByteArray& buffer)
    {
        buffer.fill('\0', static_cast<int>(meta->getMessageLength(&st)));
        unsigned char* base = reinterpret_cast<unsigned char*>(buffer.data());
        for (unsigned i = 0; i < meta->getCount(&st); ++i) {
            const QVariant& v = params.at(static_cast<int>(i));
            short* nullFlag = reinterpret_cast<short*>(base + meta->getNullOffset(&st, i));
            unsigned char* p = base + meta->getOffset(&st, i);
            if (v.isNull()) {
                *nullFlag = -1;
                continue;
            }
            *nullFlag = 0;
            const unsigned type = baseType(meta->getType(&st, i));
            const int scale = meta->getScale(&st, i);
            switch (type) {
            case SQL_SHORT: {
                const qint64 n = scale < 0 ? unscaled(v.toDouble(), scale) : v.toLongLong();
                const short s = static_cast<short>(n);
                std::memcpy(p, &s, sizeof s);
                break;
            }
            case SQL_LONG: {
                const qint64 n = scale < 0 ? unscaled(v.toDouble(), scale) : v.toLongLong();
                const ISC_LONG l = static_cast<ISC_LONG>(n);
                std::memcpy(p, &l, sizeof l);
                break;
            }
            case SQL_INT64: {
                const ISC_INT64 n = scale < 0 ? unscaled(v.toDouble(), scale) : v.toLongLong();
                std::memcpy(p, &n, sizeof n);
                break;
            }
            case SQL_FLOAT: {
                const float f = v.toFloat();
                std::memcpy(p, &f, sizeof f);
                break;
            }
            case SQL_DOUBLE:
            case SQL_D_FLOAT: {
                const double d = v.toDouble();
                std::memcpy(p, &d, sizeof d);
                break;
            }
            case SQL_BOOLEAN:
                *p = v.toBool() ? 1 : 0;
                break;
            case SQL_TIMESTAMP: {
                const QDateTime dt = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
                ISC_TIMESTAMP ts;
                ts.timestamp_date = encodeDate(dt.date());
                ts.timestamp_time = encodeTime(dt.time());
                std::memcpy(p, &ts, sizeof ts);
                break;
            }
            case SQL_TYPE_DATE: {
                const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
                const ISC_DATE id = encodeDate(d);
                std::memcpy(p, &id, sizeof id);
                break;
            }
            case SQL_TYPE_TIME: {
                const ISC_TIME t = encodeTime(v.toTime());
                std::memcpy(p, &t, sizeof t);
                break;
            }
            case SQL_BLOB: {
                const QByteArray bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray()
                                                                             : EngineText::encode(v.toString());
                ISC_QUAD id;
                writeBlob(st, tra, &id, bytes);
                std::memcpy(p, &id, sizeof id);
                break;
            }
            case SQL_VARYING: {
                const QByteArray bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray()
                                                                             : EngineText::encode(v.toString());
                const unsigned max = meta->getLength(&st, i);
                const unsigned short n = static_cast<unsigned short>(std::min<unsigned>(max, bytes.size()));
                std::memcpy(p, &n, sizeof n);
                std::memcpy(p + sizeof n, bytes.constData(), n);
                break;
            }
            case SQL_TEXT: {
                const QByteArray bytes = EngineText::encode(v.toString());
                const unsigned max = meta->getLength(&st, i);
                std::memset(p, ' ', max);
                std::memcpy(p, bytes.constData(), std::min<unsigned>(max, bytes.size()));
                break;
            }
            default:
                throw std::invalid_argument("unsupported parameter type");
            }
        }
    }

    QList<ColumnInfo> describe(ThrowStatusWrapper& st, IMessageMetadata* meta)
    {
        QList<ColumnInfo> columns;
        const unsigned n = meta->getCount(&st);
        columns.reserve(static_cast<int>(n));
        for (unsigned i = 0; i < n; ++i) {
            ColumnInfo c;
            c.name = EngineText::decode(QByteArray(meta->getAlias(&st, i)));
            c.field = EngineText::decode(QByteArray(meta->getField(&st, i)));
            c.relation = EngineText::decode(QByteArray(meta->getRelation(&st, i)));
            if (c.name.isEmpty())
                c.name = c.field;
            const unsigned type = meta->getType(&st, i);
            c.scale = meta->getScale(&st, i);
            c.kind = kindOf(type, meta->getSubType(&st, i), c.scale);
            c.length = static_cast<int>(meta->getLength(&st, i));
            c.nullable = meta->isNullable(&st, i);
            columns << c;
        }
        return columns;
    }

    QVariant readValue(ThrowStatusWrapper& st, ITransaction* tra, IMessageMetadata* meta, unsigned i,
                       const unsigned char* base)
    {
        if (*reinterpret_cast<const short*>(base + meta->getNullOffset(&st, i)))
            return {};
        const unsigned char* p = base + meta->getOffset(&st, i);
        const unsigned type = baseType(meta->getType(&st, i));
        const int scale = meta->getScale(&st, i);
        switch (type) {
        case SQL_SHORT: {
            short s;
            std::memcpy(&s, p, sizeof s);
            return scale < 0 ? QVariant(scaled(s, scale)) : QVariant(static_cast<int>(s));
        }
        case SQL_LONG: {
            ISC_LONG l;
            std::memcpy(&l, p, sizeof l);
            return scale < 0 ? QVariant(scaled(l, scale)) : QVariant(static_cast<int>(l));
        }
        case SQL_INT64: {
            ISC_INT64 l;
            std::memcpy(&l, p, sizeof l);
            return scale < 0 ? QVariant(scaled(l, scale)) : QVariant(static_cast<qlonglong>(l));
        }
        case SQL_FLOAT: {
            float f;
            std::memcpy(&f, p, sizeof f);
            return QVariant(static_cast<double>(f));
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double d;
            std::memcpy(&d, p, sizeof d);
            return QVariant(d);
        }
        case SQL_BOOLEAN:
            return QVariant(*p != 0);
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts;
            std::memcpy(&ts, p, sizeof ts);
            return QVariant(QDateTime(decodeDate(ts.timestamp_date), decodeTime(ts.timestamp_time)));
        }
        case SQL_TYPE_DATE: {
            ISC_DATE d;
            std::memcpy(&d, p, sizeof d);
            return QVariant(decodeDate(d));
        }
        case SQL_TYPE_TIME: {
            ISC_TIME t;
            std::memcpy(&t, p, sizeof t);
            return QVariant(decodeTime(t));
        }
        case SQL_BLOB: {
            ISC_QUAD id;
            std::memcpy(&id, p, sizeof id);
            const QByteArray bytes = readBlob(st, tra, &id);
            if (meta->getSubType(&st, i) == 1)
                return QVariant(EngineText::decode(bytes));
            return QVariant(bytes);
        }
        case SQL_VARYING: {
            unsigned short n;
            std::memcpy(&n, p, sizeof n);
            const QByteArray bytes(reinterpret_cast<const char*>(p + sizeof n), n);
            if (meta->getCharSet(&st, i) == kCharsetOctets)
                return QVariant(bytes);
            return QVariant(EngineText::decode(bytes));
        }
        case SQL_TEXT: {
            QByteArray bytes(reinterpret_cast<const char*>(p), static_cast<int>(meta->getLength(&st, i)));
            if (meta->getCharSet(&st, i) == kCharsetOctets)
                return QVariant(bytes);
            // CHAR columns come padded with blanks; callers compare trimmed texts.
            while (bytes.endsWith(' '))
                bytes.chop(1);
            return QVariant(EngineText::decode(bytes));
        }
        default:
            return {};
        }
    }
};

// ---------------------------------------------------------------------------

Connection::Connection(ConnectionOptions options)
    : m_options(std::move(options))
    , m_impl(std::make_unique<Impl>())
{
}

Connection::~Connection()
{
    close();
}

bool Connection::isOpen() const
{
    return m_impl->attachment != nullptr;
}

ErrorOutcome Connection::report(const DbError& error)
{
    m_lastError = error;
    if (m_quiet)
        return ErrorOutcome::Continue;
    if (m_handler)
        return m_handler->handleDatabaseError(error);
    qCWarning(lcDb).noquote() << "engine error" << error.code << error.text() << error.statement;
    return ErrorOutcome::Continue;
}

namespace {

QByteArray buildDpb(ThrowStatusWrapper& st, const ConnectionOptions& o, bool creating)
{
    IXpbBuilder* b = master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    b->insertString(&st, isc_dpb_user_name, o.user.toUtf8().constData());
    if (!o.password.isEmpty())
        b->insertString(&st, isc_dpb_password, o.password.toUtf8().constData());
    b->insertString(&st, isc_dpb_lc_ctype, o.characterSet.toLatin1().constData());
    b->insertInt(&st, isc_dpb_sql_dialect, o.dialect);
    if (!o.isRemote()) {
        // A plain file name always means this process's own engine, even
        // when a local server also runs.
        b->insertString(&st, isc_dpb_config, "Providers=Engine12");
    }
    if (creating) {
        b->insertInt(&st, isc_dpb_page_size, o.pageSize);
        b->insertString(&st, isc_dpb_set_db_charset, o.characterSet.toLatin1().constData());
    }
    QByteArray out(reinterpret_cast<const char*>(b->getBuffer(&st)), static_cast<int>(b->getBufferLength(&st)));
    b->dispose();
    return out;
}

} // namespace

bool Connection::open()
{
    if (isOpen()) {
        // Verify the attachment is still alive.
        return selectValue(QStringLiteral("SELECT 1 FROM RDB$DATABASE")).has_value();
    }
    return attach(false);
}

bool Connection::create()
{
    close();
    return attach(true);
}

bool Connection::attach(bool creating)
{
    ThrowStatusWrapper st(master()->getStatus());
    IProvider* provider = master()->getDispatcher();
    try {
        const QByteArray dpb = buildDpb(st, m_options, creating);
        const QByteArray name = m_options.databaseName.toLocal8Bit();
        const auto length = static_cast<unsigned>(dpb.size());
        const auto* buffer = reinterpret_cast<const unsigned char*>(dpb.constData());
        m_impl->attachment = creating ? provider->createDatabase(&st, name.constData(), length, buffer)
                                      : provider->attachDatabase(&st, name.constData(), length, buffer);
        provider->release();
        st.dispose();
        return true;
    } catch (const FbException& e) {
        const DbError error = errorFromStatus(e.getStatus(), QString());
        provider->release();
        st.dispose();
        report(error);
        return false;
    }
}

void Connection::close()
{
    if (!m_impl->attachment)
        return;
    ThrowStatusWrapper st(master()->getStatus());
    m_impl->releaseStatements();
    try {
        if (m_impl->explicitTransaction) {
            m_impl->explicitTransaction->rollback(&st);
            m_impl->explicitTransaction = nullptr;
        }
        m_impl->attachment->detach(&st);
        m_impl->attachment = nullptr;
    } catch (const FbException&) {
        // A dead attachment cannot be detached cleanly: drop our handles.
        m_impl->releaseAll();
    }
    st.dispose();
}

bool Connection::dropDatabase()
{
    if (!m_impl->attachment)
        return false;
    ThrowStatusWrapper st(master()->getStatus());
    m_impl->releaseStatements();
    try {
        m_impl->attachment->dropDatabase(&st);
        m_impl->attachment = nullptr;
        st.dispose();
        return true;
    } catch (const FbException& e) {
        const DbError error = errorFromStatus(e.getStatus(), QString());
        st.dispose();
        report(error);
        return false;
    }
}

bool Connection::inTransaction() const
{
    return m_impl->explicitTransaction != nullptr;
}

bool Connection::beginTransaction()
{
    if (!isOpen() || inTransaction())
        return false;
    ThrowStatusWrapper st(master()->getStatus());
    try {
        m_impl->explicitTransaction = m_impl->start(st);
        st.dispose();
        return true;
    } catch (const FbException& e) {
        const DbError error = errorFromStatus(e.getStatus(), QString());
        st.dispose();
        report(error);
        return false;
    }
}

bool Connection::commit()
{
    if (!inTransaction())
        return false;
    ThrowStatusWrapper st(master()->getStatus());
    try {
        m_impl->explicitTransaction->commit(&st);
        m_impl->explicitTransaction = nullptr;
        st.dispose();
        return true;
    } catch (const FbException& e) {
        const DbError error = errorFromStatus(e.getStatus(), QStringLiteral("COMMIT"));
        st.dispose();
        report(error);
        return false;
    }
}

bool Connection::rollback()
{
    if (!inTransaction())
        return false;
    ThrowStatusWrapper st(master()->getStatus());
    try {
        m_impl->explicitTransaction->rollback(&st);
        m_impl->explicitTransaction = nullptr;
        st.dispose();
        return true;
    } catch (const FbException&) {
        // The transaction is gone either way; the engine undoes it.
        m_impl->explicitTransaction->release();
        m_impl->explicitTransaction = nullptr;
        st.dispose();
        return false;
    }
}

namespace {

// The current row of a fetch, read straight from the message buffer.
class MessageRowReader final : public RowReader {
public:
    MessageRowReader(Connection::Impl& impl, ThrowStatusWrapper& st, ITransaction* tra, IMessageMetadata* meta,
                     const unsigned char* base)
        : m_impl(impl), m_st(st), m_tra(tra), m_meta(meta), m_base(base)
    {
        const unsigned n = meta->getCount(&st);
        m_slots.reserve(n);
        for (unsigned i = 0; i < n; ++i)
            m_slots.push_back(Slot{meta->getOffset(&st, i), meta->getNullOffset(&st, i), baseType(meta->getType(&st, i)),
                                   meta->getScale(&st, i), meta->getLength(&st, i)});
    }

    bool isNull(int c) const override { return *reinterpret_cast<const short*>(m_base + m_slots[c].nullOffset) != 0; }

    qint64 integer(int c) const override
    {
        const Slot& s = m_slots[c];
        const unsigned char* p = m_base + s.offset;
        switch (s.type) {
        case SQL_SHORT: { short v; std::memcpy(&v, p, sizeof v); return v; }
        case SQL_LONG: { ISC_LONG v; std::memcpy(&v, p, sizeof v); return v; }
        case SQL_INT64: { ISC_INT64 v; std::memcpy(&v, p, sizeof v); return v; }
        default: return value(c).toLongLong();
        }
    }

    double number(int c) const override
    {
        const Slot& s = m_slots[c];
        const unsigned char* p = m_base + s.offset;
        switch (s.type) {
        case SQL_DOUBLE:
        case SQL_D_FLOAT: { double v; std::memcpy(&v, p, sizeof v); return v; }
        case SQL_FLOAT: { float v; std::memcpy(&v, p, sizeof v); return v; }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: return scaled(integer(c), s.scale);
        default: return value(c).toDouble();
        }
    }

    QByteArrayView engineText(int c) const override
    {
        const Slot& s = m_slots[c];
        const unsigned char* p = m_base + s.offset;
        if (s.type == SQL_VARYING) {
            unsigned short n;
            std::memcpy(&n, p, sizeof n);
            return QByteArrayView(reinterpret_cast<const char*>(p + sizeof n), n);
        }
        if (s.type == SQL_TEXT) {
            qsizetype n = s.length;
            while (n > 0 && p[n - 1] == ' ')
                --n;
            return QByteArrayView(reinterpret_cast<const char*>(p), n);
        }
        return {};
    }

    QVariant value(int c) const override { return m_impl.readValue(m_st, m_tra, m_meta, static_cast<unsigned>(c), m_base); }

private:
    struct Slot {
        unsigned offset, nullOffset, type;
        int scale;
        unsigned length;
    };
    Connection::Impl& m_impl;
    ThrowStatusWrapper& m_st;
    ITransaction* m_tra;
    IMessageMetadata* m_meta;
    const unsigned char* m_base;
    std::vector<Slot> m_slots;
};

// Runs one statement, in the caller's transaction or in one of its own that
// is committed at the end. A select (or RETURNING) goes to `sink`; `affected`
// receives the rows changed.
struct Run {
    Connection::Impl& impl;
    int dialect;

    void operator()(ThrowStatusWrapper& st, ITransaction* tra, const QString& sql, const QVariantList& params,
                    RowSink* sink, int* affected)
    {
        IStatement* stmt = impl.prepare(st, tra, sql, dialect);
        IMessageMetadata* in = impl.inputMetadata(st, stmt, params);
        QByteArray inBuffer;
        IMessageMetadata* out = nullptr;
        try {
            impl.fillInput(st, tra, in, params, inBuffer);
            out = stmt->getOutputMetadata(&st);
            const unsigned type = stmt->getType(&st);
            const bool cursor = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
            if (sink)
                sink->begin(impl.describe(st, out));
            QByteArray outBuffer(static_cast<int>(out->getMessageLength(&st)), '\0');
            auto* base = reinterpret_cast<unsigned char*>(outBuffer.data());
            if (cursor) {
                IResultSet* rs = stmt->openCursor(&st, tra, in, inBuffer.data(), out, 0);
                try {
                    MessageRowReader reader(impl, st, tra, out, base);
                    while (rs->fetchNext(&st, base) == IStatus::RESULT_OK) {
                        if (sink)
                            sink->row(reader);
                    }
                    rs->close(&st);
                } catch (...) {
                    rs->release();
                    throw;
                }
            } else {
                const bool returning = out->getCount(&st) > 0;
                stmt->execute(&st, tra, in, inBuffer.data(), out, returning ? base : nullptr);
                if (sink && returning)
                    sink->row(MessageRowReader(impl, st, tra, out, base));
            }
            if (affected)
                *affected = static_cast<int>(stmt->getAffectedRecords(&st));
        } catch (...) {
            in->release();
            if (out)
                out->release();
            throw;
        }
        in->release();
        out->release();
    }
};

// Collects a whole result as values.
class ResultRowsSink final : public RowSink {
public:
    explicit ResultRowsSink(ResultRows& rows) : m_rows(rows) {}
    void begin(const QList<ColumnInfo>& columns) override { m_rows.columns = columns; }
    void row(const RowReader& reader) override
    {
        QVariantList values;
        values.reserve(m_rows.columns.size());
        for (int i = 0; i < m_rows.columns.size(); ++i)
            values << reader.value(i);
        m_rows.rows << values;
    }
private:
    ResultRows& m_rows;
};

} // namespace

static bool runStatement(Connection& c, Connection::Impl& impl, ITransaction* explicitTra, const QString& sql,
                         const QVariantList& params, RowSink* sink, int* affected, DbError& error)
{
    ThrowStatusWrapper st(master()->getStatus());
    ITransaction* own = nullptr;
    try {
        ITransaction* tra = explicitTra;
        if (!tra)
            tra = own = impl.start(st);
        Run{impl, c.options().dialect}(st, tra, sql, params, sink, affected);
        if (own)
            own->commit(&st);
        st.dispose();
        return true;
    } catch (const FbException& e) {
        error = errorFromStatus(e.getStatus(), sql);
    } catch (const std::invalid_argument& e) {
        error = DbError{};
        error.messages << QStringLiteral("invalid call: %1").arg(QLatin1String(e.what()));
        error.statement = sql;
    }
    if (own) {
        try {
            own->rollback(&st);
        } catch (const FbException&) {
            own->release();
        }
    }
    // A statement that failed to prepare or run may be stale (the table was
    // changed by a script): do not keep it.
    if (IStatement* s = impl.statements.take(sql))
        s->release();
    st.dispose();
    return false;
}

bool Connection::execute(const QString& sql, const QVariantList& params, int* rowsAffected)
{
    if (!isOpen() && !open())
        return false;
    DbError error;
    if (runStatement(*this, *m_impl, m_impl->explicitTransaction, sql, params, nullptr, rowsAffected, error))
        return true;
    report(error);
    return false;
}

std::optional<ResultRows> Connection::select(const QString& sql, const QVariantList& params)
{
    if (!isOpen() && !open())
        return std::nullopt;
    ResultRows rows;
    ResultRowsSink sink(rows);
    if (!selectInto(sql, params, sink))
        return std::nullopt;
    return rows;
}

bool Connection::selectInto(const QString& sql, const QVariantList& params, RowSink& sink)
{
    if (!isOpen() && !open())
        return false;
    DbError error;
    if (runStatement(*this, *m_impl, m_impl->explicitTransaction, sql, params, &sink, nullptr, error))
        return true;
    report(error);
    return false;
}

std::optional<QVariant> Connection::selectValue(const QString& sql, const QVariantList& params)
{
    const std::optional<ResultRows> rows = select(sql, params);
    if (!rows)
        return std::nullopt;
    if (rows->rows.isEmpty() || rows->rows.first().isEmpty())
        return QVariant();
    return rows->rows.first().first();
}

} // namespace pdv
