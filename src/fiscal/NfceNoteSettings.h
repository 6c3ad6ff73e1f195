#pragma once

#include "platform/nfe/NfeIbsCbsRules.h"
#include "platform/nfe/NfeSchemaPackage.h"
#include "platform/nfe/NfeTechnicalResponsible.h"
#include "platform/nfe/NfeWebServiceTypes.h"

#include <QMap>
#include <QString>

#include <optional>

namespace pdv {

struct InstallationSettings;
struct ProgramSettings;

// Everything, beyond the sale, that building a signed note needs: the
// layout, the environment and its consumer security code, the certificate
// and its password, the schema package and the values the mapping takes
// from the workstation.
//
// Holds the certificate password and the CSC: never log or show it whole.
struct NfceNoteSettings {
    NfeLayout layout = NfeLayout::V400;
    NfeEnvironment environment = NfeEnvironment::Homologation;
    QString state;                // "Estado": whose QR code addresses the receipt carries
    QString cscId;                // identifier of the CSC of `environment`
    QString csc;                  // the CSC itself
    int qrCodeVersionOverride = 0;  // "[NFCe] VersaoQRCode"; see NfeQrCodeAddresses::qrCodeVersion
    QString certificateFolder;    // the certificate store (PKCS#12 files)
    QString certificateSerial;    // "Numero" of "Certificado"
    QString certificatePassword;  // installation secret; opens the PKCS#12 file
    QString schemasFolder;        // the layout's official schema package
    // Which package the notes are written for: PL_010 adds IBS/CBS for
    // issuers in the regular regime.
    NfeSchemaPackage schemaPackage = NfeSchemaPackage::PL009;
    IbsCbsRates ibsCbsRates;      // the rates of the year ("IBSCBS")
    double approximateTaxPercent = 0;
    QString programVersion;
    // tPag of payment forms without a standard code, by ID_FORMARECEBIMENTO.
    QMap<int, int> paymentCodes;
    // The program's maker for infRespTec; none when its CNPJ is not set.
    std::optional<NfeTechnicalResponsible> technicalResponsible;

    // The settings of this workstation: layout, environment ("P" is
    // production, anything else homologation), the CSC of that environment,
    // the certificate serial, state, "Tributos", the payment codes and the
    // technical responsible from the program's "sistema.ini"; the password from the installation secrets; the
    // certificate store "Certificados" and the schemas "Schemas" inside
    // `programFolder` (which ends with "/"), the schemas of the package
    // setting (NfeSchemaPackages::folderIn). nullopt, with the user's
    // message in `error`, when the layout setting holds an unknown version
    // or the package setting an unknown package.
    static std::optional<NfceNoteSettings> fromWorkstation(const ProgramSettings& program,
                                                           const InstallationSettings& installation,
                                                           const QString& programFolder,
                                                           const QString& programVersion, QString* error);
};

} // namespace pdv
