/*
 * Gathers the program's and the installation's settings into the one value that building a note
 * works from. The two settings that can hold an unknown value, the layout version and the schema
 * package, are resolved first, so a refusal returns before anything is filled in. After that the
 * environment is decided once, and that decision also picks the security code; the rest is copied
 * over or derived from the program folder.
 */
#include "fiscal/NfceNoteSettings.h"

#include "fiscal/CertificadoValido.h"
#include "fiscal/NfceLayoutSetting.h"

#include "platform/settings/InstallationSettings.h"
#include "platform/settings/ProgramSettings.h"

namespace pdv {

std::optional<NfceNoteSettings> NfceNoteSettings::fromWorkstation(const ProgramSettings& program,
                                                                  const InstallationSettings& installation,
                                                                  const QString& programFolder,
                                                                  const QString& programVersion, QString* error)
{
    const std::optional<NfeLayout> layout = NfceLayoutSetting::fromVersion(program.nfceLayoutVersion);
    if (!layout) {
        // `error` may be null: the caller then learns only that the settings were refused.
        if (error)
            *error = NfceLayoutSetting::invalidMessage(program.nfceLayoutVersion);
        return std::nullopt;
    }
    // A blank package setting means PL009. A name that is set but unknown empties this value and
    // is refused below, so a typing mistake does not silently fall back to the default.
    std::optional<NfeSchemaPackage> package = NfeSchemaPackage::PL009;
    if (!program.nfceSchemaPackage.isEmpty())
        package = NfeSchemaPackages::fromName(program.nfceSchemaPackage);
    if (!package) {
        if (error)
            *error = QStringLiteral("O pacote de schemas da NFC-e em sistema.ini (seção NFCe, chave Pacote) é "
                                    "\"%1\"; use PL_009 ou PL_010.")
                         .arg(program.nfceSchemaPackage);
        return std::nullopt;
    }
    const NfceCertificateSettings& certificate = program.certificate;
    NfceNoteSettings settings;
    settings.layout = *layout;
    // The comparison is exact: "P" is production, while "p" or a blank setting gives homologation.
    const bool production = certificate.environment == QLatin1String("P");
    settings.environment = production ? NfeEnvironment::Production : NfeEnvironment::Homologation;
    // The identifier and the code belong together, so both hang on the same flag; an id from one
    // environment with the code of the other would not match.
    settings.cscId = production ? installation.csc.productionId : installation.csc.testId;
    settings.csc = production ? installation.csc.production : installation.csc.test;
    settings.qrCodeVersionOverride = program.nfceQrCodeVersion;
    settings.state = certificate.state;
    settings.certificateSerial = certificate.number;
    settings.certificatePassword = installation.certificatePassword;
    settings.certificateFolder = CertificateStoreFolder(programFolder);
    settings.schemaPackage = *package;
    settings.schemasFolder = NfeSchemaPackages::folderIn(programFolder, *package);
    // The rates are given by position: CBS, then state IBS, then municipal IBS.
    settings.ibsCbsRates = IbsCbsRates{program.cbsRatePercent, program.ibsStateRatePercent,
                                       program.ibsMunicipalRatePercent};
    settings.approximateTaxPercent = program.approximateTaxPercent;
    settings.programVersion = programVersion;
    settings.paymentCodes = program.nfcePaymentCodes;
    const TechnicalResponsibleSettings& maker = program.technicalResponsible;
    // The CNPJ alone decides: without it the group stays unset, even if contact, e-mail or phone
    // are filled in.
    if (!maker.cnpj.isEmpty())
        settings.technicalResponsible = NfeTechnicalResponsible{maker.cnpj, maker.contact, maker.email, maker.phone};
    return settings;
}

} // namespace pdv
