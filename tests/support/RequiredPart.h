#pragma once

#include <gtest/gtest.h>

#include <QtGlobal>

namespace pdv::test {

// A build machine (CI=true) has every package, server and schema folder the
// suite needs: there a missing one fails the test, so that a green run means
// the whole suite ran. On a developer's machine it skips with the reason.
inline bool onBuildMachine()
{
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

} // namespace pdv::test

// In a test body or SetUp: goes on when `available`, otherwise fails (on a
// build machine) or skips (elsewhere) with `reason`, a streamable text.
#define PDV_REQUIRE_PART(available, reason)                                                                    \
    do {                                                                                                       \
        if (!(available)) {                                                                                    \
            if (::pdv::test::onBuildMachine())                                                                 \
                FAIL() << reason;                                                                              \
            GTEST_SKIP() << reason;                                                                            \
        }                                                                                                      \
    } while (false)
