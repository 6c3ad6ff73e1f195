#pragma once

#include <QString>
#include <QtGlobal>

namespace pdv {

// Small text routines for fixed-width columns of slips, files and codes.
// "Trim" here removes blanks and control characters (anything up to U+0020)
// from both ends, nothing else: a no-break space is text.

// Trim, append spaces and cut to exactly `width` characters
// ("  ABC " to 5 -> "ABC  "). Empty for a width below 1.
QString PadRight(const QString& text, int width);
// Trim and put spaces in front up to `width` characters; a longer text stays
// whole ("1234567" to 3 -> "1234567").
QString PadLeft(const QString& text, int width);
// `width` zeros in front, then the last `width` characters: "42" to 5 ->
// "00042", "1234567" to 5 -> "34567". No trimming. Empty for a width below 1.
QString ZeroPad(const QString& text, int width);
QString ZeroPad(qint64 number, int width);
// The text `count` times; empty for a count below 1.
QString RepeatText(const QString& text, int count);
// À Á Â Ã Ä -> A, Ç -> C, È É Ê Ë -> E, Ì Í Î Ï -> I, Ò Ó Ô Õ Ö -> O,
// Ù Ú Û Ü -> U and the same in lower case; every other character (Å, Ñ,
// Ý, ß...) stays as it is.
QString RemoveAccents(const QString& text);
// Only the characters "0" to "9".
QString DigitsOnly(const QString& text);
// DigitsOnly read as a decimal number; 0 when there is no digit. A double,
// so that a long run of digits does not overflow (exact up to 15 digits).
double DigitsToNumber(const QString& text);
// Every `from` becomes `to`.
QString ReplaceChar(const QString& text, QChar from, QChar to);
// The first occurrence of `from` replaced by `to` (case-sensitive); the text
// unchanged when `from` is empty or absent.
QString ReplaceFirst(const QString& text, const QString& from, const QString& to);

} // namespace pdv
