#include "platform/text/Extenso.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace pdv {
namespace {

TEST(ExtensoTest, AmountsInWords)
{
    // Results that end with the currency name keep its trailing blank.
    const struct {
        const char* numero;
        const char* extenso;
    } cases[] = {
        {"0,00", ""},
        {"1,00", "um Real "},
        {"2", "dois Reais "},
        {"0,01", "um centavo"},
        {"0,50", "cinqüenta centavos"},
        {"1,01", "um Real e um centavo"},
        {"21,45", "vinte e um Reais e quarenta e cinco centavos"},
        {"100,00", "cem Reais "},
        {"101,00", "cento e um Reais "},
        {"250,00", "duzentos e cinqüenta Reais "},
        {"1000,00", "um mil Reais "},
        {"1025,00", "um mil e vinte e cinco Reais "},
        {"1100,00", "um mil cem Reais "},
        {"12345,00", "doze mil trezentos e quarenta e cinco Reais "},
        {"5,3", "cinco Reais e trinta centavos"},
        {"7,999", "sete Reais e noventa e nove centavos"},
        {"1234567,89", "1234567,89Reais e oitenta e nove centavos"},
        // More of the same rules.
        {"123,45", "cento e vinte e três Reais e quarenta e cinco centavos"},
        {"0", ""},
        {"0,10", "dez centavos"},
        {"0,15", "quinze centavos"},
        {"0,07", "sete centavos"},
        {"10,00", "dez Reais "},
        {"11,00", "onze Reais "},
        {"19,19", "dezenove Reais e dezenove centavos"},
        {"110,00", "cento e dez Reais "},
        {"999999,99", "novecentos e noventa e nove mil novecentos e noventa e nove Reais e noventa e nove centavos"},
        {"2000,01", "dois mil Reais e um centavo"},
        {"100000,00", "cem mil Reais "},
        {"1000000,00", "1000000,00Reais "},
        {"5,", "cinco Reais "},
    };
    TExtenso extenso;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.numero);
        ASSERT_TRUE(extenso.setNumero(QString::fromUtf8(c.numero)));
        EXPECT_EQ(extenso.extenso(), QString::fromUtf8(c.extenso));
    }
}

TEST(ExtensoTest, StartsAtZeroWithTheRealAndItsCentavos)
{
    const TExtenso extenso;
    EXPECT_EQ(extenso.numero(), QStringLiteral("0,00"));
    EXPECT_EQ(extenso.extenso(), QString());
    EXPECT_EQ(extenso.moeda(), QStringLiteral("Real"));
    EXPECT_EQ(extenso.pluralMoeda(), QStringLiteral("Reais"));
    EXPECT_EQ(extenso.fracao(), QStringLiteral("centavo"));
    EXPECT_EQ(extenso.pluralFracao(), QStringLiteral("centavos"));
}

TEST(ExtensoTest, StoresTheNumberWithTwoDecimals)
{
    const struct {
        const char* given;
        const char* stored;
    } cases[] = {
        {"2", "2,00"}, {"5,3", "5,30"}, {"7,999", "7,99"}, {"5,", "5,00"}, {"0", "0,00"}, {"12,34", "12,34"},
    };
    TExtenso extenso;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        ASSERT_TRUE(extenso.setNumero(QString::fromUtf8(c.given)));
        EXPECT_EQ(extenso.numero(), QString::fromUtf8(c.stored));
    }
}

TEST(ExtensoTest, AConversionErrorKeepsThePreviousNumberAndWords)
{
    TExtenso extenso;
    ASSERT_TRUE(extenso.setNumero(QStringLiteral("21,45")));
    for (const char* text : {",50", "", "1.000,00", "-5", "1,2,3", "12a", " 12", "R$ 5,00", "5,0x"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(extenso.setNumero(QString::fromUtf8(text)));
        EXPECT_EQ(extenso.numero(), QStringLiteral("21,45"));
        EXPECT_EQ(extenso.extenso(), QStringLiteral("vinte e um Reais e quarenta e cinco centavos"));
    }
}

TEST(ExtensoTest, ChangingANameRewritesTheStoredNumber)
{
    TExtenso extenso;
    ASSERT_TRUE(extenso.setNumero(QStringLiteral("2,01")));
    extenso.setPluralMoeda(QStringLiteral("Dólares"));
    EXPECT_EQ(extenso.extenso(), QStringLiteral("dois Dólares e um centavo"));
    extenso.setFracao(QStringLiteral("cent"));
    EXPECT_EQ(extenso.extenso(), QStringLiteral("dois Dólares e um cent"));

    ASSERT_TRUE(extenso.setNumero(QStringLiteral("1,50")));
    extenso.setMoeda(QStringLiteral("Dólar"));
    extenso.setPluralFracao(QStringLiteral("cents"));
    EXPECT_EQ(extenso.extenso(), QStringLiteral("um Dólar e cinqüenta cents"));
}

} // namespace
} // namespace pdv
