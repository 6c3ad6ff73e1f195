#include "MailAccount.h"

#include <QStringList>

namespace pdv {

MailAccount::Security MailAccount::effectiveSecurity() const
{
    if (security != Security::Auto)
        return security;
    if (port == 465)
        return Security::ImplicitTls;
    // Port 25 (and any other) carries the login too: without TLS the
    // password would cross the network readable, so only this machine's
    // own relay may do without it.
    if (port != 587 && isLoopbackHost(host))
        return Security::StartTlsIfOffered;
    return Security::StartTls;
}

bool MailAccount::isLoopbackHost(const QString& host)
{
    const QString name = host.trimmed().toLower();
    if (name == QLatin1String("localhost") || name == QLatin1String("::1") || name == QLatin1String("[::1]"))
        return true;
    // 127.0.0.0/8, written as a dotted quad.
    const QStringList parts = name.split(QLatin1Char('.'));
    if (parts.size() != 4 || parts.first() != QLatin1String("127"))
        return false;
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!ok || value < 0 || value > 255)
            return false;
    }
    return true;
}

int MailAccount::portFrom(const QString& text, int fallback)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    return ok && port > 0 && port <= 65535 ? port : fallback;
}

} // namespace pdv
