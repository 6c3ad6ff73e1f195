#include "data/dtmSistema.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace pdv::test {
namespace {

// The database named in the settings is checked before the engine is
// asked: a missing file, a folder or an unreadable file is named in the
// message; a server's path is left to the server.
TEST(DatabaseFileMessageTest, NamesTheFileAndSaysWhatIsWrong)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("loja.fdb"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("database");
    }
    const QString missing = folder.filePath(QStringLiteral("outra.fdb"));
    const struct Case {
        const char* name;
        QString databaseName;
        QString message;
    } cases[] = {
        {"missing", missing,
         QStringLiteral("O banco de dados %1 não foi encontrado.\r\rPor favor verifique o banco de dados indicado no "
                        "arquivo SISTEMA.INI.")
             .arg(QDir::toNativeSeparators(missing))},
        {"a folder", folder.path(),
         QStringLiteral("O banco de dados %1 é uma pasta, não um arquivo de banco de dados.\r\rPor favor verifique o "
                        "banco de dados indicado no arquivo SISTEMA.INI.")
             .arg(QDir::toNativeSeparators(folder.path()))},
        {"a file", file, QString()},
        {"on a server", QStringLiteral("127.0.0.1:") + missing, QString()},
        {"on a server with a port", QStringLiteral("servidor/3050:/dados/loja.fdb"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dtmSistema::DatabaseFileMessage(c.databaseName), c.message);
    }
}

} // namespace
} // namespace pdv::test
