#pragma once

#include "platform/settings/NfceCertificateSettings.h"

#include <QHash>
#include <QMap>
#include <QString>

#include <optional>

namespace pdv {

class IniFile;

// Section "ImpressoraNFCe": the NFC-e receipt (DANFCe) printer. Margins and
// font sizes default to the receipt layout's own.
struct NfcePrinterSettings {
    QString printing = QStringLiteral("D");  // "Impressao": "P" preview first, else print
    QString name = QStringLiteral("LPT1");   // "Nome"
    double rightMargin = 0.51;               // "MargemDireita"
    double leftMargin = 0.6;                 // "MargemEsquerda"
    double bottomMargin = 0.8;               // "MargemInferior"
    double topMargin = 0.8;                  // "MargemSuperior"
    int addressFontSize = 0;                 // "TamanhoFonteEndereco"
    int otherFieldsFontSize = 7;             // "TamanhoFonte_DemaisCampos"
    QString secondCopy = QStringLiteral("N");  // "SegundaVia": "S" also prints the sale receipt
};

// Section "Produto": values written into products that lack them. Only a
// workstation whose file has the section fills products in.
struct ProductDefaults {
    QString ncm = QStringLiteral("62052000");   // "NCM"
    QString cst = QStringLiteral("000");        // "CST"
    QString csosn = QStringLiteral("102");      // "CSOSN"
    QString unit = QStringLiteral("PÇ");        // "Unidade"
};

// Section "Fiscal": where the monthly fiscal summary goes.
struct FiscalSummarySettings {
    QString copyToFolder;  // "CopiarPara"
    QString name;          // "Nome": addressee
    QString email;         // "Email"
    QString emailCc;       // "EmailCC"
};

// Section "ResponsavelTecnico": the maker of the program as the NFC-e's
// technical responsible group (infRespTec, layout 4.00) names it; several
// states refuse a note without it. Empty CNPJ: the group is left out.
struct TechnicalResponsibleSettings {
    QString cnpj;     // "CNPJ"
    QString contact;  // "Contato"
    QString email;    // "Email"
    QString phone;    // "Fone"
};

// The settings of the program's "sistema.ini" beyond those of the start-up
// reading (see StartupSettings), each with its default.
struct ProgramSettings {
    NfceCertificateSettings certificate;
    NfcePrinterSettings nfcePrinter;
    // Empty when the file has no "Produto" section.
    std::optional<ProductDefaults> productDefaults;
    // "Tributos" of "Produto", stored in hundredths of a percent: 1250 is 12.5.
    double approximateTaxPercent = 0.0;
    QString saleCfop = QStringLiteral("5.102");  // "CFOP" of "NFCe"
    // "Versao" of "NFCe": the national layout the NFC-e is issued in, "3.10"
    // or "4.00". Empty (no key) is the program's default layout, 4.00: the
    // authorities switched 3.10 off, so only a workstation that writes it
    // keeps it.
    QString nfceLayoutVersion;
    // "Sincrono" of "NFCe": "S" asks the authority to process each note at
    // once (indSinc 1), "N" sends it and queries the receipt; missing or
    // anything else, the state's authoriser decides.
    std::optional<bool> nfceSynchronous;
    // "VersaoQRCode" of "NFCe": 2 or 3 makes this workstation write that QR
    // code version in layout 4.00 whatever its state's row of the address
    // table says; missing or anything else (0) follows the table.
    int nfceQrCodeVersion = 0;
    // "Pacote" of "NFCe": the generation of schema package the notes are
    // written for and validated with, "PL_009" or "PL_010". Empty (no key)
    // keeps the notes a workstation always wrote (PL_009); the installation
    // tool writes "PL_010" for a new workstation.
    QString nfceSchemaPackage;
    // Section "IBSCBS": the rates of the year in percent ("AliquotaCBS",
    // "AliquotaIBSUF", "AliquotaIBSMun"). The law sets them for every
    // taxpayer alike and changes them on 1 January, with the same technical
    // notes that change the layout and package kept in this file; missing
    // or unreadable, the values of 2026 (LC 214/2025 arts. 343 and 346).
    double cbsRatePercent = 0.9;
    double ibsStateRatePercent = 0.1;
    double ibsMunicipalRatePercent = 0.0;
    // Section "NFCePagamentos": the NFC-e payment code (tPag) of a payment
    // form whose CD_FORMARECEBIMENTO is not one of the standard's codes, by
    // the form's ID_FORMARECEBIMENTO ("7=17" makes form 7 a PIX payment).
    QMap<int, int> nfcePaymentCodes;
    TechnicalResponsibleSettings technicalResponsible;
    FiscalSummarySettings fiscalSummary;
    // "Api" of "Remoto": base address of the online services; no default.
    QString onlineServicesAddress;
    // Section "EnderecosNFCe": where NFC-e services are reached instead of
    // the built-in table's addresses, one key per service name
    // ("NfeAutorizacao=https://..."): an authority that moved a service, or
    // a homologation authority of the shop's own. Empty values are left out.
    QHash<QString, QString> nfceServiceAddresses;
    // "AutoridadeCertificadora" of "NFCe": a PEM file of the authorities
    // trusted, besides the system's, for those addresses. Empty: none.
    QString nfceTrustedAuthorities;

    // `defaultState` is the state used when "Estado" is missing: "RJ" for the
    // NFC-e window, empty for the configuration window. "Ambiente" defaults
    // to "T".
    static ProgramSettings read(const IniFile& programIni, const QString& defaultState);
};

} // namespace pdv
