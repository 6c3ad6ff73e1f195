#include "platform/text/TaxpayerNumbers.h"

#include <gtest/gtest.h>

namespace pdv {
namespace {

// "12.ABC.345/01DE-35" is the Receita Federal's own example of an
// alphanumeric CNPJ (Nota Técnica COCAD/SUARA/RFB 49/2024 and its
// "Cálculo do DV do CNPJ alfanumérico"): body 1 2 A B C 3 4 5 0 1 D E
// valued 1 2 17 18 19 3 4 5 0 1 20 21; first digit 459 mod 11 = 8 -> 3,
// second 424 mod 11 = 6 -> 5.
TEST(AlphanumericCnpjTest, CheckDigitsByThePublishedRule)
{
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"12ABC34501DE35", true},
        {"12.ABC.345/01DE-35", true},
        {"12.abc.345/01de-35", true},   // typed in lower case: read as upper case
        {"12ABC34501DE36", false},      // second check digit wrong
        {"12ABC34501DE45", false},      // first check digit wrong
        {"12ABC34501DF35", false},      // one letter changed
        {"12ABC34501DEA5", false},      // check digits are digits only
        {"12ABC34501DE3", false},
        {"12.ABC.345/01DE35", false},   // half-punctuated
        {"12-ABC-345-01DE-35", false},
        {"12ABC34501DÉ35", false},      // an accented letter is not [A-Z]
        {"12ABC345 1DE35", false},
        {"11.222.333/0001-81", true},   // numeric CNPJs keep their digits
        {"11222333000181", true},
        {"11222333000182", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsValidCnpj(QString::fromUtf8(c.text)), c.valid);
    }
}

TEST(AlphanumericCnpjTest, CharactersAndPrintedForm)
{
    const struct {
        const char* typed;
        const char* characters;
        const char* printed;
    } cases[] = {
        {"12.abc.345/01de-35", "12ABC34501DE35", "12.ABC.345/01DE-35"},
        {"12ABC34501DE35", "12ABC34501DE35", "12.ABC.345/01DE-35"},
        {" 11.222.333/0001-81 ", "11222333000181", "11.222.333/0001-81"},
        {"11222333000181", "11222333000181", "11.222.333/0001-81"},
        // Not fourteen characters: printed as typed, nothing dropped.
        {" 12.ABC.345 ", "12ABC345", "12.ABC.345"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(CnpjCharacters(QString::fromUtf8(c.typed)), QString::fromUtf8(c.characters));
        EXPECT_EQ(FormatCnpj(QString::fromUtf8(c.typed)), QString::fromUtf8(c.printed));
    }
}

TEST(AlphanumericCnpjTest, Modulo11ValuesEachCharacterByAsciiMinus48)
{
    const struct {
        const char* text;
        int digit;
    } cases[] = {
        {"12ABC34501DE", 3},
        {"12ABC34501DE3", 5},
        {"112223330001", 8},
        {"0", 0},
        {"A", 0},       // 17 x 2 = 34, remainder 1
        {"B", 8},       // 18 x 2 = 36, remainder 3
        {"Z", 4},       // 42 x 2 = 84, remainder 7
        {"a", -1},
        {"1.2", -1},
        {"", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Modulo11CheckDigit(QString::fromUtf8(c.text)), c.digit);
    }
}

} // namespace
} // namespace pdv
