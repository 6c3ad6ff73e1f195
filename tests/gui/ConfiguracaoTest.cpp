/*
 * Tests the settings window against its two stores: the program's INI file for certificate number,
 * state and environment, and the installation secrets for the CSC codes. The window takes its
 * values when it is constructed, so a test prepares both stores first, then edits the boxes,
 * clicks a button and reads the stores again. The saved signal is counted to see whether the rest
 * of the program would be told.
 */
#include "GuiFixture.h"

#include "shell/iniConfiguracao.h"

#include "data/dtmSistema.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/InstallationSettingsFile.h"
#include "platform/settings/Paths.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

namespace pdv::test {
namespace {

class ConfiguracaoTest : public GuiFixture {
protected:
    void writeProgramIni(const QByteArray& bytes)
    {
        QFile file(Paths::ProgramIniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // A missing file reads as empty bytes, just like an empty one, so a test that needs the
    // difference must also ask QFile::exists.
    QByteArray programIni() const
    {
        QFile file(Paths::ProgramIniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Opens the file anew at each call, so it sees what is on disk. The marker tells an absent key
    // from one stored empty.
    QString key(const char* name) const
    {
        return IniFile(Paths::ProgramIniPath()).readString(QStringLiteral("Certificado"), QLatin1String(name),
                                                           QStringLiteral("<ausente>"));
    }

    // The codes as the installation secrets hold them.
    void setSavedCodes()
    {
        // Works on a copy of the whole settings and replaces only the codes, so the other
        // installation settings are kept.
        InstallationSettings installation = sistema->installation();
        // In order: identifier and code for production, then identifier and code for tests.
        installation.csc = {QStringLiteral("000001"), QStringLiteral("PRODCSC"), QStringLiteral("000002"),
                            QStringLiteral("TESTCSC")};
        sistema->setInstallation(installation);
    }

    // Ambiente T is shown as "Homologação". The Dir key doesn't belong to this window and is there
    // to show that saving leaves it alone.
    static constexpr const char* SavedSettings = "[Dados]\r\nDir=loja.fdb\r\n"
                                                 "[Certificado]\r\nNumero=3F2A\r\nEstado=SP\r\nAmbiente=T\r\n";
};

TEST_F(ConfiguracaoTest, TheWindowShowsTheSettingsAndTheCodesMasked)
{
    writeProgramIni(SavedSettings);
    setSavedCodes();
    iniConfiguracao window(*sistema);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Configuração"));
    EXPECT_EQ(window.edtCertificado()->text(), QStringLiteral("3F2A"));
    EXPECT_EQ(window.cboUF()->currentText(), QStringLiteral("SP"));
    EXPECT_EQ(window.cboAmbiente()->currentText(), QStringLiteral("Homologação"));
    EXPECT_EQ(window.edtID()->text(), QStringLiteral("000001"));
    EXPECT_EQ(window.edtCSC()->text(), QStringLiteral("PRODCSC"));
    EXPECT_EQ(window.edtIDTeste()->text(), QStringLiteral("000002"));
    EXPECT_EQ(window.edtCSCTeste()->text(), QStringLiteral("TESTCSC"));
    // text() returns the real code even when the box shows it masked, so the masking needs a check
    // of its own.
    EXPECT_EQ(window.edtCSC()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(window.edtCSCTeste()->echoMode(), QLineEdit::Password);

    QStringList states;
    for (int i = 0; i < window.cboUF()->count(); ++i)
        states << window.cboUF()->itemText(i);
    EXPECT_EQ(states.join(QLatin1Char(' ')),
              QStringLiteral("AC AL AM AP BA CE DF ES GO MA MG MS MT PA PB PE PI PR RJ RN RO RR RS SC SE SP TO"));
    ASSERT_EQ(window.cboAmbiente()->count(), 2);
    EXPECT_EQ(window.cboAmbiente()->itemText(0), QStringLiteral("Homologação"));
    EXPECT_EQ(window.cboAmbiente()->itemText(1), QStringLiteral("Produção"));
    // The certificate list of the workstation's store.
    EXPECT_TRUE(window.btnCertificado()->isEnabled());
}

// The state stays unselected, which obliges the user to choose one, while the environment falls
// back to T, the test setting.
TEST_F(ConfiguracaoTest, WithoutSettingsTheStateIsEmpty)
{
    iniConfiguracao window(*sistema);
    EXPECT_EQ(window.cboUF()->currentIndex(), -1);
    EXPECT_EQ(window.edtCertificado()->text(), QString());
    EXPECT_EQ(window.settings().state, QString());
    EXPECT_EQ(window.settings().environment, QStringLiteral("T"));
}

TEST_F(ConfiguracaoTest, OkWritesTheKeysAndTheCodesToTheSecretsAndSaysSo)
{
    writeProgramIni(SavedSettings);
    setSavedCodes();
    const struct {
        const char* environment;
        const char* stored;
    } cases[] = {{"Produção", "P"}, {"Homologação", "T"}};
    // The stores are not reset between the passes. The second starts from P, RJ and 77AB as the
    // first left them, so what it proves is the change of environment back from P to T.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        iniConfiguracao window(*sistema);
        int reloads = 0;
        QObject::connect(&window, &iniConfiguracao::saved, [&] { ++reloads; });
        // Shown first, so that being invisible after the click means that the button closed it.
        window.show();
        window.cboAmbiente()->setCurrentText(QString::fromUtf8(c.environment));
        window.cboUF()->setCurrentText(QStringLiteral("RJ"));
        window.edtCertificado()->setText(QStringLiteral("77AB"));
        window.edtCSC()->setText(QStringLiteral("NOVOCSC"));
        window.btnOK()->click();

        EXPECT_EQ(key("Ambiente"), QString::fromUtf8(c.stored));
        EXPECT_EQ(key("Estado"), QStringLiteral("RJ"));
        EXPECT_EQ(key("Numero"), QStringLiteral("77AB"));
        // The codes never reach the INI file: the owner-only secrets hold
        // them, and the running program has them at once.
        for (const char* code : {"ID", "CSC", "IDTeste", "CSCTeste"})
            EXPECT_EQ(key(code), QStringLiteral("<ausente>")) << code;
        const InstallationSettingsReading secrets = InstallationSettingsFile().read();
        ASSERT_TRUE(secrets.ok()) << secrets.error.toStdString();
        // Only the production code was edited; the other three must come through unchanged.
        const NfceCscSettings expected{QStringLiteral("000001"), QStringLiteral("NOVOCSC"), QStringLiteral("000002"),
                                       QStringLiteral("TESTCSC")};
        EXPECT_EQ(secrets.settings->csc, expected);
        // The secrets file and the settings in memory are compared separately: one is for the next
        // start, the other for the running program.
        EXPECT_EQ(sistema->installation().csc, expected);
        EXPECT_EQ(IniFile(Paths::ProgramIniPath()).readString(QStringLiteral("Dados"), QStringLiteral("Dir")),
                  QStringLiteral("loja.fdb"));
        EXPECT_EQ(reloads, 1);
        EXPECT_EQ(window.result(), QDialog::Accepted);
        EXPECT_FALSE(window.isVisible());
    }
}

TEST_F(ConfiguracaoTest, CancelWritesNothing)
{
    // The second pass covers a first start without a file, where Cancel must not create one.
    // Comparing the bytes can't show that, because a missing and an empty file read alike, hence
    // the separate check for existence.
    for (const bool fileExists : {true, false}) {
        SCOPED_TRACE(fileExists);
        // The first pass leaves its file behind, so it has to go before the pass without one.
        QFile::remove(Paths::ProgramIniPath());
        if (fileExists)
            writeProgramIni(SavedSettings);
        const QByteArray before = programIni();
        iniConfiguracao window(*sistema);
        int reloads = 0;
        QObject::connect(&window, &iniConfiguracao::saved, [&] { ++reloads; });
        window.show();
        window.cboAmbiente()->setCurrentText(QStringLiteral("Produção"));
        window.edtCSC()->setText(QStringLiteral("OUTRO"));
        window.btnCancelar()->click();
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(programIni(), before);
        EXPECT_EQ(QFile::exists(Paths::ProgramIniPath()), fileExists);
        EXPECT_EQ(reloads, 0);
    }
}

TEST_F(ConfiguracaoTest, APickedCertificateFillsInItsSerialNumber)
{
    iniConfiguracao window(*sistema);
    std::optional<QString> answer = QStringLiteral("0A1B2C");
    // The picker stands in for the dialog that lists certificates. It reads the variable by
    // reference, so changing answer later changes what the next click gets.
    window.setCertificatePicker([&] { return answer; });
    ASSERT_TRUE(window.btnCertificado()->isEnabled());
    window.btnCertificado()->click();
    EXPECT_EQ(window.edtCertificado()->text(), QStringLiteral("0A1B2C"));
    answer.reset(); // cancelled: the number stays
    window.btnCertificado()->click();
    EXPECT_EQ(window.edtCertificado()->text(), QStringLiteral("0A1B2C"));
}

} // namespace
} // namespace pdv::test
