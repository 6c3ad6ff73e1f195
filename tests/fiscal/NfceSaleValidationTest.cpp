/*
 * Prepares sales with a defect in the company, the customer, a product or the sale itself, and
 * compares the first refusal of the validation with the exact message expected, an empty one
 * meaning that the sale is accepted. Each row changes the stored master data, rings up a cash sale
 * and has the validation read the same modules. Those changes outlast the row, so the loop
 * restores the shop's good values after every check.
 */
#include "NfceSaleFixture.h"

#include "fiscal/NfceSaleValidation.h"

#include <functional>
#include <optional>

namespace pdv::test {
namespace {

using NfceSaleValidationTest = NfceSaleFixture;

TEST_F(NfceSaleValidationTest, RefusesWithTheFirstProblemInTheCheckingOrder)
{
    // Table and column names cannot be bound as parameters, so they are put into the text of the
    // statement, while the value and the id are bound.
    const auto set = [&](const char* table, const char* column, const QVariant& v, const char* key, int id) {
        ASSERT_TRUE(sql(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                            .arg(QString::fromLatin1(table), QString::fromLatin1(column), QString::fromLatin1(key)),
                        {v, id}));
    };
    const auto setProduct = [&](const char* column, const QVariant& v) {
        set("STR_PRODUTOS", column, v, "ID_PRODUTO", rice);
        // The modules work on an opened product list, so it is reopened after the update;
        // otherwise the validation could still see the old product.
        ASSERT_TRUE(store->OpenProductList(false));
    };
    // Changes only the customer Person, so a row shows a customer's defect only if its sale names
    // that customer in ID_CLIENTE.
    const auto setCustomer = [&](const char* column, const QVariant& v) {
        set("CTR_CLIENTES", column, v, "ID_CLIENTE", Person);
        ASSERT_TRUE(controller->tblClientes.refresh());
    };
    // Two items, each with its unit as the sale screen copies it; the
    // second's unit may be left out.
    const auto cashSale = [&](Columns sale = {}, std::optional<QString> riceUnit = QStringLiteral("UN")) {
        // 3.00 + 10.00 = 13.00. The rice, whose data the product rows spoil, is the second item,
        // so the validation must go on past a correct first one. Without a unit, a null value is
        // stored.
        ringUp(sale,
               {{beans, 1, 3.0, 3.0, {{"TX_UNIDADE", QStringLiteral("UN")}}},
                {rice, 2, 5.0, 10.0, {{"TX_UNIDADE", riceUnit ? QVariant(*riceUnit) : QVariant()}}}},
               {{Cash, 13.0}});
    };
    // For codes with three digits and an accepted first digit, whose last two digits are refused:
    // 099 and 102 end this way, while 090 and 245 pass.
    const QString ending = QStringLiteral(" com CST terminando com dois ultimos dígitos inválidos.");
    const struct {
        const char* name;
        std::function<void()> prepare;
        QString message;  // empty: accepted
    } cases[] = {
        {"a complete sale", [&] { cashSale(); }, QString()},
        {"a complete sale with a customer", [&] { cashSale({{"ID_CLIENTE", Person}}); }, QString()},
        {"no operation code", [&] { cashSale({{"ID_CFOP", QVariant()}}); }, QStringLiteral("Nota de venda sem o CFOP")},
        {"operation code before the customer",
         [&] {
             // Two defects at once: the message shows that the operation code is checked before
             // the customer's address.
             setCustomer("TX_CEP", QString());
             cashSale({{"ID_CFOP", QVariant()}, {"ID_CLIENTE", Person}});
         },
         QStringLiteral("Nota de venda sem o CFOP")},
        {"company without city code",
         [&] {
             setCompany({{"CD_CIDADE", QString()}});
             cashSale({{"ID_CLIENTE", Person}});
         },
         QStringLiteral("Empresa emitente sem o CÓDIGO DA CIDADE NO IBGE")},
        {"company without city code, no customer",
         [&] {
             // The same defect as in the row before, but accepted: the company's city code matters
             // only when the sale has a customer.
             setCompany({{"CD_CIDADE", QString()}});
             cashSale();
         },
         QString()},
        {"customer without city code",
         [&] {
             setCustomer("CD_CIDADE", QString());
             cashSale({{"ID_CLIENTE", Person}});
         },
         QStringLiteral("Cliente sem o CÓDIGO DA CIDADE NO IBGE")},
        {"customer without number",
         [&] {
             // The number is cleared with a null, where the other customer fields are cleared with
             // an empty text.
             setCustomer("NR_NUMERO", QVariant());
             cashSale({{"ID_CLIENTE", Person}});
         },
         QStringLiteral("Endereço do cliente sem o NÚMERO")},
        {"customer without CEP",
         [&] {
             setCustomer("TX_CEP", QString());
             cashSale({{"ID_CLIENTE", Person}});
         },
         QStringLiteral("Endereço do cliente sem o CEP")},
        {"customer without kind",
         [&] {
             setCustomer("TP_CLIENTE", QString());
             cashSale({{"ID_CLIENTE", Person}});
         },
         QStringLiteral("Cliente sem especificação PESSOA FÍSICA ou JURÍDICA")},
        {"item without unit", [&] { cashSale({}, std::nullopt); },
         QStringLiteral("Produto \"000123\" sem UNIDADE.")},
        {"empty CSOSN",
         [&] {
             setProduct("CD_CSOSN", QString());
             cashSale();
         },
         QStringLiteral("Produto \"000123\" com CSOSN vazio.")},
        {"CSOSN not in the list",
         [&] {
             setProduct("CD_CSOSN", QStringLiteral("104"));
             cashSale();
         },
         QStringLiteral("Produto \"000123\" com CSOSN inválido.")},
        {"CSOSN not checked outside the Simples Nacional",
         [&] {
             // The same code 104 that regime 1 refuses in the row above passes under regime 3.
             setRegime(QStringLiteral("3"));
             setProduct("CD_CSOSN", QStringLiteral("104"));
             cashSale();
         },
         QString()},
        {"CST of two digits",
         [&] {
             setProduct("CD_SITUACAO_TRIBUTARIA", QStringLiteral("00"));
             cashSale();
         },
         QStringLiteral("Produto \"000123\" com CST inválido. Deve ter 3 dígitos.")},
        {"CST starting with 3",
         [&] {
             // Three digits, so the length check passes and the first digit is what gets refused.
             setProduct("CD_SITUACAO_TRIBUTARIA", QStringLiteral("300"));
             cashSale();
         },
         QStringLiteral("Produto \"000123\" com CST começando por dígito inválido.")},
        {"CST 099", [&] { setProduct("CD_SITUACAO_TRIBUTARIA", QStringLiteral("099")); cashSale(); },
         QStringLiteral("Produto \"000123\"") + ending},
        {"CST 102", [&] { setProduct("CD_SITUACAO_TRIBUTARIA", QStringLiteral("102")); cashSale(); },
         QStringLiteral("Produto \"000123\"") + ending},
        {"CST 090", [&] { setProduct("CD_SITUACAO_TRIBUTARIA", QStringLiteral("090")); cashSale(); }, QString()},
        {"CST 245", [&] { setProduct("CD_SITUACAO_TRIBUTARIA", QStringLiteral("245")); cashSale(); }, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        // EXPECT and not ASSERT, so that the values below are restored even when a row fails.
        EXPECT_EQ(NfceSaleValidation(*&modules).firstRefusal(), c.message);
        // Back to the shop that issues.
        setCompany({});
        // Every field that some row changes needs its line here, or its defect would carry over
        // into the rows that follow.
        setRegime(QStringLiteral("1"));
        setCustomer("CD_CIDADE", QStringLiteral("3304557"));
        setCustomer("NR_NUMERO", 120);
        setCustomer("TX_CEP", QStringLiteral("20511-170"));
        setCustomer("TP_CLIENTE", QStringLiteral("F"));
        setProduct("CD_CSOSN", QStringLiteral("102"));
        setProduct("CD_SITUACAO_TRIBUTARIA", QStringLiteral("000"));
    }
}

} // namespace
} // namespace pdv::test
