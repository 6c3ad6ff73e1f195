#include "TerminationSignals.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcSignals, "pdv.ui.signals")

namespace pdv {

#ifdef Q_OS_UNIX
namespace {

// Written by the handler, read by the event loop (the self-pipe): a signal
// handler may only do async-signal-safe work.
int g_writeEnd = -1;
volatile sig_atomic_t g_received = 0;

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void onTerminationSignal(int signal)
{
    if (g_received != 0)
        _exit(128 + signal);
    g_received = signal;
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = write(g_writeEnd, &byte, 1);
    errno = saved;
}

} // namespace
#endif

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {}

TerminationSignals::~TerminationSignals()
{
#ifdef Q_OS_UNIX
    if (m_readEnd < 0)
        return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int s : kSignals)
        sigaction(s, &action, nullptr);
    close(m_readEnd);
    close(g_writeEnd);
    g_writeEnd = -1;
#endif
}

bool TerminationSignals::install()
{
#ifdef Q_OS_UNIX
    if (m_readEnd < 0) {
        int ends[2];
        if (pipe(ends) != 0) {
            qCWarning(lcSignals) << "no pipe for the termination signals:" << std::strerror(errno);
            return false;
        }
        for (int fd : ends) {
            fcntl(fd, F_SETFD, FD_CLOEXEC);
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        }
        m_readEnd = ends[0];
        g_writeEnd = ends[1];
        g_received = 0;
        m_notifier = new QSocketNotifier(m_readEnd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
    }

    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : kSignals) {
        if (sigaction(s, &action, nullptr) != 0) {
            qCWarning(lcSignals) << "signal" << s << "not taken:" << std::strerror(errno);
            return false;
        }
    }
#endif
    return true;
}

void TerminationSignals::readSignal()
{
#ifdef Q_OS_UNIX
    unsigned char byte = 0;
    if (read(m_readEnd, &byte, 1) != 1)
        return;
    qCInfo(lcSignals) << "signal" << byte << "received: closing the program";
    emit requested(byte);
#endif
}

} // namespace pdv
