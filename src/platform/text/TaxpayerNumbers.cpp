#include "platform/text/TaxpayerNumbers.h"

#include <optional>
#include <vector>

namespace pdv {

namespace {

// The digits of `text` when it is either `digitCount` bare digits or the
// punctuated form `mask` ("9" for a digit, anything else literal).
std::optional<std::vector<int>> digitsInForm(const QString& text, int digitCount, const QString& mask)
{
    const bool bare = text.size() == digitCount;
    if (!bare && text.size() != mask.size())
        return std::nullopt;
    std::vector<int> digits;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool digitPlace = bare || mask[i] == u'9';
        if (digitPlace) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
            digits.push_back(c.unicode() - u'0');
        } else if (c != mask[i]) {
            return std::nullopt;
        }
    }
    return digits;
}

int checkDigit(const std::vector<int>& digits, const std::vector<int>& weights)
{
    int sum = 0;
    for (size_t i = 0; i < weights.size(); ++i)
        sum += digits[i] * weights[i];
    const int remainder = sum % 11;
    return remainder < 2 ? 0 : 11 - remainder;
}

} // namespace

bool IsValidCpf(const QString& text)
{
    const auto digits = digitsInForm(text, 11, QStringLiteral("999.999.999-99"));
    if (!digits)
        return false;
    const auto& d = *digits;
    return checkDigit(d, {10, 9, 8, 7, 6, 5, 4, 3, 2}) == d[9]
        && checkDigit(d, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2}) == d[10];
}

bool IsValidCnpj(const QString& text)
{
    const auto digits = digitsInForm(text, 14, QStringLiteral("99.999.999/9999-99"));
    if (!digits)
        return false;
    const auto& d = *digits;
    return checkDigit(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}) == d[12]
        && checkDigit(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}) == d[13];
}

} // namespace pdv
