#pragma once

#include "core/ProgramExit.h"

namespace pdv::test {

// Records "end the program" instead of ending the test; installs itself
// while it lives.
class RecordingProgramExit final : public ProgramExit {
public:
    RecordingProgramExit() { ProgramExit::setInstance(this); }
    ~RecordingProgramExit() override { ProgramExit::setInstance(nullptr); }
    void endProgram(int code) override
    {
        ++requests;
        lastCode = code;
    }
    bool endRequested() const override { return requests > 0; }

    int requests = 0;
    int lastCode = 0;
};

} // namespace pdv::test
