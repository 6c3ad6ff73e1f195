#include "platform/text/TaxpayerNumbers.h"

#include <gtest/gtest.h>

namespace pdv {
namespace {

TEST(TaxpayerNumbersTest, CpfBareOrPunctuated)
{
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"52998224725", true},
        {"529.982.247-25", true},
        {"12345600209", true},          // first check digit from a remainder of 1: 0
        {"123.456.001-10", true},       // second check digit from a remainder of 1: 0
        {"111.111.111-11", true},       // repeated digits pass the arithmetic
        {"52998224724", false},         // wrong second digit
        {"52998224735", false},         // wrong first digit
        {"529.982.247 25", false},      // a blank in place of the hyphen
        {"529 982 247 25", false},
        {"529.982.24725", false},
        {"529982247-25", false},
        {"5299.82.247-25", false},      // punctuation in the wrong places
        {"5299822472", false},          // ten digits
        {"529982247250", false},        // twelve digits
        {"5299822472A", false},
        {" 52998224725", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsValidCpf(QString::fromUtf8(c.text)), c.valid);
    }
}

TEST(TaxpayerNumbersTest, CnpjBareOrPunctuated)
{
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"11222333000181", true},
        {"11.222.333/0001-81", true},
        {"11222333000009", true},       // first check digit from a remainder of 1: 0
        {"11.222.333/0019-00", true},   // second check digit from a remainder of 0
        {"11222333000182", false},
        {"11222333000171", false},
        {"11.222.333/000181", false},
        {"11.222.333-0001/81", false},
        {"11 222 333 0001 81", false},
        {"1122233300018", false},
        {"112223330001810", false},
        {"52998224725", false},         // a CPF is not a CNPJ
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsValidCnpj(QString::fromUtf8(c.text)), c.valid);
    }
}

} // namespace
} // namespace pdv
