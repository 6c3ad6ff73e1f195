#include "TerminationSignals.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#endif

Q_LOGGING_CATEGORY(lcSignals, "pdv.ui.signals")

namespace pdv {

#ifdef Q_OS_UNIX
namespace {

// Written by the handler, read by the event loop (the self-pipe): a signal
// handler may only do async-signal-safe work. Atomic: the receiving thread
// reads it while the user-interface thread installs or removes the pipe.
std::atomic<int> g_writeEnd{-1};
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

sigset_t terminationSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int s : kSignals)
        sigaddset(&set, s);
    return set;
}

// The receiving thread of a program that blocked the signals at its start:
// sigwait takes each one as it comes, no thread is interrupted by it. It
// lives as long as the process; a signal that comes when no instance is
// installed ends the process as the default action would.
void receiveBlockedSignals()
{
    const sigset_t set = terminationSet();
    for (;;) {
        int signal = 0;
        if (sigwait(&set, &signal) != 0)
            continue;
        if (g_writeEnd < 0)
            _exit(128 + signal);
        onTerminationSignal(signal);
    }
}

bool g_blockedAtStart = false;

} // namespace
#endif

void TerminationSignals::blockForTheWholeProgram()
{
#ifdef Q_OS_UNIX
    const sigset_t set = terminationSet();
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0)
        return;
    g_blockedAtStart = true;
    // Started now, with the mask in place, before any other thread exists:
    // every later thread (the toolkit's, the engine's) inherits the mask,
    // so this one is the only thread the signals ever reach.
    std::thread(receiveBlockedSignals).detach();
#endif
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {}

TerminationSignals::~TerminationSignals()
{
#ifdef Q_OS_UNIX
    if (m_readEnd < 0)
        return;
    // Without an instance a signal ends the process: the receiving thread
    // does so when there is no pipe, otherwise the default action comes back.
    if (!g_blockedAtStart) {
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        for (int s : kSignals)
            sigaction(s, &action, nullptr);
    }
    const int writeEnd = g_writeEnd;
    g_writeEnd = -1;
    close(m_readEnd);
    close(writeEnd);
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

    // Blocked at the start, the signals only ever reach the receiving
    // thread; the engine's handlers and ours alike never run.
    if (g_blockedAtStart)
        return true;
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
