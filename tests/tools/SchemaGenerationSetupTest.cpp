#include "SetupSandbox.h"
#include "support/RequiredPart.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace pdv::test {
namespace {

// Each generation of schema package goes to a folder of its own, so that a
// workstation keeps the package it issues with while it installs the next:
// PL_009 as "Schemas", PL_010 as "Schemas-PL_010".
TEST(SchemaGenerationSetupTest, EachGenerationHasItsOwnFolderAndInstallingOneKeepsTheOther)
{
    const QString root = QStringLiteral(PDV_SOURCE_DIR "/../shared/nfe-schemas");
    PDV_REQUIRE_PART(QDir(root + QStringLiteral("/PL_010_V1.30")).exists() && QDir(root + QStringLiteral("/PL_009_V4")).exists(),
                     "the official schema packages PL_009_V4 and PL_010_V1.30 in ../shared/nfe-schemas");
    SetupSandbox sandbox;
    const QDir program(sandbox.programFolder());
    const struct {
        const char* package;
        const char* folder;
        const char* marker;  // a file only that generation has
    } steps[] = {
        {"PL_009_V4", "Schemas", "nfe_v4.00.xsd"},
        {"PL_010_V1.30", "Schemas-PL_010", "DFeTiposBasicos_v1.00.xsd"},
        {"PL_009_V4", "Schemas", "nfe_v4.00.xsd"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.package);
        const ProcessResult r = sandbox.runTool({QStringLiteral("--program-folder"), sandbox.programFolder(),
                                                 QStringLiteral("--schemas"), root + u'/' + QLatin1String(step.package)});
        ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QDir::toNativeSeparators(program.filePath(QLatin1String(step.folder)))))
            << r.out.toStdString();
        EXPECT_TRUE(QFileInfo(program.filePath(QLatin1String(step.folder) + u'/' + QLatin1String(step.marker))).isFile());
    }
    // The older package stayed free of the newer one's files, and both are there.
    EXPECT_FALSE(QFileInfo::exists(program.filePath(QStringLiteral("Schemas/DFeTiposBasicos_v1.00.xsd"))));
    EXPECT_TRUE(QFileInfo(program.filePath(QStringLiteral("Schemas-PL_010/nfe_v4.00.xsd"))).isFile());
    EXPECT_EQ(program.entryList({QStringLiteral("Schemas*")}, QDir::Dirs),
              (QStringList{QStringLiteral("Schemas"), QStringLiteral("Schemas-PL_010")}));
}

} // namespace
} // namespace pdv::test
