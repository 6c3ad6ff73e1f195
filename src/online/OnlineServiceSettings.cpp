/*
 * Gathers the online service's address and access token from two local sources, the program's ini
 * file and the installation settings, each with its own built-in default. Both are read anew at
 * each call.
 */
#include "online/OnlineServiceSettings.h"

#include "platform/settings/IniFile.h"
#include "platform/settings/InstallationSettingsFile.h"
#include "platform/settings/Paths.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcOnlineSettings, "pdv.online.settings")

namespace pdv {

QString OnlineServiceSettings::defaultBaseUrl()
{
    return QStringLiteral("http://api.tarmelux.com.br");
}

OnlineServiceSettings OnlineServiceSettings::fromWorkstation()
{
    OnlineServiceSettings settings;
    settings.baseUrl = IniFile(Paths::ProgramIniPath())
                           .readString(QStringLiteral("Remoto"), QStringLiteral("Api"), defaultBaseUrl());
    const InstallationSettingsReading installation = InstallationSettingsFile().read();
    // `settings` is dereferenced only after ok(). A failed read is logged and replaces the token
    // alone; the address already taken from the ini file stays.
    if (installation.ok()) {
        settings.accessToken = installation.settings->onlineAccessToken;
    } else {
        // The reason names the file, never a value.
        qCWarning(lcOnlineSettings).noquote() << "installation settings not usable, default access token:"
                                              << installation.error;
        settings.accessToken = InstallationSettings::defaultOnlineAccessToken();
    }
    return settings;
}

} // namespace pdv
