#pragma once

#include "platform/text/Currency.h"

namespace pdv {

// The amount rounded to cents, halves upward (towards +infinity):
// floor(x * 100 + 0.5) / 100, done on the exact four-place value.
// 1.005 -> 1.01, 0.125 -> 0.13, -0.125 -> -0.12, -1.005 -> -1.00.
// Note the asymmetry for negatives: it is the rule the head office and the
// fiscal totals were built with, so it must not become "away from zero".
Currency CentRound(Currency amount);

} // namespace pdv
