/*
 * Installs NF-e schema packages with pdv-setup, from folders and from zips, and checks what the
 * program's "Schemas" folder holds afterwards. The zips are built during the test by a generated
 * Python script, some from the official schema files and some with contents the tool has to
 * refuse. Both tests install several packages one after another into the same sandbox, so each
 * case starts from what the previous one left. Reordering or removing cases can therefore weaken
 * the later checks.
 */
#include "SetupSandbox.h"

#include "support/RequiredPart.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace pdv::test {
namespace {

std::string text(const ProcessResult& r)
{
    // Both outputs are filled in by one arg() call, so percent signs in the first are not taken as
    // places for the second.
    return QStringLiteral("exit %1\nstdout:\n%2\nstderr:\n%3").arg(r.exitCode).arg(r.out, r.err).toStdString();
}

QString schemasRoot()
{
    return QStringLiteral(PDV_SOURCE_DIR "/../shared/nfe-schemas");
}

// A zip made by an independent writer (Python's zipfile), entry name ->
// file whose bytes it holds ("" for a few bytes of text), so that names a
// careful writer would never make ("../x.xsd") can be made too.
bool writeZip(const QString& path, const QList<std::pair<QString, QString>>& entries)
{
    // Names and paths reach the script through sys.argv and are never pasted into its text, so
    // quotes or "../" in them need no escaping. Only the index numbers are written into the code.
    QString script = QStringLiteral("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n");
    // The empty second argument holds the place of the script, which is complete only after the
    // loop. It has to be there from the start, because the indexes are worked out from the list's
    // size.
    QStringList arguments{QStringLiteral("-c"), QString(), path};
    for (const auto& [name, file] : entries) {
        // With -c, Python drops the script from sys.argv, so an index there is one less than in
        // this list. For the first entry n is 3: the name is item 3 here and sys.argv[2], the file
        // is item 4 and sys.argv[3].
        const int n = int(arguments.size());
        arguments << name << file;
        script += file.isEmpty()
            ? QStringLiteral("z.writestr(sys.argv[%1], 'texto')\n").arg(n - 1)
            : QStringLiteral("z.write(sys.argv[%1], sys.argv[%2])\n").arg(n).arg(n - 1);
    }
    script += QStringLiteral("z.close()\n");
    arguments[1] = script;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), arguments);
    // A Python that cannot start, runs over 60 seconds, crashes or ends with an error gives false.
    // The exit status is tested before the code because the code means nothing after a crash.
    return python.waitForFinished(60000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

// Every ".xsd" of a package folder under `prefix` in the zip.
QList<std::pair<QString, QString>> packageEntries(const QString& folder, const QString& prefix)
{
    QList<std::pair<QString, QString>> entries;
    // Subfolders are not searched, and a folder that does not exist gives an empty list rather
    // than an error.
    for (const QFileInfo& file : QDir(folder).entryInfoList({QStringLiteral("*.xsd")}, QDir::Files))
        entries.append({prefix + file.fileName(), file.absoluteFilePath()});
    return entries;
}

class SchemaPackageSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The packages and Python are checked for before the test body, so that a machine without
        // them is told what it lacks.
        PDV_REQUIRE_PART(QDir(schemasRoot() + QStringLiteral("/PL_009_V4")).exists(),
                         "the official schema packages in ../shared/nfe-schemas");
        PDV_REQUIRE_PART(QFile::exists(QStringLiteral("/usr/bin/python3")), "python3 (/usr/bin/python3) to write test zips");
        ASSERT_TRUE(work.isValid());
    }

    // Takes a folder or a zip alike. The exit code is not checked here, since one test expects
    // success and the other refusal.
    ProcessResult install(const QString& package) const
    {
        return sandbox.runTool({QStringLiteral("--program-folder"), sandbox.programFolder(), QStringLiteral("--schemas"),
                                package});
    }
    QString schemas() const { return QDir(sandbox.programFolder()).filePath(QStringLiteral("Schemas")); }
    QString zip(const QString& name) const { return work.filePath(name); }

    SetupSandbox sandbox;
    QTemporaryDir work;
};

TEST_F(SchemaPackageSetupTest, APublishedPackageBecomesTheSchemasFolderAndItsLayoutsAreTold)
{
    const QString v4 = schemasRoot() + QStringLiteral("/PL_009_V4");
    const QString v310 = schemasRoot() + QStringLiteral("/PL_008i2");
    // The two zips differ in shape as well as in layout: one keeps its files under "PL_009_V4/",
    // the other has them at the top. Both have to end up directly in "Schemas".
    ASSERT_TRUE(writeZip(zip(QStringLiteral("PL_009_V4.zip")), packageEntries(v4, QStringLiteral("PL_009_V4/"))));
    ASSERT_TRUE(writeZip(zip(QStringLiteral("PL_008i2.zip")), packageEntries(v310, QString())));
    // The order matters: packages with layout 4.00 and with only 3.10 alternate. Each 3.10 case
    // thus finds nfe_v4.00.xsd already installed, and its absence afterwards proves the
    // replacement. The 4.00 cases leave absentSchema empty because that package carries 3.10 too.
    const struct {
        const char* name;
        QString package;
        QString layouts;
        QString rootSchema;
        QString absentSchema;
    } cases[] = {
        {"folder of layout 4.00 (it carries 3.10 too)", v4, QStringLiteral("3.10, 4.00"), QStringLiteral("nfe_v4.00.xsd"), {}},
        {"folder of layout 3.10", v310, QStringLiteral("3.10"), QStringLiteral("nfe_v3.10.xsd"), QStringLiteral("nfe_v4.00.xsd")},
        {"zip with the package's own folder", zip(QStringLiteral("PL_009_V4.zip")), QStringLiteral("3.10, 4.00"),
         QStringLiteral("nfe_v4.00.xsd"), {}},
        {"zip with the files at its top", zip(QStringLiteral("PL_008i2.zip")), QStringLiteral("3.10"),
         QStringLiteral("nfe_v3.10.xsd"), QStringLiteral("nfe_v4.00.xsd")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult r = install(c.package);
        ASSERT_EQ(r.exitCode, 0) << text(r);
        EXPECT_TRUE(r.out.contains(QStringLiteral("Leiautes validados: %1.").arg(c.layouts))) << text(r);
        EXPECT_TRUE(QFileInfo(schemas() + QLatin1Char('/') + c.rootSchema).isFile());
        // A package replaces the one before: nothing of it is left behind.
        if (!c.absentSchema.isEmpty()) {
            EXPECT_FALSE(QFile::exists(schemas() + QLatin1Char('/') + c.absentSchema));
        }
        // The pattern would also match a working copy or backup whose name begins with "Schemas",
        // so none may remain beside the installed folder.
        EXPECT_EQ(QDir(sandbox.programFolder()).entryList({QStringLiteral("Schemas*")}, QDir::Dirs),
                  QStringList{QStringLiteral("Schemas")});
    }
}

TEST_F(SchemaPackageSetupTest, WhatIsNoPackageIsRefusedWithOneClearLineAndTheInstalledPackageStays)
{
    const QString v4 = schemasRoot() + QStringLiteral("/PL_009_V4");
    // Puts a valid package in place, so that each refusal below has something to preserve. The
    // later comparison covers the file names, not their contents.
    ASSERT_EQ(install(v4).exitCode, 0);
    const QStringList before = QDir(schemas()).entryList(QDir::Files);

    // "../fora.xsd" lands here if the zip is unpacked in a folder directly under the work folder.
    // Unpacked from "Schemas" it would land in the program folder, so the loop looks in both
    // places.
    const QString outside = work.filePath(QStringLiteral("fora.xsd"));
    QList<std::pair<QString, QString>> traversal = packageEntries(v4, QString());
    // The climbing entry comes first in an otherwise complete package, so the refusal can only be
    // due to that entry.
    traversal.prepend({QStringLiteral("../fora.xsd"), QString()});
    ASSERT_TRUE(writeZip(zip(QStringLiteral("fuga.zip")), traversal));
    // The empty file name selects writestr(), which keeps the leading slash of a name. Python's
    // write() strips it, and the entry would no longer be absolute.
    ASSERT_TRUE(writeZip(zip(QStringLiteral("absoluto.zip")), {{work.filePath(QStringLiteral("absoluto.xsd")), QString()}}));
    ASSERT_TRUE(writeZip(zip(QStringLiteral("leiame.zip")), {{QStringLiteral("LEIAME.txt"), QString()}}));
    // The name ends in .xsd but the content is just "texto". This passes the check that leiame.zip
    // fails and reaches the one that reads layouts from the schemas.
    ASSERT_TRUE(writeZip(zip(QStringLiteral("outro.zip")), {{QStringLiteral("outro.xsd"), QString()}}));
    QFile notZip(zip(QStringLiteral("falso.zip")));
    ASSERT_TRUE(notZip.open(QIODevice::WriteOnly));
    notZip.write("isto não é um zip");
    // Closed explicitly because the object lives until the end of the test, and unwritten bytes
    // could still be in its buffer when the tool opens the file.
    notZip.close();
    QDir(work.path()).mkpath(QStringLiteral("vazia"));

    const struct {
        const char* name;
        QString package;
        QString line;
    } cases[] = {
        {"an entry that climbs out", zip(QStringLiteral("fuga.zip")),
         QStringLiteral("não é um pacote de schemas da NF-e: a entrada \"../fora.xsd\" sai da pasta do pacote.")},
        {"an absolute entry", zip(QStringLiteral("absoluto.zip")), QStringLiteral("sai da pasta do pacote.")},
        {"a zip without schemas", zip(QStringLiteral("leiame.zip")),
         QStringLiteral("não é um pacote de schemas da NF-e: o zip não contém arquivos .xsd.")},
        {"schemas of something else", zip(QStringLiteral("outro.zip")),
         QStringLiteral("nenhum leiaute (3.10 ou 4.00) pôde ser lido dos seus schemas.")},
        {"not a zip", zip(QStringLiteral("falso.zip")), QStringLiteral("o arquivo zip não pôde ser aberto.")},
        {"an empty folder", work.filePath(QStringLiteral("vazia")), QStringLiteral("a pasta não contém arquivos .xsd.")},
        {"nothing there", work.filePath(QStringLiteral("nada.zip")), QStringLiteral("não foi encontrado.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult r = install(c.package);
        EXPECT_NE(r.exitCode, 0) << text(r);
        EXPECT_TRUE(r.err.contains(c.line)) << text(r);
        EXPECT_FALSE(QFile::exists(outside));
        EXPECT_FALSE(QFile::exists(QDir(sandbox.programFolder()).filePath(QStringLiteral("fora.xsd"))));
        EXPECT_EQ(QDir(schemas()).entryList(QDir::Files), before);
        EXPECT_EQ(QDir(sandbox.programFolder()).entryList({QStringLiteral("Schemas*")}, QDir::Dirs),
                  QStringList{QStringLiteral("Schemas")});
    }
}

} // namespace
} // namespace pdv::test
