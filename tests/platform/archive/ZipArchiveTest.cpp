#include "platform/archive/ZipArchive.h"

#include "support/RequiredPart.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace pdv {
namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Archives no honest packer writes, made with Python's zipfile, which
// stores whatever names and attributes it is given.
QString makeArchive(const QString& path, const QString& pythonEntries)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\n"
                                 "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
                                 "def link(name, target):\n"
                                 "    i = zipfile.ZipInfo(name); i.create_system = 3; i.external_attr = 0o120777 << 16\n"
                                 "    z.writestr(i, target)\n"
                                 "%1\nz.close()\n")
                      .arg(pythonEntries),
                  path});
    python.waitForFinished(60000);
    return python.exitCode() == 0 ? QString() : QString::fromLocal8Bit(python.readAllStandardError());
}

TEST(ZipArchiveTest, PacksWithDeflateReplacesEntriesAndPassesUnzip)
{
    PDV_REQUIRE_PART(QFile::exists(QStringLiteral("/usr/bin/unzip")), "the unzip command (package unzip)");
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("dados_pdv.zip"));
    writeFile(dir.filePath(QStringLiteral("vendas.dat")), QByteArray(20000, 'v'));
    writeFile(dir.filePath(QStringLiteral("clientes.dat")), "primeiro");
    ASSERT_TRUE(ZipArchive::add(archive, {dir.filePath(QStringLiteral("vendas.dat")), dir.filePath(QStringLiteral("clientes.dat"))}));
    writeFile(dir.filePath(QStringLiteral("clientes.dat")), "segundo");
    ASSERT_TRUE(ZipArchive::add(archive, {dir.filePath(QStringLiteral("clientes.dat"))}));

    QProcess unzip;
    unzip.start(QStringLiteral("/usr/bin/unzip"), {QStringLiteral("-t"), archive});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    const QString report = QString::fromLocal8Bit(unzip.readAllStandardOutput());
    EXPECT_EQ(unzip.exitCode(), 0) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("No errors detected")));
    unzip.start(QStringLiteral("/usr/bin/unzip"), {QStringLiteral("-v"), archive});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    EXPECT_TRUE(QString::fromLocal8Bit(unzip.readAllStandardOutput()).contains(QStringLiteral("Defl:")));

    QTemporaryDir out;
    QStringList extracted;
    ASSERT_TRUE(ZipArchive::extract(archive, out.path(), {}, &extracted));
    EXPECT_EQ(extracted.size(), 2);
    EXPECT_EQ(readFile(out.filePath(QStringLiteral("clientes.dat"))), QByteArray("segundo"));
    EXPECT_EQ(readFile(out.filePath(QStringLiteral("vendas.dat"))), QByteArray(20000, 'v'));
}

TEST(ZipArchiveTest, HostileArchivesAreRefusedWholeAndLeaveNothing)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.zip"));
    ASSERT_EQ(makeArchive(good, QStringLiteral("z.writestr('produtos.dat', b'p' * 5000)\n"
                                               "z.writestr('vendedores.dat', b'v' * 5000)")),
              QString());
    const QByteArray goodBytes = readFile(good);
    QByteArray corrupt = goodBytes;
    corrupt[45] = char(corrupt[45] ^ 0x55); // local header (30) + "produtos.dat" (12): deflated data

    const struct {
        const char* what;
        QString entries; // Python lines; empty: use `bytes`
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"zip-slip", QStringLiteral("z.writestr('produtos.dat', b'ok')\nz.writestr('../fora.dat', b'x')"), {}, "fora da pasta"},
        {"deeper zip-slip", QStringLiteral("z.writestr('a/../../fora.dat', b'x')"), {}, "fora da pasta"},
        {"absolute path", QStringLiteral("z.writestr('/tmp/pdv-absoluto.dat', b'x')"), {}, "caminho absoluto"},
        {"drive letter", QStringLiteral("z.writestr('c:/vendas.dat', b'x')"), {}, "caminho absoluto"},
        {"backslash path", QStringLiteral("z.writestr('..\\\\fora.dat', b'x')"), {}, "fora da pasta"},
        {"symbolic link", QStringLiteral("z.writestr('produtos.dat', b'ok')\nlink('senha', '/etc/shadow')"), {}, "link"},
        {"zip bomb", QStringLiteral("z.writestr('produtos.dat', b'\\0' * (9 * 1024 * 1024))"), {}, "além do tamanho"},
        {"truncated", {}, goodBytes.left(goodBytes.size() / 2), "inválido ou cortado"},
        {"corrupt data", {}, corrupt, "corrompido"},
        {"not a zip", {}, QByteArray("not a zip at all"), "inválido ou cortado"},
    };
    ZipLimits limits;
    limits.maxEntryBytes = 8 * 1024 * 1024;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString archive = dir.filePath(QStringLiteral("hostile.zip"));
        QFile::remove(archive);
        if (c.entries.isEmpty())
            writeFile(archive, c.bytes);
        else
            ASSERT_EQ(makeArchive(archive, c.entries), QString());
        QTemporaryDir out;
        const QString inside = out.filePath(QStringLiteral("pasta"));
        ASSERT_TRUE(QDir().mkpath(inside));
        const FileStatus status = ZipArchive::extract(archive, inside, limits);
        EXPECT_FALSE(status);
        EXPECT_TRUE(status.message().contains(QString::fromUtf8(c.reason))) << status.message().toStdString();
        EXPECT_TRUE(QDir(inside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty());
        EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("fora.dat"))));
        EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/pdv-absoluto.dat")));
    }
}

TEST(ZipArchiveTest, AFailedPackLeavesTheArchiveAsItWas)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("dados_pdv.zip"));
    writeFile(dir.filePath(QStringLiteral("a.dat")), "a");
    ASSERT_TRUE(ZipArchive::add(archive, {dir.filePath(QStringLiteral("a.dat"))}));
    const QByteArray before = readFile(archive);
    EXPECT_FALSE(ZipArchive::add(archive, {dir.filePath(QStringLiteral("a.dat")), dir.filePath(QStringLiteral("missing.dat"))}));
    EXPECT_EQ(readFile(archive), before);
}

} // namespace
} // namespace pdv
