#pragma once

#include <QString>
#include <QtGlobal>
#include <compare>
#include <iosfwd>

namespace pdv {

// A money amount as a signed count of 1/10000 units: four decimal places,
// exact sums. Money columns of the database are doubles; they become
// Currency on reading (fromDouble) and go back with toDouble, so that sums
// accumulate without binary drift. There is deliberately no implicit
// conversion from double: every entry point says how the value was made.
//
// Range: about +/-922 337 203 685 477,5807. Addition and subtraction are
// plain integer arithmetic and must stay inside it (no shop gets near);
// products and quotients that leave it saturate at the nearest end.
class Currency {
public:
    static constexpr qint64 UnitsPerWhole = 10000;

    constexpr Currency() = default;

    // Rounded to the nearest 1/10000, halves away from zero, from the
    // shortest decimal text of the double (1.005 is taken as 1.0050, not as
    // the binary 1.00499999...). NaN gives zero; infinities and values
    // beyond the range saturate.
    static Currency fromDouble(double value);
    static constexpr Currency fromUnits(qint64 units) { return Currency(units); }
    static constexpr Currency fromCents(qint64 cents) { return Currency(cents * 100); }

    constexpr qint64 units() const { return m_units; }
    // The nearest double to the exact decimal value.
    double toDouble() const;
    // Plain text for logs and test output: "-1234.5600" (point, four places,
    // no grouping). Texts for people come from FormatFloat.
    QString toPlainString() const;

    constexpr bool isZero() const { return m_units == 0; }

    constexpr Currency operator-() const { return Currency(-m_units); }
    constexpr Currency& operator+=(Currency other) { m_units += other.m_units; return *this; }
    constexpr Currency& operator-=(Currency other) { m_units -= other.m_units; return *this; }
    friend constexpr Currency operator+(Currency a, Currency b) { return a += b; }
    friend constexpr Currency operator-(Currency a, Currency b) { return a -= b; }

    // The exact product rounded to four places, halves away from zero.
    friend Currency operator*(Currency a, Currency b);
    // Amount times a quantity or rate: the quantity is taken at its shortest
    // decimal text (0.1 is one tenth) and the exact product is rounded to
    // four places, halves away from zero.
    friend Currency operator*(Currency amount, double quantity);
    friend Currency operator*(double quantity, Currency amount) { return amount * quantity; }
    // Amount shared by a count or quantity (instalments, unit price of a
    // total), rounded to four places, halves away from zero. Dividing by zero
    // gives zero: callers test the divisor first, as the rules that divide
    // all say what happens when it is zero.
    friend Currency operator/(Currency amount, double divisor);
    // The ratio of two amounts (a share, a percentage base); 0 when `b` is
    // zero, for the same reason.
    friend double operator/(Currency a, Currency b);

    friend constexpr bool operator==(Currency, Currency) = default;
    friend constexpr auto operator<=>(Currency, Currency) = default;

private:
    constexpr explicit Currency(qint64 units) : m_units(units) {}

    qint64 m_units = 0;
};

// For GoogleTest and debugging output: writes toPlainString().
std::ostream& operator<<(std::ostream& out, const Currency& value);

} // namespace pdv
