#pragma once

#include "platform/db/DbError.h"

#include <vector>

namespace pdv::test {

// Keeps every engine error the connection reports.
class RecordingErrorHandler : public DbErrorHandler {
public:
    ErrorOutcome handleDatabaseError(const DbError& error) override
    {
        errors.push_back(error);
        return ErrorOutcome::Continue;
    }
    std::vector<DbError> errors;
};

} // namespace pdv::test
