#include "platform/nfe/NfeFieldFormat.h"

#include "platform/text/TaxpayerNumbers.h"

#include "platform/text/CentRound.h"
#include "platform/text/DecimalNumber.h"

namespace pdv::NfeFieldFormat {

namespace {

QString fixed(double value, int decimals)
{
    const auto number = DecimalNumber::fromDouble(value);
    if (!number)
        return QStringLiteral("0");
    return QString::fromStdString(number->rounded(decimals).toPlainText());
}

// Currency units (1/10000) as text with `decimals` places, 4 <= decimals.
QString fromUnits(qint64 units, int decimals)
{
    const bool negative = units < 0;
    const quint64 magnitude = negative ? quint64(-(units + 1)) + 1 : quint64(units);
    QString result = QString::number(magnitude / 10000) + u'.'
        + QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QLatin1Char('0'))
        + QString(decimals - 4, u'0');
    return negative ? u'-' + result : result;
}

} // namespace

QString money(Currency amount)
{
    const qint64 cents = CentRound(amount).units() / 100;
    const bool negative = cents < 0;
    const quint64 magnitude = negative ? quint64(-(cents + 1)) + 1 : quint64(cents);
    const QString result = QString::number(magnitude / 100) + u'.'
        + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    return negative ? u'-' + result : result;
}

QString quantity(double value)
{
    return fixed(value, 4);
}

QString unitValue(Currency amount)
{
    return fromUnits(amount.units(), 10);
}

QString rate(double percent)
{
    QString result = fixed(percent, 4);
    // Keep two decimals at least; the other two only when they count.
    while (result.endsWith(u'0') && result.size() - result.indexOf(u'.') > 3)
        result.chop(1);
    return result;
}

QString weight(double kilograms)
{
    return fixed(kilograms, 3);
}

QString padded(qint64 number, int width)
{
    if (number < 0)
        return QString::number(number);
    return QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0'));
}

QString dateTime(const QDateTime& moment)
{
    const int offset = moment.offsetFromUtc();
    const int magnitude = offset < 0 ? -offset : offset;
    return moment.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"))
        + (offset < 0 ? u'-' : u'+')
        + QStringLiteral("%1:%2")
              .arg(magnitude / 3600, 2, 10, QLatin1Char('0'))
              .arg(magnitude % 3600 / 60, 2, 10, QLatin1Char('0'));
}

QString text(const QString& value, const QString& lineBreak)
{
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\r') {
            result += lineBreak;
            if (i + 1 < value.size() && value[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            result += lineBreak;
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            result += u' ';
        } else {
            result += c;
        }
    }
    return result.trimmed();
}

QString cnpj(const QString& value)
{
    return CnpjCharacters(value);
}

QString digits(const QString& value)
{
    QString result;
    for (const QChar c : value) {
        if (c >= u'0' && c <= u'9')
            result += c;
    }
    return result;
}

} // namespace pdv::NfeFieldFormat
