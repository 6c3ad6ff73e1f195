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
        if (error)
            *error = NfceLayoutSetting::invalidMessage(program.nfceLayoutVersion);
        return std::nullopt;
    }
    const NfceCertificateSettings& certificate = program.certificate;
    NfceNoteSettings settings;
    settings.layout = *layout;
    const bool production = certificate.environment == QLatin1String("P");
    settings.environment = production ? NfeEnvironment::Production : NfeEnvironment::Homologation;
    settings.cscId = production ? installation.csc.productionId : installation.csc.testId;
    settings.csc = production ? installation.csc.production : installation.csc.test;
    settings.qrCodeVersionOverride = program.nfceQrCodeVersion;
    settings.state = certificate.state;
    settings.certificateSerial = certificate.number;
    settings.certificatePassword = installation.certificatePassword;
    settings.certificateFolder = CertificateStoreFolder(programFolder);
    settings.schemasFolder = programFolder + QStringLiteral("Schemas");
    settings.approximateTaxPercent = program.approximateTaxPercent;
    settings.programVersion = programVersion;
    settings.paymentCodes = program.nfcePaymentCodes;
    const TechnicalResponsibleSettings& maker = program.technicalResponsible;
    if (!maker.cnpj.isEmpty())
        settings.technicalResponsible = NfeTechnicalResponsible{maker.cnpj, maker.contact, maker.email, maker.phone};
    return settings;
}

} // namespace pdv
