#include "platform/settings/IniValue.h"

#include <QLocale>

#include <cmath>

namespace pdv {

std::optional<int> IniValue::toInteger(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<bool> IniValue::toBool(const QString& text)
{
    if (const std::optional<int> number = toInteger(text))
        return *number != 0;
    const QString word = text.trimmed();
    if (word.compare(QLatin1String("S"), Qt::CaseInsensitive) == 0
        || word.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (word.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0
        || word.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

std::optional<double> IniValue::toFloat(const QString& text)
{
    QString number = text.trimmed();
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    // "1.234,5" would otherwise become 1.234: refuse rather than misread.
    if (number.count(QLatin1Char('.')) > 1)
        return std::nullopt;
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString IniValue::fromFloat(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

QString IniValue::fromBool(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace pdv
