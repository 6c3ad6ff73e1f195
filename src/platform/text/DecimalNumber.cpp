#include "platform/text/DecimalNumber.h"

#include <charconv>
#include <cstdlib>
#include <limits>

namespace pdv {

std::optional<DecimalNumber> DecimalNumber::fromDouble(double value)
{
    if (value != value || value == std::numeric_limits<double>::infinity()
        || value == -std::numeric_limits<double>::infinity())
        return std::nullopt;
    // Fixed notation of the largest double has 309 integer digits; the
    // smallest subnormal needs about 330 places after the point.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.erase(0, 1);
    }
    const auto point = text.find('.');
    std::string integer = point == std::string::npos ? text : text.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
    return fromDigits(negative, std::move(integer), std::move(fraction));
}

DecimalNumber DecimalNumber::fromScaled(qint64 units, int scale)
{
    const bool negative = units < 0;
    // Through unsigned so that the most negative count keeps its magnitude.
    quint64 magnitude = negative ? 0 - static_cast<quint64>(units) : static_cast<quint64>(units);
    std::string digits = std::to_string(magnitude);
    if (scale <= 0)
        return fromDigits(negative, digits + std::string(static_cast<size_t>(-scale), '0'), {});
    if (digits.size() <= static_cast<size_t>(scale))
        digits.insert(0, static_cast<size_t>(scale) - digits.size() + 1, '0');
    const size_t split = digits.size() - static_cast<size_t>(scale);
    return fromDigits(negative, digits.substr(0, split), digits.substr(split));
}

DecimalNumber DecimalNumber::fromDigits(bool negative, std::string integerDigits, std::string fractionDigits)
{
    DecimalNumber number;
    number.m_negative = negative;
    number.m_integer = std::move(integerDigits);
    number.m_fraction = std::move(fractionDigits);
    number.normalise();
    return number;
}

void DecimalNumber::normalise()
{
    const auto firstNonZero = m_integer.find_first_not_of('0');
    m_integer.erase(0, firstNonZero == std::string::npos ? m_integer.size() : firstNonZero);
}

bool DecimalNumber::isZero() const
{
    return m_integer.empty() && m_fraction.find_first_not_of('0') == std::string::npos;
}

DecimalNumber DecimalNumber::rounded(int decimals) const
{
    if (decimals < 0)
        decimals = 0;
    DecimalNumber result = *this;
    const auto places = static_cast<size_t>(decimals);
    if (result.m_fraction.size() <= places) {
        result.m_fraction.append(places - result.m_fraction.size(), '0');
        return result;
    }
    // Half away from zero: the magnitude goes up when the first dropped digit
    // is 5 or more, whatever the sign.
    const bool up = result.m_fraction[places] >= '5';
    result.m_fraction.resize(places);
    if (!up)
        return result;
    std::string digits = result.m_integer + result.m_fraction;
    size_t i = digits.size();
    bool carry = true;
    while (carry && i > 0) {
        --i;
        if (digits[i] == '9') {
            digits[i] = '0';
        } else {
            ++digits[i];
            carry = false;
        }
    }
    if (carry)
        digits.insert(digits.begin(), '1');
    const size_t split = digits.size() - places;
    result.m_integer = digits.substr(0, split);
    result.m_fraction = digits.substr(split);
    result.normalise();
    return result;
}

std::optional<qint64> DecimalNumber::toScaled(int scale) const
{
    const DecimalNumber r = rounded(scale);
    const std::string digits = r.m_integer + r.m_fraction;
    quint64 magnitude = 0;
    for (char c : digits) {
        const quint64 digit = static_cast<quint64>(c - '0');
        if (magnitude > (std::numeric_limits<quint64>::max() - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    const quint64 limit = static_cast<quint64>(std::numeric_limits<qint64>::max());
    if (r.isNegative()) {
        if (magnitude > limit + 1)
            return std::nullopt;
        return static_cast<qint64>(0 - magnitude);
    }
    if (magnitude > limit)
        return std::nullopt;
    return static_cast<qint64>(magnitude);
}

double DecimalNumber::toDouble() const
{
    const std::string text = toPlainText();
    double value = 0;
    // from_chars rounds correctly; a value beyond the double range gives
    // result_out_of_range and leaves `value` alone, so map it to infinity.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        if (m_integer.empty())
            return isNegative() ? -0.0 : 0.0;
        return isNegative() ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    return value;
}

std::string DecimalNumber::toPlainText() const
{
    std::string text;
    if (isNegative())
        text += '-';
    text += m_integer.empty() ? std::string("0") : m_integer;
    if (!m_fraction.empty()) {
        text += '.';
        text += m_fraction;
    }
    return text;
}

} // namespace pdv
