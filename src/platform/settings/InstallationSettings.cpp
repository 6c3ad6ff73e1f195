#include "platform/settings/InstallationSettings.h"

#include <QDebug>

namespace pdv {

namespace {

QString masked(bool set)
{
    return set ? QStringLiteral("<set>") : QStringLiteral("<empty>");
}

} // namespace

QString InstallationSettings::defaultOnlineAccessToken()
{
    return QStringLiteral("a3c9e07b5d41f826c0e9b7d3a5f14c28");
}

bool InstallationSettings::isValidTechnicianCode(const QString& code)
{
    if (code.size() != 8)
        return false;
    for (const QChar c : code) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString InstallationSettings::toString() const
{
    return QStringLiteral("InstallationSettings(databasePassword=%1, administratorPassword=%2, "
                          "technicianCode=%3, certificatePassword=%4, onlineAccessToken=%5, scrambler=%6, csc=%7)")
        .arg(masked(!databasePassword.isEmpty()), masked(!administratorPassword.isEmpty()),
             masked(!technicianCode.isEmpty()), masked(!certificatePassword.isEmpty()),
             onlineAccessToken == defaultOnlineAccessToken() ? QStringLiteral("<default>")
                                                             : masked(!onlineAccessToken.isEmpty()),
             scrambler == ScramblerParameters::defaults() ? QStringLiteral("<default>") : QStringLiteral("<custom>"),
             masked(!csc.isEmpty()));
}

QDebug operator<<(QDebug debug, const InstallationSettings& settings)
{
    QDebugStateSaver saver(debug);
    debug.noquote() << settings.toString();
    return debug;
}

} // namespace pdv
