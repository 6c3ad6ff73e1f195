/*
 * Writes a small "sistema.ini" into a temporary program folder, turns it into note settings and
 * checks the schema package the notes follow, the folder they are validated against and the tax
 * rates. Each case goes through read(), which overwrites the ini, parses it into ProgramSettings
 * and hands that to NfceNoteSettings::fromWorkstation. The temporary folder is what these calls
 * share, so files a test adds to it stay in effect for its later reads.
 */
#include "fiscal/NfceNoteSettings.h"
#include "platform/settings/InstallationSettings.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/ProgramSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pdv {
namespace {

// The workstation's schema package and the rates of the year, as the note
// settings take them from "sistema.ini" and the program folder.
class NfceSchemaPackageSettingTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // The trailing slash belongs to the value: the expected folders are made by appending a name
    // to it, such as "Schemas".
    QString programFolder() const { return folder.path() + u'/'; }

    void write(const QString& name, const QByteArray& text) const
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // WriteOnly empties an existing file first, and the destructor of file flushes and closes
        // it, so each case replaces the ini of the last one completely and read() can open it at
        // once.
        file.write(text);
    }

    std::optional<NfceNoteSettings> read(const QByteArray& ini, QString* error) const
    {
        write(QStringLiteral("sistema.ini"), ini);
        const ProgramSettings program =
            ProgramSettings::read(IniFile(folder.filePath(QStringLiteral("sistema.ini"))), QStringLiteral("RJ"));
        return NfceNoteSettings::fromWorkstation(program, InstallationSettings{}, programFolder(),
                                                 QStringLiteral("1.0"), error);
    }

    QTemporaryDir folder;
};

TEST_F(NfceSchemaPackageSettingTest, ThePackageSettingChoosesWhatTheNotesAreWrittenForAndWhereTheyAreValidated)
{
    const struct {
        const char* name;
        QByteArray ini;
        std::optional<NfeSchemaPackage> package;  // nullopt: refused
        QString folder;
    } cases[] = {
        {"a workstation set up before the setting keeps its notes", "[NFCe]\nVersao=4.00\n", NfeSchemaPackage::PL009,
         QStringLiteral("Schemas")},
        {"PL_010", "[NFCe]\nPacote=PL_010\n", NfeSchemaPackage::PL010, QStringLiteral("Schemas-PL_010")},
        {"PL_009 written in lower case", "[NFCe]\nPacote= pl_009 \n", NfeSchemaPackage::PL009, QStringLiteral("Schemas")},
        {"a package nobody publishes", "[NFCe]\nPacote=PL_011\n", std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const std::optional<NfceNoteSettings> settings = read(c.ini, &error);
        // Both sides must agree: a refused package gives no settings, and then the message is
        // compared instead. Past the continue below, both optionals hold a value and may be
        // dereferenced.
        ASSERT_EQ(settings.has_value(), c.package.has_value()) << error.toStdString();
        if (!settings) {
            EXPECT_EQ(error, QStringLiteral("O pacote de schemas da NFC-e em sistema.ini (seção NFCe, chave Pacote) é "
                                            "\"PL_011\"; use PL_009 ou PL_010."));
            continue;
        }
        EXPECT_EQ(settings->schemaPackage, *c.package);
        // No schema folder exists in this test, so PL_010 gets its own folder name even though
        // nothing is there.
        EXPECT_EQ(settings->schemasFolder, programFolder() + c.folder);
    }
}

TEST_F(NfceSchemaPackageSettingTest, APl010PackageInstalledByHandInTheOldFolderIsFound)
{
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Schemas")));
    write(QStringLiteral("Schemas/DFeTiposBasicos_v1.00.xsd"), "<xs:schema/>");
    QString error;
    const std::optional<NfceNoteSettings> settings = read("[NFCe]\nPacote=PL_010\n", &error);
    ASSERT_TRUE(settings.has_value()) << error.toStdString();
    EXPECT_EQ(settings->schemasFolder, programFolder() + QStringLiteral("Schemas"));
    // Once the package has its own folder, that one is used.
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Schemas-PL_010")));
    // The old folder still holds its file here, so the new one wins by precedence, and it does so
    // while empty.
    EXPECT_EQ(read("[NFCe]\nPacote=PL_010\n", &error)->schemasFolder, programFolder() + QStringLiteral("Schemas-PL_010"));
}

TEST_F(NfceSchemaPackageSettingTest, TheRatesOfTheYearDefaultToThoseOf2026)
{
    // Rates are written with a decimal comma, so "8,7" becomes 8.7. Unlike an unknown package,
    // text that is no number does not refuse the settings: "nove" leaves CBS at 0.9.
    const struct {
        const char* name;
        QByteArray ini;
        IbsCbsRates rates;
    } cases[] = {
        {"no section", "", {0.9, 0.1, 0.0}},
        {"the rates of 2027", "[IBSCBS]\nAliquotaCBS=8,7\nAliquotaIBSUF=0,05\nAliquotaIBSMun=0,05\n", {8.7, 0.05, 0.05}},
        {"a rate that is no number", "[IBSCBS]\nAliquotaCBS=nove\n", {0.9, 0.1, 0.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const std::optional<NfceNoteSettings> settings = read(c.ini, &error);
        ASSERT_TRUE(settings.has_value()) << error.toStdString();
        EXPECT_DOUBLE_EQ(settings->ibsCbsRates.cbs, c.rates.cbs);
        EXPECT_DOUBLE_EQ(settings->ibsCbsRates.ibsState, c.rates.ibsState);
        EXPECT_DOUBLE_EQ(settings->ibsCbsRates.ibsMunicipal, c.rates.ibsMunicipal);
    }
}

} // namespace
} // namespace pdv
