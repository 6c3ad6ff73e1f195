#include "PostalDatabaseSetup.h"

#include "InstallationSecrets.h"
#include "PostalFile.h"
#include "ProgramIniUpdate.h"
#include "SetupLog.h"
#include "ShopDatabase.h"

#include "data/dtmCep.h"
#include "platform/db/Connection.h"
#include "platform/settings/Paths.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace pdv {

PostalDatabaseSetup::PostalDatabaseSetup(SetupOptions options, QTextStream& out)
    : m_options(std::move(options)), m_out(out)
{
}

SetupStatus PostalDatabaseSetup::run()
{
    // The file is read and checked before the database is touched.
    QByteArray bytes;
    if (!m_options.postalFile.isEmpty()) {
        QFile file(m_options.postalFile);
        if (!file.open(QIODevice::ReadOnly))
            return SetupStatus::failure(QStringLiteral("Não foi possível ler o arquivo de CEP %1.")
                                            .arg(QDir::toNativeSeparators(m_options.postalFile)));
        bytes = file.readAll();
        QString error;
        if (!PostalFile::parse(bytes, error))
            return SetupStatus::failure(QStringLiteral("Arquivo de CEP inválido, %1. Nada foi carregado.").arg(error));
    }

    InstallationSecrets secrets{InstallationSettingsFile()};
    if (SetupStatus loaded = secrets.load(); !loaded)
        return loaded;
    ConnectionOptions connection;
    connection.databaseName = m_options.postalDatabaseName;
    connection.password = secrets.settings().databasePassword;
    connection.pageSize = m_options.pageSize;
    ShopDatabase database(connection, ShopDatabase::Schema::postal());
    if (SetupStatus prepared = database.prepare(); !prepared)
        return prepared;

    if (!m_options.postalFile.isEmpty()) {
        int rows = 0;
        if (SetupStatus loaded = load(database.connection(), bytes, rows); !loaded)
            return loaded;
        m_out << QStringLiteral("Arquivo de CEP carregado: %1 registros.").arg(rows) << '\n';
    }
    database.close();

    ProgramIniUpdate ini(Paths::ProgramIniPath());
    ini.set(dtmCep::LocationSection, dtmCep::LocationKey, m_options.postalDatabaseName);
    if (FileStatus written = ini.apply(); !written)
        return SetupStatus::failure(written.message());
    m_out << QStringLiteral("Banco de dados de CEP: %1").arg(m_options.postalDatabaseName) << '\n';
    m_out.flush();
    return SetupStatus::success();
}

SetupStatus PostalDatabaseSetup::load(Connection& connection, const QByteArray& bytes, int& rows)
{
    rows = 0;
    QString error;
    const std::optional<QList<PostalFile::Row>> parsed = PostalFile::parse(bytes, error);
    if (!parsed)
        return SetupStatus::failure(QStringLiteral("Arquivo de CEP inválido, %1. Nada foi carregado.").arg(error));

    bool ok = connection.beginTransaction();
    // Table names are our own, never taken from the file.
    for (const QString& table : PostalFile::tables()) {
        if (ok)
            ok = connection.execute(QStringLiteral("DELETE FROM ") + table);
    }
    for (const PostalFile::Row& row : *parsed) {
        if (!ok)
            break;
        const QStringList columns = PostalFile::columns(row.table);
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        ok = connection.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(row.table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                                row.values);
    }
    if (ok)
        ok = connection.commit();
    if (!ok) {
        if (connection.inTransaction())
            connection.rollback();
        qCWarning(lcSetup).noquote() << "postal load failed:" << connection.lastError().text();
        return SetupStatus::failure(QStringLiteral("Não foi possível carregar o arquivo de CEP; o banco de CEP ficou como estava."));
    }
    rows = static_cast<int>(parsed->size());
    qCInfo(lcSetup) << "postal base loaded:" << rows << "rows";
    return SetupStatus::success();
}

} // namespace pdv
