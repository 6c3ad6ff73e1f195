#pragma once

#include "core/ProgramExit.h"

namespace pdv {

// "End the program" for the installation tool: the request is recorded and
// the step that asked for it reports failure up to main, which exits with a
// non-zero code, instead of the process ending in the middle of a step.
class RecordedProgramExit final : public ProgramExit {
public:
    void endProgram(int) override { m_requested = true; }
    bool endRequested() const override { return m_requested; }

private:
    bool m_requested = false;
};

} // namespace pdv
