#include "platform/text/DateText.h"

#include <QRegularExpression>

namespace pdv {

namespace {

// The short date picture in QDate::toString terms. In the program's
// pictures "m" is the month (there are no minutes in a date) and "/" is
// whatever the date separator is; other characters are literal.
QString qtDatePattern(const FormatSettings& settings)
{
    QString pattern;
    for (QChar c : settings.shortDateFormat) {
        const QChar lower = c.toLower();
        if (lower == u'd' || lower == u'y')
            pattern += lower;
        else if (lower == u'm')
            pattern += u'M';
        else if (c == u'/')
            pattern += u'\'' + QString(settings.dateSeparator) + u'\'';
        else if (c == u'\'')
            pattern += QStringLiteral("''");
        else
            pattern += u'\'' + QString(c) + u'\'';
    }
    return pattern;
}

// Order of day, month and year in the short date picture, as "dmy", "mdy"...
QString fieldOrder(const FormatSettings& settings)
{
    QString order;
    for (QChar c : settings.shortDateFormat.toLower()) {
        if ((c == u'd' || c == u'm' || c == u'y') && !order.contains(c))
            order += c;
    }
    return order.size() == 3 ? order : QStringLiteral("dmy");
}

std::optional<QDate> parseDateParts(const QString& day, const QString& month, const QString& year)
{
    const QDate date(year.toInt(), month.toInt(), day.toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QDate> parseDateFields(const QRegularExpressionMatch& match, const FormatSettings& settings)
{
    const QString order = fieldOrder(settings);
    QString day, month, year;
    for (int i = 0; i < 3; ++i) {
        const QString field = match.captured(i + 1);
        switch (order[i].unicode()) {
        case 'd': day = field; break;
        case 'm': month = field; break;
        default: year = field; break;
        }
    }
    if (year.size() != 4 || day.size() > 2 || month.size() > 2)
        return std::nullopt;
    return parseDateParts(day, month, year);
}

QString datePattern(const FormatSettings& settings)
{
    const QString separator = QRegularExpression::escape(QString(settings.dateSeparator));
    return QStringLiteral("(\\d{1,4})%1(\\d{1,4})%1(\\d{1,4})").arg(separator);
}

} // namespace

QString FormatDate(const QDate& date, const FormatSettings& settings)
{
    if (!date.isValid())
        return QString();
    return date.toString(qtDatePattern(settings));
}

QString FormatDateTime(const QDateTime& value, const FormatSettings& settings)
{
    if (!value.isValid())
        return QString();
    const QString separator(settings.timeSeparator);
    const QTime time = value.time();
    return FormatDate(value.date(), settings) + u' '
        + QStringLiteral("%1%2%3%2%4")
              .arg(time.hour(), 2, 10, QLatin1Char('0'))
              .arg(separator)
              .arg(time.minute(), 2, 10, QLatin1Char('0'))
              .arg(time.second(), 2, 10, QLatin1Char('0'));
}

std::optional<QDate> ParseDate(const QString& text, const FormatSettings& settings)
{
    const QRegularExpression expression(QRegularExpression::anchoredPattern(datePattern(settings)));
    const auto match = expression.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    return parseDateFields(match, settings);
}

std::optional<QDateTime> ParseDateTime(const QString& text, const FormatSettings& settings)
{
    const QString timeSeparator = QRegularExpression::escape(QString(settings.timeSeparator));
    const QRegularExpression expression(QRegularExpression::anchoredPattern(
        datePattern(settings)
        + QStringLiteral("(?:\\s+(\\d{1,2})%1(\\d{2})(?:%1(\\d{2}))?)?").arg(timeSeparator)));
    const auto match = expression.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const auto date = parseDateFields(match, settings);
    if (!date)
        return std::nullopt;
    QTime time(0, 0);
    if (match.hasCaptured(4)) {
        time = QTime(match.captured(4).toInt(), match.captured(5).toInt(),
                     match.hasCaptured(6) ? match.captured(6).toInt() : 0);
        if (!time.isValid())
            return std::nullopt;
    }
    return QDateTime(*date, time);
}

} // namespace pdv
