/*
 * Decides from the flags of the local interfaces whether a host could be reached. The decision
 * takes the list as an argument, so it can run on a list other than the workstation's own.
 */
#include "updater/NetworkReachability.h"

#include <QHostAddress>
#include <QNetworkInterface>

namespace updater {

namespace {

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

bool NetworkReachability::canReach(const QString& host, const QList<Interface>& interfaces)
{
    const bool loopbackHost = isLoopbackHost(host);
    for (const Interface& i : interfaces) {
        // An empty list gives false.
        if (i.up && i.running && i.loopback == loopbackHost)
            return true;
    }
    return false;
}

QList<NetworkReachability::Interface> NetworkReachability::current()
{
    QList<Interface> interfaces;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        const QNetworkInterface::InterfaceFlags flags = i.flags();
        interfaces.append({flags.testFlag(QNetworkInterface::IsUp), flags.testFlag(QNetworkInterface::IsRunning),
                           flags.testFlag(QNetworkInterface::IsLoopBack)});
    }
    return interfaces;
}

} // namespace updater
