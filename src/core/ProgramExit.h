#pragma once

namespace pdv {

// "End the program": the one way any part of the program stops the run
// after a fatal condition. Tests install a double that records the request
// instead of ending the test process.
class ProgramExit {
public:
    virtual ~ProgramExit() = default;
    virtual void endProgram(int exitCode) = 0;
    virtual bool endRequested() const = 0;

    static ProgramExit& instance();
    // Not owned; null restores the process's own.
    static void setInstance(ProgramExit* exit);
};

// Leaves the event loop when one runs, otherwise ends the process at once
// (start-up failures happen before the loop starts).
class ProcessExit final : public ProgramExit {
public:
    void endProgram(int exitCode) override;
    bool endRequested() const override { return m_requested; }

private:
    bool m_requested = false;
};

} // namespace pdv
