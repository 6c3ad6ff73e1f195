#pragma once

#include "core/ErrorLog.h"

#include <functional>

namespace pdv {

// What happens to an error that no window handled: a log entry and a plain
// box with the message; the program goes on.
class ApplicationExceptionHandler {
public:
    ApplicationExceptionHandler(const ErrorLog& log, std::function<ErrorLogContext()> context);

    void handle(const QString& message) const;

private:
    const ErrorLog& m_log;
    std::function<ErrorLogContext()> m_context;
};

} // namespace pdv
