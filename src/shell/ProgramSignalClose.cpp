#include "shell/ProgramSignalClose.h"

#include "core/ProgramExit.h"

#include <QApplication>
#include <QWidget>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSignalClose, "pdv.shell.signals")

namespace pdv {

ProgramSignalClose::ProgramSignalClose()
{
    QObject::connect(&m_signals, &TerminationSignals::requested, &m_signals, &ProgramSignalClose::CloseProgram);
}

bool ProgramSignalClose::install()
{
    return m_signals.install();
}

void ProgramSignalClose::CloseProgram(int signal)
{
    qCInfo(lcSignalClose) << "closing on signal" << signal;
    // Modal windows first, innermost first, each by its own close: the sale
    // screen's close is what keeps the sale waiting.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (!modal->close())
            break;
    }
    QApplication::closeAllWindows();
    // Ends every event loop still running (a modal window that refused to
    // close included); the program's objects then go in order.
    ProgramExit::instance().endProgram(0);
}

} // namespace pdv
