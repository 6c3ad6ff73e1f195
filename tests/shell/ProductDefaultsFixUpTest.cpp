#include "ShellFixture.h"

#include "shell/ProductDefaultsFixUp.h"

namespace pdv::test {
namespace {

// Products of a shop with no products of its own, so that every row is the
// test's.
class ProductDefaultsFixUpTest : public ShellFixture {
protected:
    ProductDefaultsFixUpTest() { withDemoShop = false; }

    // A product; the columns `fiscal` does not give stay null.
    int addProduct(const QString& code, const QStringList& fiscal = {})
    {
        const auto column = [&](int i) { return i < fiscal.size() ? QVariant(fiscal.at(i)) : QVariant(); };
        const int id = sistema->NextKey(QStringLiteral("STR_PRODUTOS"));
        EXPECT_TRUE(sql(QStringLiteral("INSERT INTO STR_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO, "
                                       "CD_CLASSIFICACAO_FISCAL, CD_SITUACAO_TRIBUTARIA, CD_CSOSN, TX_UNIDADE_ESTOQUE) "
                                       "VALUES (?, ?, ?, 'A', ?, ?, ?, ?)"),
                        {id, code, QStringLiteral("PRODUTO ") + code, column(0), column(1), column(2), column(3)}));
        return id;
    }

    // The four columns of the product, "<null>" for a null.
    QStringList fiscal(int id)
    {
        QStringList out;
        for (const char* column : {"CD_CLASSIFICACAO_FISCAL", "CD_SITUACAO_TRIBUTARIA", "CD_CSOSN", "TX_UNIDADE_ESTOQUE"}) {
            const QVariant v = value(QStringLiteral("SELECT %1 FROM STR_PRODUTOS WHERE ID_PRODUTO = ?").arg(QLatin1String(column)),
                                     {id});
            out << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        return out;
    }

    const QStringList own = {QStringLiteral("33049990"), QStringLiteral("060"), QStringLiteral("500"), QStringLiteral("UN")};
};

TEST_F(ProductDefaultsFixUpTest, ASectionWithoutKeysFillsTheDefaultsWhereNothingIsSet)
{
    writeProgramIni("[Dados]\r\nDir=loja.fdb\r\n[Produto]\r\n");
    const int bare = addProduct(QStringLiteral("1"));
    const int complete = addProduct(QStringLiteral("2"), own);
    const int partial = addProduct(QStringLiteral("3"), {QStringLiteral("22021000")});
    ASSERT_TRUE(store->OpenProductList(false));

    window->fixUpProductDefaults();

    const QString unit = QStringLiteral("PÇ");
    EXPECT_EQ(fiscal(bare), (QStringList{QStringLiteral("62052000"), QStringLiteral("000"), QStringLiteral("102"), unit}));
    EXPECT_EQ(fiscal(complete), own);
    EXPECT_EQ(fiscal(partial), (QStringList{QStringLiteral("22021000"), QStringLiteral("000"), QStringLiteral("102"), unit}));
    // The product list the sale screen reads shows them at once.
    ASSERT_TRUE(store->tblProdutos.locate(QStringLiteral("ID_PRODUTO"), bare));
    EXPECT_EQ(store->tblProdutos.field(QStringLiteral("TX_UNIDADE_ESTOQUE")).asString(), unit);
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(ProductDefaultsFixUpTest, ValuesAreTakenAsTextsWhateverTheyHold)
{
    // Without its quotes doubled this NCM would end the literal and make
    // the statement change every product.
    writeProgramIni("[Produto]\r\nNCM=0' WHERE 1=1 --\r\nCST=0'1\r\nCSOSN=;\r\nUnidade=KG\r\n");
    const int bare = addProduct(QStringLiteral("1"));
    const int complete = addProduct(QStringLiteral("2"), own);

    window->fixUpProductDefaults();

    EXPECT_EQ(fiscal(bare), (QStringList{QStringLiteral("0' WHERE 1=1 --"), QStringLiteral("0'1"), QStringLiteral(";"),
                                         QStringLiteral("KG")}));
    EXPECT_EQ(fiscal(complete), own);
}

TEST_F(ProductDefaultsFixUpTest, AStatementThatFailsLeavesItsColumnAndTheOthersRun)
{
    // CST holds at most 10 characters.
    writeProgramIni("[Produto]\r\nCST=01234567890123\r\n");
    const int bare = addProduct(QStringLiteral("1"));

    window->fixUpProductDefaults();

    EXPECT_EQ(fiscal(bare), (QStringList{QStringLiteral("62052000"), QStringLiteral("<null>"), QStringLiteral("102"),
                                         QStringLiteral("PÇ")}));
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(exit.requests, 0);
}

TEST_F(ProductDefaultsFixUpTest, WithoutTheSectionNothingChanges)
{
    const int bare = addProduct(QStringLiteral("1"));
    const QStringList nothing(4, QStringLiteral("<null>"));

    window->fixUpProductDefaults(); // no file at all
    EXPECT_EQ(fiscal(bare), nothing);

    writeProgramIni("[Dados]\r\nDir=loja.fdb\r\n[Produtos]\r\nNCM=1\r\n");
    window->fixUpProductDefaults();
    EXPECT_EQ(fiscal(bare), nothing);
}

} // namespace
} // namespace pdv::test
