#pragma once

#include "platform/text/FormatSettings.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace pdv {

// Dates and date-times as the program shows and reads them: "31/12/2024"
// and "31/12/2024 23:59:58" with the standard settings (the short date
// picture and the separators of FormatSettings).

// Empty text for a null or invalid date.
QString FormatDate(const QDate& date, const FormatSettings& settings = FormatSettings::standard());
// The date, a blank and hh:mm:ss. Empty text for an invalid value.
QString FormatDateTime(const QDateTime& value, const FormatSettings& settings = FormatSettings::standard());

// Day, month and year in the order of the short date picture, separated by
// the date separator; day and month of one or two digits, the year of four
// ("1/2/2024" is 1 February 2024). Blanks around are ignored. A date that
// does not exist (31/04/2024), a two-digit year or any other text:
// nullopt.
std::optional<QDate> ParseDate(const QString& text, const FormatSettings& settings = FormatSettings::standard());
// A date as ParseDate, optionally followed by blanks and a time "h:mm" or
// "h:mm:ss" (hours of one or two digits, 0-23); without a time it is
// midnight. The result is local time.
std::optional<QDateTime> ParseDateTime(const QString& text,
                                       const FormatSettings& settings = FormatSettings::standard());

} // namespace pdv
