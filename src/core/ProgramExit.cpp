/*
 * Hands out the installed exit object or, without one, a process-wide default that lives until the
 * process ends.
 */
#include "core/ProgramExit.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdlib>

namespace pdv {

namespace {
ProgramExit* g_instance = nullptr;
}

ProgramExit& ProgramExit::instance()
{
    static ProcessExit process;
    return g_instance ? *g_instance : process;
}

void ProgramExit::setInstance(ProgramExit* exit)
{
    g_instance = exit;
}

void ProcessExit::endProgram(int exitCode)
{
    m_requested = true;
    // Leaving the loop returns here, so the caller's remaining code still runs.
    if (QCoreApplication::instance() && QThread::currentThread()->loopLevel() > 0) {
        QCoreApplication::exit(exitCode);
        return;
    }
    std::exit(exitCode);
}

} // namespace pdv
