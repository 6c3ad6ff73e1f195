#include "data/AmountInWordsText.h"

#include <gtest/gtest.h>

namespace pdv::test {
namespace {

TEST(AmountInWordsTextTest, TheAmountInWordsStandsInBrackets)
{
    struct Case {
        double amount;
        const char* text;
    } cases[] = {
        {100, "(cem Reais )"},
        {21.45, "(vinte e um Reais e quarenta e cinco centavos)"},
        {0.01, "(um centavo)"},
        {1025, "(um mil e vinte e cinco Reais )"},
        {1234567.89, "(1234567,89Reais e oitenta e nove centavos)"},
        {5.305, "(cinco Reais e trinta e um centavos)"}, // two decimals first
        {-12.3, "(doze Reais e trinta centavos negativo)"},
        {-100, "(cem Reais  negativo)"},
        {0, "()"},
        {-0.004, "()"}, // nothing left to be negative
    };
    for (const Case& c : cases)
        EXPECT_EQ(AmountInWordsText(Currency::fromDouble(c.amount)), QString::fromUtf8(c.text)) << c.amount;
}

} // namespace
} // namespace pdv::test
