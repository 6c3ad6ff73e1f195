#include "platform/text/NumberParsing.h"

#include "platform/text/DecimalNumber.h"

#include <QStringList>

namespace pdv {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool allDigits(QStringView text)
{
    for (QChar c : text) {
        if (!isAsciiDigit(c))
            return false;
    }
    return true;
}

// The integer part with its thousands separators removed, or nullopt when
// the grouping is not in whole groups of three.
std::optional<QString> ungroupedInteger(const QString& integer, QChar thousandSeparator)
{
    if (!integer.contains(thousandSeparator))
        return allDigits(integer) ? std::optional<QString>(integer) : std::nullopt;
    const QStringList groups = integer.split(thousandSeparator);
    if (groups.first().isEmpty() || groups.first().size() > 3 || !allDigits(groups.first()))
        return std::nullopt;
    for (qsizetype i = 1; i < groups.size(); ++i) {
        if (groups[i].size() != 3 || !allDigits(groups[i]))
            return std::nullopt;
    }
    return groups.join(QString());
}

std::optional<DecimalNumber> parseDecimal(const QString& input, const FormatSettings& settings)
{
    QString text = input.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text.remove(0, 1);
    }
    if (settings.decimalSeparator != u'.' && !text.contains(settings.decimalSeparator) && text.count(u'.') == 1)
        text.replace(u'.', settings.decimalSeparator);

    if (text.count(settings.decimalSeparator) > 1)
        return std::nullopt;
    const qsizetype point = text.indexOf(settings.decimalSeparator);
    const QString integer = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point + 1);
    if (integer.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    if (!allDigits(fraction))
        return std::nullopt;
    const auto digits = ungroupedInteger(integer, settings.thousandSeparator);
    if (!digits)
        return std::nullopt;
    return DecimalNumber::fromDigits(negative, digits->toStdString(), fraction.toStdString());
}

} // namespace

std::optional<double> ParseDouble(const QString& text, const FormatSettings& settings)
{
    const auto decimal = parseDecimal(text, settings);
    if (!decimal)
        return std::nullopt;
    const double value = decimal->toDouble();
    if (value - value != 0) // beyond the double range
        return std::nullopt;
    return value;
}

std::optional<Currency> ParseCurrency(const QString& text, const FormatSettings& settings)
{
    const auto decimal = parseDecimal(text, settings);
    if (!decimal)
        return std::nullopt;
    const auto units = decimal->toScaled(4);
    if (!units)
        return std::nullopt;
    return Currency::fromUnits(*units);
}

} // namespace pdv
