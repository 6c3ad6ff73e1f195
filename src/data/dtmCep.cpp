#include "dtmCep.h"

#include "platform/settings/IniFile.h"

#include <QLoggingCategory>

namespace pdv {

namespace {

Q_LOGGING_CATEGORY(lcPostal, "pdv.postal")

// One row per postal code; the other four tables are joined so that a
// missing row gives an empty text instead of losing the street. The tables
// have no keys: should one of them repeat a code, the first row counts.
const QString kAddressSql = QStringLiteral(
    "SELECT T.ABREVTIPOLOG, L.NOMELOG, B.NOMEBAIRRO, C.NOMECIDADE, E.SIGLA "
    "FROM CADLOGRADOURO L "
    "LEFT JOIN CADTIPOSLOG T ON T.CODTIPOLOG = L.CODTIPOLOG "
    "LEFT JOIN CADBAIRRO B ON B.CODBAIRRO = L.CODBAIRROINI AND B.CODCIDADE = L.CODCIDADE "
    "LEFT JOIN CADCIDADE C ON C.CODCIDADE = L.CODCIDADE "
    "LEFT JOIN CADESTADO E ON E.CODESTADO = C.CODESTADO "
    "WHERE L.CEP = ?");

QString trimmed(const QVariant& value)
{
    return value.toString().trimmed();
}

} // namespace

// The postal database is a convenience: its errors go to the log and close
// the connection, the user never sees them.
class dtmCep::QuietErrors : public DbErrorHandler {
public:
    ErrorOutcome handleDatabaseError(const DbError& error) override
    {
        qCWarning(lcPostal).noquote() << "postal database error" << error.code << error.text() << error.statement;
        return ErrorOutcome::Continue;
    }
};

const QString dtmCep::LocationSection = QStringLiteral("Dados");
const QString dtmCep::LocationKey = QStringLiteral("Cep");

QString dtmCep::ConfiguredLocation(const IniFile& programIni)
{
    return programIni.readString(LocationSection, LocationKey).trimmed();
}

dtmCep::dtmCep(const QString& databaseName, const QString& password, QObject* parent)
    : QObject(parent), m_errors(std::make_unique<QuietErrors>())
{
    setObjectName(QStringLiteral("dtmCep"));
    ConnectionOptions options;
    options.databaseName = databaseName;
    options.password = password;
    m_connection.setOptions(options);
    m_connection.setErrorHandler(m_errors.get());
    if (databaseName.isEmpty()) {
        qCInfo(lcPostal) << "no postal database configured";
        return;
    }
    if (!m_connection.open())
        m_connection.close();
}

dtmCep::~dtmCep()
{
    m_connection.close();
}

bool dtmCep::isAvailable() const
{
    return m_connection.isOpen();
}

std::optional<PostalAddress> dtmCep::find(const QString& digits)
{
    if (!isAvailable())
        return std::nullopt;
    const std::optional<ResultRows> rows = m_connection.select(kAddressSql, {digits});
    if (!rows) {
        m_connection.close();
        return std::nullopt;
    }
    if (rows->rows.isEmpty())
        return std::nullopt;
    const QVariantList& row = rows->rows.constFirst();
    PostalAddress address;
    address.street = (trimmed(row.value(0)) + QLatin1Char(' ') + trimmed(row.value(1))).trimmed();
    address.district = trimmed(row.value(2));
    address.city = trimmed(row.value(3));
    address.state = trimmed(row.value(4));
    return address;
}

} // namespace pdv
