#pragma once

#include <QString>

namespace pdv {

// Check digits of the Brazilian taxpayer numbers (modulo 11; a remainder
// below 2 gives the digit 0, otherwise 11 - remainder). Numbers made of one
// repeated digit ("111.111.111-11") pass, as they pass the arithmetic: the
// registration rules never refused them.

// 11 digits, or exactly "999.999.999-99"; any other form (blanks, missing
// or misplaced punctuation, letters) is false.
bool IsValidCpf(const QString& text);
// 14 digits, or exactly "99.999.999/9999-99"; any other form is false.
bool IsValidCnpj(const QString& text);

} // namespace pdv
