#include "NfeTestSupport.h"
#include "platform/nfe/NfeAccessKey.h"

#include <gtest/gtest.h>

namespace pdv {
namespace {

TEST(NfeAccessKeyTest, CheckDigitIsModulo11WithWeightsTwoToNineFromTheRight)
{
    const struct {
        const char* digits43;
        int expected;
    } cases[] = {
        // The worked example of the national integration manual: sum 644, remainder 6.
        {"5206043300991100250655012000000780026730161", 5},
        // Published keys: an NF-e and an NFC-e (remainder 0 gives 0).
        {"4317120736461700013555000000012014100012014", 6},
        {"1318101792142700012565001000000030988725117", 0},
        // Remainder 1 also gives 0; remainder 10 gives 1.
        {"3324051122233300018165001000000123100000129", 0},
        {"3324051122233300018165001000000123100000128", 1},
        {"3324051122233300018165001000000123100000124", 9},
        // Not 43 digits.
        {"332405112223330001816500100000012310000012", -1},
        {"33240511222333000181650010000001231000001290", -1},
        {"332405112223330001816500100000012310000012A", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits43);
        EXPECT_EQ(NfeAccessKey::checkDigit(QString::fromLatin1(c.digits43)), c.expected);
    }
}

NfeAccessKeyFields rioNote()
{
    NfeAccessKeyFields f;
    f.cUF = 33;
    f.year = 2024;
    f.month = 5;
    f.CNPJ = QStringLiteral("11222333000181");
    f.mod = 65;
    f.serie = 1;
    f.nNF = 123;
    f.tpEmis = 1;
    f.cNF = 123;
    return f;
}

TEST(NfeAccessKeyTest, BuildsTheKeyFromItsPartsAndParsesItBack)
{
    QString error;
    const auto key = NfeAccessKey::build(rioNote(), &error);
    ASSERT_TRUE(key) << error.toStdString();
    EXPECT_EQ(key->text(), QStringLiteral("33240511222333000181650010000001231000001230"));
    EXPECT_EQ(key->cDV(), 0);
    EXPECT_EQ(key->documentId(), QStringLiteral("NFe33240511222333000181650010000001231000001230"));

    NfeAccessKeyFields scan = rioNote();
    scan.serie = 900;
    scan.nNF = 999999999;
    scan.tpEmis = 3;
    scan.cNF = 99999999;
    scan.year = 2031;
    scan.month = 12;
    const auto wide = NfeAccessKey::build(scan);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->text().left(43), QStringLiteral("3331121122233300018165900999999999399999999"));

    for (const NfeAccessKeyFields& fields : {rioNote(), scan}) {
        const auto parsed = NfeAccessKey::parse(NfeAccessKey::build(fields)->text());
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->fields(), fields);
    }
}

TEST(NfeAccessKeyTest, RefusesPartsThatDoNotFitAndSaysWhich)
{
    const struct {
        const char* name;
        void (*change)(NfeAccessKeyFields&);
        const char* reason;
    } cases[] = {
        {"unknown state", [](NfeAccessKeyFields& f) { f.cUF = -1; }, "código da UF inválido (-1)"},
        {"month 13", [](NfeAccessKeyFields& f) { f.month = 13; }, "mês de emissão inválido (13/2024)"},
        {"year 1999", [](NfeAccessKeyFields& f) { f.year = 1999; }, "mês de emissão inválido (5/1999)"},
        {"CNPJ of 13 digits", [](NfeAccessKeyFields& f) { f.CNPJ.chop(1); }, "CNPJ do emitente deve ter 14 caracteres, 12 letras ou dígitos e 2 dígitos (1122233300018)"},
        {"punctuated CNPJ", [](NfeAccessKeyFields& f) { f.CNPJ = QStringLiteral("11.222.333/0001"); },
         "CNPJ do emitente deve ter 14 caracteres, 12 letras ou dígitos e 2 dígitos (11.222.333/0001)"},
        {"series 1000", [](NfeAccessKeyFields& f) { f.serie = 1000; }, "série inválida (1000)"},
        {"number 0", [](NfeAccessKeyFields& f) { f.nNF = 0; }, "número da nota inválido (0)"},
        {"number of ten digits", [](NfeAccessKeyFields& f) { f.nNF = 1000000000; }, "número da nota inválido (1000000000)"},
        {"emission type 0", [](NfeAccessKeyFields& f) { f.tpEmis = 0; }, "tipo de emissão inválido (0)"},
        {"numeric code of nine digits", [](NfeAccessKeyFields& f) { f.cNF = 100000000; }, "código numérico inválido (100000000)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NfeAccessKeyFields fields = rioNote();
        c.change(fields);
        QString error;
        EXPECT_FALSE(NfeAccessKey::build(fields, &error));
        EXPECT_EQ(error, QStringLiteral("Chave de acesso: ") + QString::fromUtf8(c.reason) + u'.');
    }
}

TEST(NfeAccessKeyTest, ParseAcceptsOnlyWholeKeysWithTheirCheckDigit)
{
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"33240511222333000181650010000001231000001230", true},
        {"13181017921427000125650010000000309887251170", true},    // published NFC-e key
        {"33240511222333000181650010000001231000001231", false},   // wrong check digit
        {"3324051122233300018165001000000123100000123", false},    // 43 digits
        {"332405112223330001816500100000012310000012300", false},  // 45 digits
        {"3324051122233300018165001000000123100000123 ", false},
        {"NFe33240511222333000181650010000001231000001230", false},
        {"00240511222333000181650010000001231000001235", false},   // right digit, no state 00
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NfeAccessKey::parse(QString::fromLatin1(c.text)).has_value(), c.valid);
    }
}

TEST(NfeAccessKeyTest, AnotherEmissionTypeChangesOnlyTheTypeAndTheCheckDigit)
{
    const auto normal = NfeAccessKey::parse(QStringLiteral("33240511222333000181650010000001231000001230"));
    ASSERT_TRUE(normal);
    const auto offline = normal->withEmissionType(9);
    ASSERT_TRUE(offline);
    EXPECT_EQ(offline->text(), QStringLiteral("33240511222333000181650010000001239000001236"));
    EXPECT_EQ(offline->fields().tpEmis, 9);
    for (int i = 0; i < 43; ++i) {
        if (i != 34) {
            EXPECT_EQ(offline->text()[i], normal->text()[i]) << "position " << i;
        }
    }
    EXPECT_TRUE(NfeAccessKey::parse(offline->text()));
    EXPECT_EQ(offline->withEmissionType(1), normal);
    EXPECT_FALSE(normal->withEmissionType(0));
    EXPECT_FALSE(normal->withEmissionType(10));
}

TEST(NfeAccessKeyTest, DocumentGivesItsKeyFromTheIssueMonthAndTheIssuersDigits)
{
    NfeDocument document = test::nfeCashSale();
    const auto key = document.accessKey();
    ASSERT_TRUE(key);
    EXPECT_EQ(key->text(), QStringLiteral("33240511222333000181650010000001231000001230"));

    document.ide.tpEmis = 9;
    document.ide.dhEmi = document.ide.dhEmi.addMonths(8);  // January of the next year
    const auto later = document.accessKey();
    ASSERT_TRUE(later);
    EXPECT_EQ(later->text().mid(2, 4), QStringLiteral("2501"));
    EXPECT_EQ(later->fields().tpEmis, 9);

    document.ide.cUF = -1;
    QString error;
    EXPECT_FALSE(document.accessKey(&error));
    EXPECT_EQ(error, QStringLiteral("Chave de acesso: código da UF inválido (-1)."));
}

} // namespace
} // namespace pdv
