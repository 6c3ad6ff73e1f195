#include "platform/settings/ProgramSettings.h"

#include "platform/settings/IniFile.h"

namespace pdv {

namespace {

NfcePrinterSettings readNfcePrinter(const IniFile& ini)
{
    const QString section = QStringLiteral("ImpressoraNFCe");
    NfcePrinterSettings printer;
    printer.printing = ini.readString(section, QStringLiteral("Impressao"), printer.printing);
    printer.name = ini.readString(section, QStringLiteral("Nome"), printer.name);
    printer.rightMargin = ini.readFloat(section, QStringLiteral("MargemDireita"), printer.rightMargin);
    printer.leftMargin = ini.readFloat(section, QStringLiteral("MargemEsquerda"), printer.leftMargin);
    printer.bottomMargin = ini.readFloat(section, QStringLiteral("MargemInferior"), printer.bottomMargin);
    printer.topMargin = ini.readFloat(section, QStringLiteral("MargemSuperior"), printer.topMargin);
    printer.addressFontSize = ini.readInteger(section, QStringLiteral("TamanhoFonteEndereco"), printer.addressFontSize);
    printer.otherFieldsFontSize =
        ini.readInteger(section, QStringLiteral("TamanhoFonte_DemaisCampos"), printer.otherFieldsFontSize);
    printer.secondCopy = ini.readString(section, QStringLiteral("SegundaVia"), printer.secondCopy);
    return printer;
}

const QString kProductSection = QStringLiteral("Produto");

std::optional<ProductDefaults> readProductDefaults(const IniFile& ini)
{
    if (!ini.sectionExists(kProductSection))
        return std::nullopt;
    ProductDefaults defaults;
    defaults.ncm = ini.readString(kProductSection, QStringLiteral("NCM"), defaults.ncm);
    defaults.cst = ini.readString(kProductSection, QStringLiteral("CST"), defaults.cst);
    defaults.csosn = ini.readString(kProductSection, QStringLiteral("CSOSN"), defaults.csosn);
    defaults.unit = ini.readString(kProductSection, QStringLiteral("Unidade"), defaults.unit);
    return defaults;
}

FiscalSummarySettings readFiscalSummary(const IniFile& ini)
{
    const QString section = QStringLiteral("Fiscal");
    FiscalSummarySettings fiscal;
    fiscal.copyToFolder = ini.readString(section, QStringLiteral("CopiarPara"));
    fiscal.name = ini.readString(section, QStringLiteral("Nome"));
    fiscal.email = ini.readString(section, QStringLiteral("Email"));
    fiscal.emailCc = ini.readString(section, QStringLiteral("EmailCC"));
    return fiscal;
}

QHash<QString, QString> readServiceAddresses(const IniFile& ini)
{
    const QString section = QStringLiteral("EnderecosNFCe");
    QHash<QString, QString> addresses;
    for (const QString& service : ini.readSection(section)) {
        const QString address = ini.readString(section, service).trimmed();
        if (!address.isEmpty())
            addresses.insert(service, address);
    }
    return addresses;
}

QMap<int, int> readPaymentCodes(const IniFile& ini)
{
    const QString section = QStringLiteral("NFCePagamentos");
    QMap<int, int> codes;
    for (const QString& key : ini.readSection(section)) {
        bool formIsNumber = false;
        bool codeIsNumber = false;
        const int form = key.trimmed().toInt(&formIsNumber);
        const int code = ini.readString(section, key).trimmed().toInt(&codeIsNumber);
        if (formIsNumber && codeIsNumber)
            codes.insert(form, code);
    }
    return codes;
}

TechnicalResponsibleSettings readTechnicalResponsible(const IniFile& ini)
{
    const QString section = QStringLiteral("ResponsavelTecnico");
    TechnicalResponsibleSettings maker;
    maker.cnpj = ini.readString(section, QStringLiteral("CNPJ")).trimmed();
    maker.contact = ini.readString(section, QStringLiteral("Contato")).trimmed();
    maker.email = ini.readString(section, QStringLiteral("Email")).trimmed();
    maker.phone = ini.readString(section, QStringLiteral("Fone")).trimmed();
    return maker;
}

} // namespace

ProgramSettings ProgramSettings::read(const IniFile& programIni, const QString& defaultState)
{
    ProgramSettings settings;
    settings.certificate = NfceCertificateSettings::read(programIni, defaultState, QStringLiteral("T"));
    settings.nfcePrinter = readNfcePrinter(programIni);
    settings.productDefaults = readProductDefaults(programIni);
    settings.approximateTaxPercent = programIni.readInteger(kProductSection, QStringLiteral("Tributos"), 0) / 100.0;
    settings.saleCfop = programIni.readString(QStringLiteral("NFCe"), QStringLiteral("CFOP"), settings.saleCfop);
    settings.nfceLayoutVersion =
        programIni.readString(QStringLiteral("NFCe"), QStringLiteral("Versao"), settings.nfceLayoutVersion).trimmed();
    const QString synchronous =
        programIni.readString(QStringLiteral("NFCe"), QStringLiteral("Sincrono")).trimmed().toUpper();
    if (synchronous == QLatin1String("S") || synchronous == QLatin1String("N"))
        settings.nfceSynchronous = synchronous == QLatin1String("S");
    const int qrCodeVersion = programIni.readInteger(QStringLiteral("NFCe"), QStringLiteral("VersaoQRCode"), 0);
    settings.nfceQrCodeVersion = qrCodeVersion == 2 || qrCodeVersion == 3 ? qrCodeVersion : 0;
    settings.nfceSchemaPackage = programIni.readString(QStringLiteral("NFCe"), QStringLiteral("Pacote")).trimmed();
    const QString taxReform = QStringLiteral("IBSCBS");
    settings.cbsRatePercent = programIni.readFloat(taxReform, QStringLiteral("AliquotaCBS"), settings.cbsRatePercent);
    settings.ibsStateRatePercent =
        programIni.readFloat(taxReform, QStringLiteral("AliquotaIBSUF"), settings.ibsStateRatePercent);
    settings.ibsMunicipalRatePercent =
        programIni.readFloat(taxReform, QStringLiteral("AliquotaIBSMun"), settings.ibsMunicipalRatePercent);
    settings.nfcePaymentCodes = readPaymentCodes(programIni);
    settings.technicalResponsible = readTechnicalResponsible(programIni);
    settings.fiscalSummary = readFiscalSummary(programIni);
    settings.onlineServicesAddress = programIni.readString(QStringLiteral("Remoto"), QStringLiteral("Api"));
    settings.nfceServiceAddresses = readServiceAddresses(programIni);
    settings.nfceTrustedAuthorities =
        programIni.readString(QStringLiteral("NFCe"), QStringLiteral("AutoridadeCertificadora")).trimmed();
    return settings;
}

} // namespace pdv
