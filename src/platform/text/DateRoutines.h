#pragma once

#include <QDate>
#include <QString>

namespace pdv {

int YearOfDate(const QDate& date);

// The date; when the day does not exist in that month it is lowered until it
// does (2023-02-30 -> 2023-02-28, 2024-02-31 -> 2024-02-29). A month outside
// 1-12 or a day below 1 has no such date: a null QDate.
QDate SafeEncodeDate(int year, int month, int day);

// The same day one month later (December -> January of the next year),
// lowered to the last day of a shorter month (31 January -> 28/29 February).
QDate AddOneMonth(const QDate& date);

// The first day of the date's month. With `shiftToWeekday`, a first day that
// falls on a Sunday becomes the 2nd and one on a Saturday the 3rd (the first
// Monday).
QDate FirstDayOfMonth(bool shiftToWeekday, const QDate& date);
// The last day of the date's month. With `shiftToWeekday`, a Sunday goes
// back 2 days and a Saturday 1 day (the last Friday).
QDate LastDayOfMonth(bool shiftToWeekday, const QDate& date);

// "h:mm" (any number of hour digits, two minute digits after the colon) as
// hours * 60 + minutes; blanks around the hours are allowed ("  5:30" ->
// 330). 0 when there is no colon, and also when hours or minutes are not
// digits.
int TimeToMinutes(const QString& text);

// The reverse, in the column form of the time sheets: hours right-aligned in
// three places, ":", minutes in two ("  5:30" is shown as " 05:30", see
// below; 630 minutes -> " 10:30", 6000 -> "100:00"). The minutes come from
// the fraction of minutes / 60 divided by 1.666666 and times 100, cut to a
// whole number: the constant is a little under 5/3 on purpose, so that a
// binary fraction just under a whole minute still shows that minute. When
// the trimmed result has 4 characters (one hour digit), " 0" is put in front
// of it: 330 -> " 05:30". A negative amount is shown as its magnitude with a
// minus before the hours (-90 -> " -1:30").
QString MinutesToTime(double minutes);

} // namespace pdv
