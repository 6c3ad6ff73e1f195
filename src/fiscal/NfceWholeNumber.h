#pragma once

#include <QString>

#include <optional>

namespace pdv {

// A stored text the note needs as a whole number (CEP, country code,
// document number): the text without blanks around it, read in base 10.
// nullopt for an empty text or one that is not a number, which ends the
// mapping with a message rather than writing a zero the authority would
// take for a real code.
inline std::optional<int> NfceWholeNumber(const QString& text)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

} // namespace pdv
