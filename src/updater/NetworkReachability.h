#pragma once

#include <QList>
#include <QString>

namespace updater {

// The "is there a network at all" test made before the window opens: a
// host can be reached when an interface that could carry the traffic is up
// and running (the loopback interface for a loopback host, any other
// interface otherwise). It does not contact the host; a network that is up
// but cannot reach the service is the download's failure.
class NetworkReachability {
public:
    struct Interface {
        bool up = false;
        bool running = false;
        bool loopback = false;
    };

    static bool canReach(const QString& host, const QList<Interface>& interfaces);

    // The workstation's interfaces now.
    static QList<Interface> current();
};

} // namespace updater
