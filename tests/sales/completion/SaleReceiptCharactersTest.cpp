#include "SaleFixture.h"

#include "sales/SaleReceipt.h"

namespace pdv::test {
namespace {

class SaleReceiptCharactersTest : public SaleFixture {};

// The slip printer stays on its Portuguese table (PC860): a character it
// lacks is spelt or shown as "?", never sent as a byte that prints another
// letter, and a control character from the sale's text prints as a blank.
TEST_F(SaleReceiptCharactersTest, ObservationsReachTheSlipPrinterInItsOwnCharacters)
{
    const struct {
        QString observations;
        QByteArray printed;
    } cases[] = {
        {QStringLiteral("TROCO DE 5 €"), "TROCO DE 5 EUR"},
        {QStringLiteral("“URGENTE” – LIGAR"), "\"URGENTE\" - LIGAR"},
        {QStringLiteral("AÇÃO ½ PREÇO"), "ACAO \xAB PRECO"},
        {QStringLiteral("SÍMBOLO ¤"), "SIMBOLO ?"},
        {QStringLiteral("A\x1b" "B"), "A B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.observations.toStdString());
        const int sale = addSale(QStringLiteral("77"), {{"TP_SITUACAO", QStringLiteral("E")},
                                                        {"NR_ITENS", 1},
                                                        {"VL_SUBTOTAL", 2.5},
                                                        {"VL_TOTAL", 2.5},
                                                        {"TL_OBSERVACOES", c.observations}});
        addItem(sale, pen, 1, 2.5, 0, 2.5);
        openSale(sale);

        const QByteArray text = SaleReceipt(modules).Text();

        EXPECT_TRUE(text.contains(c.printed)) << text.toStdString();
        EXPECT_FALSE(text.contains('\x80')) << "no Windows-1252 euro byte";
    }
}

} // namespace
} // namespace pdv::test
