#include "../data/StoreFixture.h"

#include "customers/cadIndicacoes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace pdv::test {
namespace {

using Button = DatasetNavigator::Button;

// A point of sale of the "LOJA CENTRO" cost centre and one referral
// registered by another store.
class ReferralsWindowTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        ASSERT_TRUE(insert(QStringLiteral("CTR_CENTROSCUSTO"),
                           {{"ID_CENTROCUSTO", 10}, {"TX_TITULO", QStringLiteral("LOJA CENTRO")}, {"TP_SITUACAO", QStringLiteral("A")}}));
        ASSERT_TRUE(insert(QStringLiteral("CTR_CENTROSCUSTO"),
                           {{"ID_CENTROCUSTO", 20}, {"TX_TITULO", QStringLiteral("LOJA BAIRRO")}, {"TP_SITUACAO", QStringLiteral("A")}}));
        addPointOfSale({{"ID_CENTROCUSTO", 10}});
        zeca = sistema->NextKey(QStringLiteral("STR_INDICACOES"));
        ASSERT_TRUE(insert(QStringLiteral("STR_INDICACOES"), {{"ID_INDICACAO", zeca},
                                                             {"TX_NOME", QStringLiteral("ZECA PARCEIRO")},
                                                             {"ID_CENTROCUSTO", 20},
                                                             {"TP_SITUACAO", QStringLiteral("A")}}));
        sistema->CurrentUserId = 7;
        window = std::make_unique<cadIndicacoes>(modules);
        ASSERT_TRUE(window->isReady());
    }

    void TearDown() override
    {
        window.reset();
        StoreFixture::TearDown();
    }

    // Types a new referral into the window and confirms it; its key.
    int registerReferral(const QString& name)
    {
        EXPECT_TRUE(window->navPrincipal()->run(Button::Insert));
        QTest::keyClicks(window->edtNome(), name);
        QTest::keyClicks(window->edtComissao(), QStringLiteral("2,5"));
        window->edtComissao()->editingFinished();
        EXPECT_TRUE(window->navPrincipal()->run(Button::Post));
        return window->dataset()->value(QStringLiteral("ID_INDICACAO")).toInt();
    }

    QVariant stored(const char* column, int referral)
    {
        return value(QStringLiteral("SELECT %1 FROM STR_INDICACOES WHERE ID_INDICACAO = ?").arg(QLatin1String(column)),
                     {referral});
    }

    int zeca = 0;
    std::unique_ptr<cadIndicacoes> window;
};

TEST_F(ReferralsWindowTest, ANewReferralBelongsToThePointOfSalesStoreWithoutASituation)
{
    const int referral = registerReferral(QStringLiteral("ANA INDICA"));

    ASSERT_NE(referral, zeca);
    EXPECT_EQ(stored("TX_NOME", referral).toString(), QStringLiteral("ANA INDICA"));
    EXPECT_EQ(stored("PR_COMISSAO", referral).toDouble(), 2.5);
    EXPECT_EQ(stored("ID_CENTROCUSTO", referral).toInt(), 10);
    EXPECT_TRUE(stored("TP_SITUACAO", referral).isNull());
    EXPECT_EQ(stored("ID_USUARIO", referral).toInt(), 7);
    EXPECT_FALSE(stored("DT_ATUALIZACAO", referral).isNull());
    EXPECT_EQ(window->edtLoja()->text(), QStringLiteral("LOJA CENTRO"));
}

TEST_F(ReferralsWindowTest, TheStoreCannotBeChangedHere)
{
    EXPECT_TRUE(window->edtLoja()->isReadOnly());
    EXPECT_EQ(window->edtLoja()->focusPolicy(), Qt::NoFocus);
    ASSERT_TRUE(window->dataset()->locate(QStringLiteral("ID_INDICACAO"), zeca));
    EXPECT_EQ(window->edtLoja()->text(), QStringLiteral("LOJA BAIRRO"));

    ASSERT_TRUE(window->navPrincipal()->run(Button::Edit));
    QTest::keyClicks(window->edtLoja(), QStringLiteral("OUTRA"));
    ASSERT_TRUE(window->navPrincipal()->run(Button::Post));
    EXPECT_EQ(stored("ID_CENTROCUSTO", zeca).toInt(), 20);
    EXPECT_EQ(window->edtLoja()->text(), QStringLiteral("LOJA BAIRRO"));
}

TEST_F(ReferralsWindowTest, TheAddressPageStoresWhatIsTypedAndChosen)
{
    ASSERT_TRUE(window->dataset()->locate(QStringLiteral("ID_INDICACAO"), zeca));
    // Choosing in a list or typing while browsing starts the edit.
    const int sp = window->cbxEstado()->findText(QStringLiteral("SP"));
    ASSERT_GT(sp, 0);
    window->cbxEstado()->setCurrentIndex(sp);
    window->cbxEstado()->activated(sp);
    EXPECT_EQ(window->dataset()->state(), Dataset::State::Edit);
    window->edtCep()->setFocus();
    window->edtCep()->home(false);
    QTest::keyClicks(window->edtCep(), QStringLiteral("01001000"));
    const int inactive = window->cbxSituacao()->findData(QStringLiteral("I"));
    window->cbxSituacao()->setCurrentIndex(inactive);
    window->cbxSituacao()->activated(inactive);
    ASSERT_TRUE(window->navPrincipal()->run(Button::Post));

    EXPECT_EQ(stored("TX_ESTADO", zeca).toString(), QStringLiteral("SP"));
    EXPECT_EQ(stored("TX_CEP", zeca).toString(), QStringLiteral("01001-000"));
    EXPECT_EQ(stored("TP_SITUACAO", zeca).toString(), QStringLiteral("I"));
    EXPECT_EQ(window->cbxEstado()->count(), 28); // the empty entry and the 27 states
    EXPECT_EQ(cadIndicacoes::StateAbbreviations.size(), 27);
}

TEST_F(ReferralsWindowTest, TheListIsOrderedByNameAndSearchedByName)
{
    registerReferral(QStringLiteral("ANA INDICA"));
    // "Atualizar" reads the list again itself (the navigator's own refresh
    // is not run).
    window->navPrincipal()->run(Button::Refresh);
    Dataset& referrals = *window->dataset();
    EXPECT_EQ(referrals.valueAt(1, QStringLiteral("TX_NOME")).toString(), QStringLiteral("ANA INDICA"));
    EXPECT_EQ(referrals.valueAt(2, QStringLiteral("TX_NOME")).toString(), QStringLiteral("ZECA PARCEIRO"));

    QTest::keyClicks(window->edtProcurar(), QStringLiteral("zeca"));
    EXPECT_EQ(referrals.value(QStringLiteral("TX_NOME")).toString(), QStringLiteral("ZECA PARCEIRO"));
}

} // namespace
} // namespace pdv::test
