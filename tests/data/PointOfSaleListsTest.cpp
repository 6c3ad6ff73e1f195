#include "StoreFixture.h"

namespace pdv::test {
namespace {

class PointOfSaleListsTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        addPointOfSale({{"ID_ESTOQUE", 4}});
    }

    QStringList codes(Dataset& ds, const char* field)
    {
        QStringList out;
        for (bool more = ds.first(); more; more = ds.next())
            out << ds.field(QString::fromLatin1(field)).asString();
        out.sort();
        return out;
    }
};

TEST_F(PointOfSaleListsTest, TheProductListKeepsStockProductsOfThisPointOfSaleOnly)
{
    addProduct(QStringLiteral("1"), QString(), 1, {{"TP_ESTOQUE", QVariant()}});
    addProduct(QStringLiteral("2"), QString(), 1, {{"TP_ESTOQUE", QStringLiteral("N")}});
    const int here = addProduct(QStringLiteral("3"), QString(), 1, {{"TP_ESTOQUE", QStringLiteral("S")}});
    const int elsewhere = addProduct(QStringLiteral("4"), QString(), 1, {{"TP_ESTOQUE", QStringLiteral("S")}});
    addProduct(QStringLiteral("5"), QString(), 1, {{"TP_SITUACAO", QStringLiteral("I")}});
    ASSERT_TRUE(insert(QStringLiteral("STR_PRODUTOS_ESTOQUES"), {{"ID_ITEM", 1}, {"ID_PRODUTO", here}, {"ID_ESTOQUE", 4}}));
    ASSERT_TRUE(insert(QStringLiteral("STR_PRODUTOS_ESTOQUES"), {{"ID_ITEM", 2}, {"ID_PRODUTO", elsewhere}, {"ID_ESTOQUE", 5}}));

    ASSERT_EQ(store->HasProductsPerStock(), std::optional<bool>(true));
    ASSERT_TRUE(store->OpenProductList(true));
    EXPECT_EQ(codes(store->tblProdutos, "CD_PRODUTO"), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    ASSERT_TRUE(store->OpenProductList(false));
    EXPECT_EQ(codes(store->tblProdutos, "CD_PRODUTO"),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
    EXPECT_TRUE(store->tblAcabamentos.isActive());

    ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PRODUTOS SET TP_ESTOQUE = 'N'")));
    EXPECT_EQ(store->HasProductsPerStock(), std::optional<bool>(false));
}

TEST_F(PointOfSaleListsTest, TheSalespeopleListKeepsThoseBoundToThisPointOfSale)
{
    ASSERT_TRUE(insert(QStringLiteral("STR_VENDEDORES"), {{"ID_VENDEDOR", 1}, {"TX_NOME", QStringLiteral("LIVRE")}, {"TP_SITUACAO", QStringLiteral("A")}}));
    ASSERT_TRUE(insert(QStringLiteral("STR_VENDEDORES"), {{"ID_VENDEDOR", 2}, {"TX_NOME", QStringLiteral("DAQUI")}, {"TP_SITUACAO", QStringLiteral("A")}, {"TP_PDV", QStringLiteral("S")}}));
    ASSERT_TRUE(insert(QStringLiteral("STR_VENDEDORES"), {{"ID_VENDEDOR", 3}, {"TX_NOME", QStringLiteral("DE LA")}, {"TP_SITUACAO", QStringLiteral("A")}, {"TP_PDV", QStringLiteral("S")}}));
    ASSERT_TRUE(insert(QStringLiteral("STR_VENDEDORES"), {{"ID_VENDEDOR", 4}, {"TX_NOME", QStringLiteral("INATIVO")}, {"TP_SITUACAO", QStringLiteral("I")}}));
    ASSERT_TRUE(insert(QStringLiteral("STR_VENDEDORES_PDV"), {{"ID_ITEM", 1}, {"ID_VENDEDOR", 2}, {"ID_PONTOVENDA", 1}}));
    ASSERT_TRUE(insert(QStringLiteral("STR_VENDEDORES_PDV"), {{"ID_ITEM", 2}, {"ID_VENDEDOR", 3}, {"ID_PONTOVENDA", 2}}));

    ASSERT_TRUE(store->OpenSalespeopleList());
    EXPECT_EQ(codes(store->tblVendedores, "TX_NOME"), (QStringList{QStringLiteral("DAQUI"), QStringLiteral("LIVRE")}));
}

TEST_F(PointOfSaleListsTest, TheSaleDatasetsHoldOnlyTheSaleBeingEntered)
{
    ASSERT_TRUE(insert(QStringLiteral("STR_VENDAS"), {{"ID_VENDA", 1}}));
    ASSERT_TRUE(store->OpenSaleDatasets());
    EXPECT_TRUE(store->tblVendas.isEmpty());
    for (Dataset* ds : {&store->tblSeries, &store->tblIndicacoes, &store->tblVendasProdutos, &store->tblVendasRecebimentos,
                        &store->tblVendasPedidos, &store->tblVendasOrdens, &store->tblPedidos, &store->tblPedidosProdutos})
        EXPECT_TRUE(ds->isActive()) << ds->name().toStdString();
    EXPECT_EQ(store->tblSeries.field(QStringLiteral("CD_SERIE")).asString(), QStringLiteral("A-1"));
}

} // namespace
} // namespace pdv::test
