#pragma once

#include <QObject>

class QSocketNotifier;

namespace pdv {

// The requests to end the program that come from outside it: a desktop
// logout or shutdown (SIGTERM, SIGHUP) and Ctrl+C in a terminal (SIGINT).
// The embedded database engine installs handlers of its own when it
// attaches, so these are installed after the first attach and replace them
// (when the program blocked the signals at its start, see below, neither
// runs: the signals go to a thread of their own).
//
// The first signal is only noted in the handler and reaches the event loop
// as requested(): the program then closes as its "Sair" does, on the
// user-interface thread. A second signal while that close runs ends the
// process at once, so a close that hangs never holds a shutdown.
//
// One instance per process; on systems without these signals install()
// does nothing.
class TerminationSignals final : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Called first thing in main, before any thread exists: blocks the
    // signals in every thread to come and receives them on one thread of
    // their own, so no handler ever runs: with one (restarting system calls,
    // and even when only the user-interface thread could take the signal)
    // the engine's detach at the close spun without end in the real
    // program. Without this call the signals are taken by a handler, as in
    // tests that link the shell.
    static void blockForTheWholeProgram();

    // Takes SIGTERM, SIGINT and SIGHUP; false when they could not be taken
    // (the reason is logged). Called again after the engine attached anew
    // (a reconnection), it takes them back.
    bool install();

signals:
    // `signal` is the number of the signal received.
    void requested(int signal);

private:
    void readSignal();

    QSocketNotifier* m_notifier = nullptr;
    int m_readEnd = -1;
};

} // namespace pdv
