#include "platform/text/Currency.h"

#include "platform/text/DecimalNumber.h"

#include <limits>
#include <ostream>

namespace pdv {

namespace {

constexpr qint64 MaxUnits = std::numeric_limits<qint64>::max();
constexpr qint64 MinUnits = std::numeric_limits<qint64>::min();

// Unsigned 128-bit arithmetic, just enough for exact products and quotients
// of 64-bit counts. Written out rather than using a compiler extension so the
// code builds with every compiler we ship with.
struct U128 {
    quint64 hi = 0;
    quint64 lo = 0;

    static U128 product(quint64 a, quint64 b)
    {
        const quint64 aLo = a & 0xFFFFFFFFu, aHi = a >> 32;
        const quint64 bLo = b & 0xFFFFFFFFu, bHi = b >> 32;
        const quint64 ll = aLo * bLo;
        const quint64 lh = aLo * bHi;
        const quint64 hl = aHi * bLo;
        const quint64 hh = aHi * bHi;
        const quint64 middle = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
        U128 r;
        r.lo = (middle << 32) | (ll & 0xFFFFFFFFu);
        r.hi = hh + (lh >> 32) + (hl >> 32) + (middle >> 32);
        return r;
    }

    // this * factor; false when the product does not fit.
    bool multiplyBy(quint64 factor)
    {
        const U128 low = product(lo, factor);
        const U128 high = product(hi, factor);
        if (high.hi != 0)
            return false;
        const quint64 sum = low.hi + high.lo;
        if (sum < low.hi)
            return false;
        hi = sum;
        lo = low.lo;
        return true;
    }

    bool isZero() const { return hi == 0 && lo == 0; }
    bool operator<(const U128& o) const { return hi != o.hi ? hi < o.hi : lo < o.lo; }
    bool operator>=(const U128& o) const { return !(*this < o); }

    U128 minus(const U128& o) const
    {
        U128 r;
        r.lo = lo - o.lo;
        r.hi = hi - o.hi - (lo < o.lo ? 1 : 0);
        return r;
    }

    void shiftLeftOne()
    {
        hi = (hi << 1) | (lo >> 63);
        lo <<= 1;
    }

    // Quotient rounded half away from zero (operands are magnitudes, so
    // "up"); divisor must not be zero.
    U128 dividedRounded(const U128& divisor) const
    {
        U128 quotient, remainder;
        for (int bit = 127; bit >= 0; --bit) {
            remainder.shiftLeftOne();
            const quint64 word = bit >= 64 ? hi : lo;
            remainder.lo |= (word >> (bit % 64)) & 1u;
            quotient.shiftLeftOne();
            if (remainder >= divisor) {
                remainder = remainder.minus(divisor);
                quotient.lo |= 1u;
            }
        }
        // remainder >= divisor / 2, written without overflowing.
        if (remainder >= divisor.minus(remainder)) {
            ++quotient.lo;
            if (quotient.lo == 0)
                ++quotient.hi;
        }
        return quotient;
    }
};

bool multiplyByPowerOfTen(U128& value, int exponent)
{
    for (int i = 0; i < exponent; ++i) {
        if (!value.multiplyBy(10))
            return false;
    }
    return true;
}

quint64 magnitudeOf(qint64 units)
{
    return units < 0 ? 0 - static_cast<quint64>(units) : static_cast<quint64>(units);
}

Currency saturated(bool negative)
{
    return Currency::fromUnits(negative ? MinUnits : MaxUnits);
}

Currency fromMagnitude(const U128& magnitude, bool negative)
{
    const quint64 limit = static_cast<quint64>(MaxUnits) + (negative ? 1u : 0u);
    if (magnitude.hi != 0 || magnitude.lo > limit)
        return saturated(negative);
    return Currency::fromUnits(negative ? static_cast<qint64>(0 - magnitude.lo) : static_cast<qint64>(magnitude.lo));
}

// A double as significand * 10^exponent, taken from its shortest decimal
// text; the significand has at most 17 digits, so it fits 64 bits.
struct DecimalFactor {
    quint64 significand = 0;
    int exponent = 0;
    bool negative = false;
    bool valid = false;
};

DecimalFactor decimalFactorOf(double value)
{
    DecimalFactor factor;
    const auto decimal = DecimalNumber::fromDouble(value);
    if (!decimal)
        return factor;
    std::string digits = decimal->integerDigits() + decimal->fractionDigits();
    int exponent = -static_cast<int>(decimal->fractionDigits().size());
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    const auto first = digits.find_first_not_of('0');
    digits.erase(0, first == std::string::npos ? digits.size() : first);
    factor.valid = true;
    factor.negative = decimal->isNegative();
    factor.exponent = digits.empty() ? 0 : exponent;
    for (char c : digits)
        factor.significand = factor.significand * 10 + static_cast<quint64>(c - '0');
    return factor;
}

} // namespace

Currency Currency::fromDouble(double value)
{
    if (value != value)
        return Currency();
    const auto decimal = DecimalNumber::fromDouble(value);
    if (!decimal)
        return saturated(value < 0);
    const auto units = decimal->toScaled(4);
    if (!units)
        return saturated(decimal->isNegative());
    return Currency(*units);
}

double Currency::toDouble() const
{
    // Both operands are exact in binary (|units| < 2^53 for any amount a
    // shop handles), so the one division rounds to the nearest double.
    return static_cast<double>(m_units) / static_cast<double>(UnitsPerWhole);
}

QString Currency::toPlainString() const
{
    return QString::fromStdString(DecimalNumber::fromScaled(m_units, 4).toPlainText());
}

Currency operator*(Currency a, Currency b)
{
    const bool negative = (a.m_units < 0) != (b.m_units < 0);
    const U128 product = U128::product(magnitudeOf(a.m_units), magnitudeOf(b.m_units));
    return fromMagnitude(product.dividedRounded(U128{0, Currency::UnitsPerWhole}), negative);
}

Currency operator*(Currency amount, double quantity)
{
    if (quantity != quantity)
        return Currency();
    const DecimalFactor factor = decimalFactorOf(quantity);
    const bool negative = (amount.m_units < 0) != (quantity < 0);
    if (!factor.valid) // an infinite quantity
        return amount.isZero() ? Currency() : saturated(negative);
    if (amount.isZero() || factor.significand == 0)
        return Currency();
    U128 numerator = U128::product(magnitudeOf(amount.m_units), factor.significand);
    if (factor.exponent >= 0) {
        if (!multiplyByPowerOfTen(numerator, factor.exponent))
            return saturated(negative);
        return fromMagnitude(numerator, negative);
    }
    U128 divisor{0, 1};
    if (!multiplyByPowerOfTen(divisor, -factor.exponent))
        return Currency(); // a factor so small that the product rounds to zero
    return fromMagnitude(numerator.dividedRounded(divisor), negative);
}

Currency operator/(Currency amount, double divisor)
{
    if (divisor == 0 || divisor != divisor || amount.isZero())
        return Currency();
    const DecimalFactor factor = decimalFactorOf(divisor);
    if (!factor.valid) // an infinite divisor
        return Currency();
    const bool negative = (amount.m_units < 0) != (divisor < 0);
    U128 numerator{0, magnitudeOf(amount.m_units)};
    U128 denominator{0, factor.significand};
    if (factor.exponent <= 0) {
        if (!multiplyByPowerOfTen(numerator, -factor.exponent))
            return saturated(negative);
    } else if (!multiplyByPowerOfTen(denominator, factor.exponent)) {
        return Currency();
    }
    return fromMagnitude(numerator.dividedRounded(denominator), negative);
}

double operator/(Currency a, Currency b)
{
    if (b.isZero())
        return 0;
    return static_cast<double>(a.m_units) / static_cast<double>(b.m_units);
}

std::ostream& operator<<(std::ostream& out, const Currency& value)
{
    return out << value.toPlainString().toStdString();
}

} // namespace pdv
