#include "platform/settings/ProgramSettings.h"

#include "platform/settings/IniFile.h"
#include "platform/settings/Paths.h"

#include "SettingsSandbox.h"

#include <gtest/gtest.h>

namespace pdv {
namespace {

using test::SettingsSandbox;

class ProgramSettingsTest : public ::testing::Test {
protected:
    IniFile programIni(const QByteArray& content) const
    {
        SettingsSandbox::writeFile(Paths::ProgramIniPath(), content);
        return IniFile(Paths::ProgramIniPath());
    }

    SettingsSandbox sandbox;
};

TEST_F(ProgramSettingsTest, AnEmptyFileGivesEveryDefault)
{
    const ProgramSettings settings = ProgramSettings::read(programIni("[Dados]\nDir=srv:/a.fdb\n"), QStringLiteral("RJ"));
    EXPECT_TRUE(settings.certificate.number.isEmpty());
    EXPECT_EQ(settings.certificate.state, QStringLiteral("RJ"));
    EXPECT_EQ(settings.certificate.environment, QStringLiteral("T"));
    EXPECT_EQ(settings.nfcePrinter.printing, QStringLiteral("D"));
    EXPECT_EQ(settings.nfcePrinter.name, QStringLiteral("LPT1"));
    EXPECT_DOUBLE_EQ(settings.nfcePrinter.rightMargin, 0.51);
    EXPECT_DOUBLE_EQ(settings.nfcePrinter.leftMargin, 0.6);
    EXPECT_DOUBLE_EQ(settings.nfcePrinter.bottomMargin, 0.8);
    EXPECT_DOUBLE_EQ(settings.nfcePrinter.topMargin, 0.8);
    EXPECT_EQ(settings.nfcePrinter.addressFontSize, 0);
    EXPECT_EQ(settings.nfcePrinter.otherFieldsFontSize, 7);
    EXPECT_EQ(settings.nfcePrinter.secondCopy, QStringLiteral("N"));
    EXPECT_FALSE(settings.productDefaults.has_value());
    EXPECT_DOUBLE_EQ(settings.approximateTaxPercent, 0.0);
    EXPECT_EQ(settings.saleCfop, QStringLiteral("5.102"));
    EXPECT_TRUE(settings.nfceLayoutVersion.isEmpty());
    EXPECT_TRUE(settings.fiscalSummary.email.isEmpty());
    EXPECT_TRUE(settings.onlineServicesAddress.isEmpty());

    // The configuration window shows an empty state instead of "RJ".
    EXPECT_TRUE(ProgramSettings::read(IniFile(Paths::ProgramIniPath()), QString()).certificate.state.isEmpty());
}

TEST_F(ProgramSettingsTest, ProductDefaultsExistOnlyWithTheirSection)
{
    const ProgramSettings empty = ProgramSettings::read(programIni("[Produto]\n"), QStringLiteral("RJ"));
    ASSERT_TRUE(empty.productDefaults.has_value());
    EXPECT_EQ(empty.productDefaults->ncm, QStringLiteral("62052000"));
    EXPECT_EQ(empty.productDefaults->cst, QStringLiteral("000"));
    EXPECT_EQ(empty.productDefaults->csosn, QStringLiteral("102"));
    EXPECT_EQ(empty.productDefaults->unit, QStringLiteral("PÇ"));

    const ProgramSettings set = ProgramSettings::read(
        programIni("[produto]\nNCM=61091000\nUnidade=UN\nTributos=1250\n"), QStringLiteral("RJ"));
    ASSERT_TRUE(set.productDefaults.has_value());
    EXPECT_EQ(set.productDefaults->ncm, QStringLiteral("61091000"));
    EXPECT_EQ(set.productDefaults->cst, QStringLiteral("000"));
    EXPECT_EQ(set.productDefaults->unit, QStringLiteral("UN"));
    EXPECT_DOUBLE_EQ(set.approximateTaxPercent, 12.5);
}

TEST_F(ProgramSettingsTest, ReadsEveryOtherKey)
{
    const ProgramSettings settings = ProgramSettings::read(
        programIni("[Certificado]\nNumero=4F2A\nEstado=SP\nAmbiente=P\nID=000001\nCSC=ABC\nIDTeste=2\nCSCTeste=DEF\n"
                   "[ImpressoraNFCe]\nImpressao=P\nNome=Bematech\nMargemDireita=0,7\nMargemSuperior=1.5\n"
                   "MargemEsquerda=x\nTamanhoFonteEndereco=6\nTamanhoFonte_DemaisCampos=8\nSegundaVia=S\n"
                   "[NFCe]\nCFOP=5.405\nVersao= 4.00 \n"
                   "[Fiscal]\nCopiarPara=/srv/fiscal\nNome=Contador\nEmail=c@x.com.br\nEmailCC=d@x.com.br\n"
                   "[Remoto]\nApi=https://api.exemplo.com.br\n"),
        QStringLiteral("RJ"));
    EXPECT_EQ(settings.certificate.number, QStringLiteral("4F2A"));
    EXPECT_EQ(settings.certificate.state, QStringLiteral("SP"));
    EXPECT_EQ(settings.certificate.environment, QStringLiteral("P"));
    EXPECT_EQ(settings.nfcePrinter.printing, QStringLiteral("P"));
    EXPECT_EQ(settings.nfcePrinter.name, QStringLiteral("Bematech"));
    EXPECT_DOUBLE_EQ(settings.nfcePrinter.rightMargin, 0.7);
    EXPECT_DOUBLE_EQ(settings.nfcePrinter.topMargin, 1.5);
    EXPECT_DOUBLE_EQ(settings.nfcePrinter.leftMargin, 0.6);
    EXPECT_EQ(settings.nfcePrinter.addressFontSize, 6);
    EXPECT_EQ(settings.nfcePrinter.otherFieldsFontSize, 8);
    EXPECT_EQ(settings.nfcePrinter.secondCopy, QStringLiteral("S"));
    EXPECT_EQ(settings.saleCfop, QStringLiteral("5.405"));
    EXPECT_EQ(settings.nfceLayoutVersion, QStringLiteral("4.00"));
    EXPECT_EQ(settings.fiscalSummary.copyToFolder, QStringLiteral("/srv/fiscal"));
    EXPECT_EQ(settings.fiscalSummary.name, QStringLiteral("Contador"));
    EXPECT_EQ(settings.fiscalSummary.email, QStringLiteral("c@x.com.br"));
    EXPECT_EQ(settings.fiscalSummary.emailCc, QStringLiteral("d@x.com.br"));
    EXPECT_EQ(settings.onlineServicesAddress, QStringLiteral("https://api.exemplo.com.br"));
}

TEST_F(ProgramSettingsTest, CertificateKeysAreWrittenTogetherAndKeepTheRestOfTheFile)
{
    IniFile ini = programIni("; loja 1\n[Dados]\nDir=srv:/a.fdb\n[Certificado]\nNumero=velho\nEstado=RJ\n");
    NfceCertificateSettings certificate;
    certificate.number = QStringLiteral("0123ABCD");
    certificate.state = QStringLiteral("MG");
    certificate.environment = QStringLiteral("P");  // "Produção" chosen
    ASSERT_TRUE(certificate.write(ini));

    EXPECT_EQ(SettingsSandbox::readFile(ini.path()),
              QByteArray("; loja 1\n[Dados]\nDir=srv:/a.fdb\n[Certificado]\nNumero=0123ABCD\nEstado=MG\n"
                         "Ambiente=P\n"));
    const NfceCertificateSettings back = NfceCertificateSettings::read(ini, QString(), QString());
    EXPECT_EQ(back.number, certificate.number);
    EXPECT_EQ(back.environment, QStringLiteral("P"));
    EXPECT_EQ(back.state, QStringLiteral("MG"));
}

} // namespace
} // namespace pdv
