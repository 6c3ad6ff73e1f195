#include "SetupSandbox.h"

#include "support/RequiredPart.h"

#include "platform/settings/IniFile.h"
#include "platform/settings/InstallationSettingsFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace pdv::test {
namespace {

std::string text(const ProcessResult& r)
{
    return QStringLiteral("exit %1\nstdout:\n%2\nstderr:\n%3").arg(r.exitCode).arg(r.out, r.err).toStdString();
}

// The demo company's CNPJ (db/demo/demo.sql).
const QString kDemoCnpj = QStringLiteral("23456789000195");
const QString kPassword = QStringLiteral("Senha-Do-Certificado-1");

// The taxpayer's certificates of these tests, issued by the local authority
// program from its own root, as the demo gets its own.
class FiscalWorkstationSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        const ProcessResult demo = sandbox.setup({QStringLiteral("--demo")});
        ASSERT_EQ(demo.exitCode, 0) << text(demo);
    }

    // pdv-sefaz-local --issue-taxpayer; the certificate's serial number.
    QString issue(const QString& file, const QString& cnpj, const QString& password) const
    {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PDV_SEFAZ_CERTIFICATE_PASSWORD"), password);
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral(PDV_SEFAZ_PROGRAM),
                   {QStringLiteral("--folder"), work.filePath(QStringLiteral("sefaz")), QStringLiteral("--issue-taxpayer"),
                    work.filePath(file), QStringLiteral("--cnpj"), cnpj, QStringLiteral("--company"),
                    QStringLiteral("EMPRESA DE TESTE")});
        EXPECT_TRUE(tool.waitForFinished(120000));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        const QString out = QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
        EXPECT_TRUE(out.startsWith(QLatin1String("serial="))) << out.toStdString();
        return out.mid(7);
    }

    QString store(const QString& file) const
    {
        return QDir(sandbox.programFolder()).filePath(QStringLiteral("Certificados/") + file);
    }
    QString ini(const QString& section, const QString& key) const
    {
        return IniFile(sandbox.programIniPath()).readString(section, key);
    }

    SetupSandbox sandbox;
    QTemporaryDir work;
};

TEST_F(FiscalWorkstationSetupTest, TheCompanysCertificateGoesIntoTheStoreWithItsSerialAndPassword)
{
    const QString serial = issue(QStringLiteral("empresa.pfx"), kDemoCnpj, kPassword);
    ASSERT_FALSE(serial.isEmpty());
    const ProcessResult r = sandbox.setup({QStringLiteral("--certificate"), work.filePath(QStringLiteral("empresa.pfx"))},
                                          {{QStringLiteral("PDV_SETUP_CERTIFICATE_PASSWORD"), kPassword}});
    ASSERT_EQ(r.exitCode, 0) << text(r);
    EXPECT_TRUE(r.out.contains(QStringLiteral("Certificado %1 (EMPRESA DE TESTE:%2) instalado").arg(serial, kDemoCnpj)))
        << text(r);
    EXPECT_EQ(SetupSandbox::fileMode(store(QStringLiteral("empresa.pfx"))), 0600);
    EXPECT_EQ(SetupSandbox::fileBytes(store(QStringLiteral("empresa.pfx"))),
              SetupSandbox::fileBytes(work.filePath(QStringLiteral("empresa.pfx"))));
    EXPECT_EQ(ini(QStringLiteral("Certificado"), QStringLiteral("Numero")), serial);
    EXPECT_EQ(sandbox.count(QStringLiteral("STR_CONFIGURACAO WHERE TX_NFE_CERTIFICADO = '%1'").arg(serial)), 1);
    // The password is the installation's secret now, never in sistema.ini.
    const InstallationSettingsReading secrets = InstallationSettingsFile(sandbox.installationSettingsPath()).read();
    ASSERT_TRUE(secrets.ok());
    EXPECT_EQ(secrets.settings->certificatePassword, kPassword);
    EXPECT_FALSE(SetupSandbox::fileBytes(sandbox.programIniPath()).value_or(QByteArray()).contains(kPassword.toUtf8()));
    EXPECT_FALSE(r.err.contains(kPassword));
}

TEST_F(FiscalWorkstationSetupTest, ACertificateThatCannotServeTheShopIsRefusedAndNothingIsInstalled)
{
    issue(QStringLiteral("outra.pfx"), QStringLiteral("11222333000181"), kPassword);
    issue(QStringLiteral("senha.pfx"), kDemoCnpj, QStringLiteral("outra-senha"));
    const struct {
        const char* name;
        QString file;
        QMap<QString, QString> variables;
        QString line;
    } cases[] = {
        {"no certificate password anywhere", QStringLiteral("senha.pfx"), {},
         QStringLiteral("A instalação não tem a senha dos certificados: informe-a na variável PDV_SETUP_CERTIFICATE_PASSWORD.")},
        // From here on the installation holds kPassword: the installation
        // step keeps a secret the environment gives it.
        {"another company's certificate", QStringLiteral("outra.pfx"),
         {{QStringLiteral("PDV_SETUP_CERTIFICATE_PASSWORD"), kPassword}},
         QStringLiteral("O certificado é do CNPJ 11222333000181, mas a empresa do banco de dados tem o CNPJ %1: não foi "
                        "instalado.")
             .arg(kDemoCnpj)},
        {"a password that does not open it", QStringLiteral("senha.pfx"),
         {{QStringLiteral("PDV_SETUP_CERTIFICATE_PASSWORD"), kPassword}}, QStringLiteral("não foi instalado:")},
        {"no such file", QStringLiteral("nenhum.pfx"), {{QStringLiteral("PDV_SETUP_CERTIFICATE_PASSWORD"), kPassword}},
         QStringLiteral("não pôde ser lido.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult r = sandbox.setup({QStringLiteral("--certificate"), work.filePath(c.file)}, c.variables);
        EXPECT_NE(r.exitCode, 0) << text(r);
        EXPECT_TRUE(r.err.contains(c.line)) << text(r);
        EXPECT_FALSE(QFile::exists(store(c.file)));
        EXPECT_TRUE(ini(QStringLiteral("Certificado"), QStringLiteral("Numero")).isEmpty());
    }
}

TEST_F(FiscalWorkstationSetupTest, TheWorkstationIsPointedAtAnHttpsAuthorityOnly)
{
    QFile ca(work.filePath(QStringLiteral("raiz.pem")));
    ASSERT_TRUE(ca.open(QIODevice::WriteOnly));
    ca.write("-----BEGIN CERTIFICATE-----\n");
    ca.close();
    const ProcessResult pointed = sandbox.runTool({QStringLiteral("--program-folder"), sandbox.programFolder(),
                                                  QStringLiteral("--sefaz"), QStringLiteral("https://127.0.0.1:8443/"),
                                                  QStringLiteral("--sefaz-ca"), ca.fileName()});
    ASSERT_EQ(pointed.exitCode, 0) << text(pointed);
    for (const char* service : {"NfeStatusServico", "NfeAutorizacao", "NfeRetAutorizacao", "NfeConsultaProtocolo",
                                "NfeInutilizacao", "RecepcaoEvento"})
        EXPECT_EQ(ini(QStringLiteral("EnderecosNFCe"), QLatin1String(service)),
                  QStringLiteral("https://127.0.0.1:8443/") + QLatin1String(service));
    EXPECT_EQ(ini(QStringLiteral("NFCe"), QStringLiteral("AutoridadeCertificadora")), ca.fileName());

    const QByteArray before = SetupSandbox::fileBytes(sandbox.programIniPath()).value_or(QByteArray());
    for (const QString& address : {QStringLiteral("http://127.0.0.1:8080"), QStringLiteral("ftp://127.0.0.1"),
                                   QStringLiteral("https://usuario:senha@127.0.0.1"), QStringLiteral("https://"),
                                   QStringLiteral("https://127.0.0.1/?x=1")}) {
        SCOPED_TRACE(address.toStdString());
        const ProcessResult r = sandbox.runTool(
            {QStringLiteral("--program-folder"), sandbox.programFolder(), QStringLiteral("--sefaz"), address});
        EXPECT_EQ(r.exitCode, 2) << text(r);
        EXPECT_TRUE(r.err.contains(QStringLiteral("Endereço da SEFAZ inválido"))) << text(r);
    }
    EXPECT_EQ(SetupSandbox::fileBytes(sandbox.programIniPath()).value_or(QByteArray()), before);
}

} // namespace
} // namespace pdv::test
