#pragma once

#include <QtGlobal>
#include <optional>
#include <string>

namespace pdv {

// An exact decimal number kept as digit text: sign, integer digits and
// fraction digits. It is the common ground of Currency, the number pictures
// and the number parser: a double enters through its shortest round-trip
// text, so 1.005 is 1.005 here and not 1.00499999999999989..., and every
// rounding after that is done on decimal digits, never on binary fractions.
class DecimalNumber {
public:
    DecimalNumber() = default;

    // The shortest decimal text that reads back as `value`. NaN and the
    // infinities have no decimal form: nullopt.
    static std::optional<DecimalNumber> fromDouble(double value);
    // `units` counted in 1/10^scale (scale 4 for Currency units).
    static DecimalNumber fromScaled(qint64 units, int scale);
    // From parts already checked by the caller: both strings hold only the
    // characters 0-9 (either may be empty).
    static DecimalNumber fromDigits(bool negative, std::string integerDigits, std::string fractionDigits);

    bool isNegative() const { return m_negative && !isZero(); }
    bool isZero() const;
    // Integer digits without leading zeros: empty for a value below 1.
    const std::string& integerDigits() const { return m_integer; }
    const std::string& fractionDigits() const { return m_fraction; }

    // Rounded to `decimals` places, halves away from zero; the fraction then
    // has exactly `decimals` digits (zeros appended when it was shorter).
    DecimalNumber rounded(int decimals) const;

    // The value in 1/10^scale units after rounding to `scale` places; nullopt
    // when it does not fit a signed 64-bit count.
    std::optional<qint64> toScaled(int scale) const;
    // The nearest double.
    double toDouble() const;

    // Plain text with "." as decimal point and "-" for negatives, no
    // grouping: "-1234.5", "0.25", "12".
    std::string toPlainText() const;

private:
    void normalise();

    bool m_negative = false;
    std::string m_integer;
    std::string m_fraction;
};

} // namespace pdv
