#include "online/VersionNumber.h"

namespace pdv {

namespace {

bool allDigits(const QString& part)
{
    if (part.isEmpty())
        return false;
    for (const QChar c : part) {
        // Only ASCII digits: QChar::isDigit would also take other scripts'.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString withoutLeadingZeros(const QString& part)
{
    qsizetype first = 0;
    while (first < part.size() - 1 && part.at(first) == QLatin1Char('0'))
        ++first;
    return part.mid(first);
}

// Numbers as texts without leading zeros: the longer is the greater, and
// of equal length the text order is the number order.
int compareNumbers(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return QString::compare(a, b) < 0 ? -1 : (a == b ? 0 : 1);
}

} // namespace

std::optional<VersionNumber> VersionNumber::parse(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    QStringList numbers;
    for (const QString& part : parts) {
        if (!allDigits(part))
            return std::nullopt;
        numbers << withoutLeadingZeros(part);
    }
    return VersionNumber(numbers);
}

int VersionNumber::compare(const VersionNumber& other) const
{
    const qsizetype count = std::max(m_parts.size(), other.m_parts.size());
    const QString zero = QStringLiteral("0");
    for (qsizetype i = 0; i < count; ++i) {
        const int order = compareNumbers(m_parts.value(i, zero), other.m_parts.value(i, zero));
        if (order != 0)
            return order;
    }
    return 0;
}

} // namespace pdv
