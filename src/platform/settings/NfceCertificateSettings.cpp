#include "platform/settings/NfceCertificateSettings.h"

#include "platform/settings/IniFile.h"

namespace pdv {

namespace {

const QString kSection = QStringLiteral("Certificado");
const QString kNumber = QStringLiteral("Numero");
const QString kState = QStringLiteral("Estado");
const QString kEnvironment = QStringLiteral("Ambiente");

} // namespace

NfceCertificateSettings NfceCertificateSettings::read(const IniFile& programIni, const QString& defaultState,
                                                      const QString& defaultEnvironment)
{
    NfceCertificateSettings settings;
    settings.number = programIni.readString(kSection, kNumber);
    settings.state = programIni.readString(kSection, kState, defaultState);
    settings.environment = programIni.readString(kSection, kEnvironment, defaultEnvironment);
    return settings;
}

FileStatus NfceCertificateSettings::write(IniFile& programIni) const
{
    return programIni.writeStrings(kSection, {
                                                 {kNumber, number},
                                                 {kState, state},
                                                 {kEnvironment, environment},
                                             });
}

} // namespace pdv
