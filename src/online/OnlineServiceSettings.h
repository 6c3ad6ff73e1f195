#pragma once

#include "platform/settings/InstallationSettings.h"

#include <QString>

#include <chrono>

namespace pdv {

// What the online services client needs to reach the maker's service.
struct OnlineServiceSettings {
    // "Api" of section "Remoto" in the program folder's "sistema.ini": an
    // "http://" or "https://" address with a host and no path. A trailing
    // "/" is ignored.
    QString baseUrl = defaultBaseUrl();
    // Sent as "AuthToken" on every request; kept with the installation's
    // secrets (owner-only file), never in "sistema.ini", never logged.
    QString accessToken = InstallationSettings::defaultOnlineAccessToken();
    // The longest a request may take, name resolution included. The check
    // runs before the login window, so a dead network costs at most this.
    std::chrono::milliseconds timeout {3000};

    static QString defaultBaseUrl();

    // From the program folder's "sistema.ini" and the installation settings
    // file. An installation settings file that cannot be used gives the
    // default token: the system module refuses that file right after, with
    // its own message.
    static OnlineServiceSettings fromWorkstation();
};

} // namespace pdv
