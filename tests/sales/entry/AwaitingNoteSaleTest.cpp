#include "SaleScreenFixture.h"

#include "sales/SaleAwaitingNote.h"
#include "sales/SalePayment.h"

namespace pdv::test {
namespace {

const QString kKey = QStringLiteral("33261223456789000195650010000000071000000070");

// A sale whose NFC-e went out and got no answer must stay as the signed note
// has it until the note is settled: the sale screen's rules refuse to add,
// delete or launch anything meanwhile, and only then.
class AwaitingNoteSaleTest : public SaleScreenFixture {
protected:
    void SetUp() override
    {
        SaleScreenFixture::SetUp();
        addProduct(QStringLiteral("123"), QStringLiteral("7891000000123"), 20.0);
        openSale();
        entry.confirm = [](const QString&) { return true; };
        ASSERT_EQ(scan(QStringLiteral("123")).outcome, SaleItemEntry::Outcome::Added);
    }

    void markSale(const QString& key, const QString& protocol, const QString& state)
    {
        ASSERT_TRUE(sale().edit());
        sale().field(QStringLiteral("CD_NFE_CHAVE")).setValue(key.isEmpty() ? QVariant() : QVariant(key));
        sale().field(QStringLiteral("CD_NFE_PROTOCOLO")).setValue(protocol.isEmpty() ? QVariant() : QVariant(protocol));
        sale().field(QStringLiteral("TP_SITUACAO")).setString(state);
        ASSERT_TRUE(sale().post());
    }

    // What the sale holds: a second scan of a product raises its quantity.
    double storedQuantity()
    {
        return value(QStringLiteral("SELECT COALESCE(SUM(NR_QUANTIDADE), 0) FROM STR_VENDAS_PRODUTOS WHERE ID_VENDA = ?"),
                     {sale().value(QStringLiteral("ID_VENDA"))})
            .toDouble();
    }
};

TEST_F(AwaitingNoteSaleTest, OnlyASaleWhoseNoteAwaitsAnAnswerRefusesEveryChange)
{
    const struct {
        const char* name;
        QString key;
        QString protocol;
        QString state;
        bool refused;
    } cases[] = {
        {"note out, no answer", kKey, QString(), QStringLiteral("A"), true},
        {"no note yet", QString(), QString(), QStringLiteral("A"), false},
        {"note authorised", kKey, QStringLiteral("333260000000071"), QStringLiteral("A"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        markSale(c.key, c.protocol, c.state);
        EXPECT_EQ(SaleAwaitingNote::Applies(sale()), c.refused);
        const double before = storedQuantity();

        const SaleItemEntry::Result added = scan(QStringLiteral("123"));
        EXPECT_EQ(added.outcome == SaleItemEntry::Outcome::Refused, c.refused);
        EXPECT_EQ(added.messages.contains(SaleAwaitingNote::ChangeRefused), c.refused);
        const double afterScan = storedQuantity();
        EXPECT_EQ(afterScan == before, c.refused);

        const SaleRuleResult deleted = entry.DeleteCurrentItem();
        EXPECT_EQ(deleted.messages.contains(SaleAwaitingNote::ChangeRefused), c.refused);
        EXPECT_EQ(storedQuantity() == afterScan, c.refused);

        const SaleRuleResult launched = SalePayment(modules).LancarRecebimentos();
        EXPECT_EQ(launched.messages.contains(SaleAwaitingNote::ChangeRefused), c.refused);
        if (c.refused) {
            EXPECT_FALSE(launched.ok);
        }
        // The next case starts from one item again.
        if (storedItems() == 0) {
            ASSERT_EQ(scan(QStringLiteral("123")).outcome, SaleItemEntry::Outcome::Added);
        }
    }
}

} // namespace
} // namespace pdv::test
