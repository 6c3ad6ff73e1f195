#include "platform/text/DateRoutines.h"

#include <cmath>

namespace pdv {

int YearOfDate(const QDate& date)
{
    return date.year();
}

QDate SafeEncodeDate(int year, int month, int day)
{
    if (month < 1 || month > 12 || day < 1)
        return QDate();
    const int lastDay = QDate(year, month, 1).daysInMonth();
    return QDate(year, month, day > lastDay ? lastDay : day);
}

QDate AddOneMonth(const QDate& date)
{
    if (!date.isValid())
        return QDate();
    if (date.month() == 12)
        return SafeEncodeDate(date.year() + 1, 1, date.day());
    return SafeEncodeDate(date.year(), date.month() + 1, date.day());
}

QDate FirstDayOfMonth(bool shiftToWeekday, const QDate& date)
{
    if (!date.isValid())
        return QDate();
    const QDate first(date.year(), date.month(), 1);
    if (shiftToWeekday) {
        if (first.dayOfWeek() == Qt::Sunday)
            return first.addDays(1);
        if (first.dayOfWeek() == Qt::Saturday)
            return first.addDays(2);
    }
    return first;
}

QDate LastDayOfMonth(bool shiftToWeekday, const QDate& date)
{
    if (!date.isValid())
        return QDate();
    const QDate last = AddOneMonth(FirstDayOfMonth(false, date)).addDays(-1);
    if (shiftToWeekday) {
        if (last.dayOfWeek() == Qt::Sunday)
            return last.addDays(-2);
        if (last.dayOfWeek() == Qt::Saturday)
            return last.addDays(-1);
    }
    return last;
}

namespace {

bool isDigitText(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

int TimeToMinutes(const QString& text)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return 0;
    const QString hours = text.left(colon).trimmed();
    const QString minutes = text.mid(colon + 1, 2);
    if (!isDigitText(hours) || minutes.size() != 2 || !isDigitText(minutes))
        return 0;
    return hours.toInt() * 60 + minutes.toInt();
}

QString MinutesToTime(double minutes)
{
    const bool negative = minutes < 0;
    const double hoursAndFraction = std::fabs(minutes) / 60.0;
    const double wholeHours = std::trunc(hoursAndFraction);
    const auto minutePart = static_cast<long long>(std::trunc((hoursAndFraction - wholeHours) / 1.666666 * 100));
    const QString hours = (negative ? QStringLiteral("-") : QString()) + QString::number(static_cast<long long>(wholeHours));
    const QString result = hours.rightJustified(3, u' ') + u':' + QString::number(minutePart).rightJustified(2, u'0');
    const QString trimmed = result.trimmed();
    if (trimmed.size() == 4)
        return QStringLiteral(" 0") + trimmed;
    return result;
}

} // namespace pdv
