#pragma once

#include "platform/ui/TerminationSignals.h"

namespace pdv {

// A desktop logout or shutdown (SIGTERM, SIGHUP) or Ctrl+C (SIGINT) closes
// the point of sale as its "Sair" does: every window closes the way its
// own close does (an open sale screen keeps its sale waiting with the items
// posted, an empty one is dropped), the event loop ends, and the program's
// objects go in order, so the database is detached with nothing
// half-written. A second signal during that close ends the process at once.
//
// Installed once the database is attached (the embedded engine takes these
// signals for itself when it attaches), and again after a reconnection.
class ProgramSignalClose {
public:
    ProgramSignalClose();

    bool install();

    // What the first signal does, on the user-interface thread.
    static void CloseProgram(int signal);

private:
    TerminationSignals m_signals;
};

} // namespace pdv
