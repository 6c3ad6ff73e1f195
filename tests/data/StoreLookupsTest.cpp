#include "StoreFixture.h"

#include "data/dtmController.h"

namespace pdv::test {
namespace {

class StoreLookupsTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        addSalesperson(3, QStringLiteral("ANA"));
        addSalesperson(4, QStringLiteral("BRUNO"));
        addCustomer(5, QStringLiteral("MARIA"), 55);
        addCfop(6, QStringLiteral("5.102"), {{"TX_TITULO", QStringLiteral("VENDA DE MERCADORIA")}});
        ASSERT_TRUE(insert(QStringLiteral("STR_ESTOQUES"), {{"ID_ESTOQUE", 7}, {"TX_DESCRICAO", QStringLiteral("LOJA")}}));
        ASSERT_TRUE(insert(QStringLiteral("STR_FABRICANTES"), {{"ID_FABRICANTE", 8}, {"TX_NOME", QStringLiteral("ACME")}}));
        ASSERT_TRUE(insert(QStringLiteral("STR_TRANSPORTADORAS"),
                           {{"ID_TRANSPORTADORA", 9}, {"TX_NOME", QStringLiteral("RAPIDO")}}));
        ASSERT_TRUE(insert(QStringLiteral("CTR_FORMASRECEBIMENTO"),
                           {{"ID_FORMARECEBIMENTO", 10}, {"TX_DESCRICAO", QStringLiteral("DINHEIRO")}}));
        ASSERT_TRUE(insert(QStringLiteral("CTR_PRAZOSRECEBIMENTO"), {{"ID_PRAZORECEBIMENTO", 11},
                                                                     {"TX_DESCRICAO", QStringLiteral("A VISTA")},
                                                                     {"TP_PRAZO", QStringLiteral("P")}}));
        ASSERT_TRUE(insert(QStringLiteral("CTR_PLANOCONTAS"), {{"ID_PLANOCONTA", 12}, {"TX_TITULO", QStringLiteral("VENDAS")}}));
        ASSERT_TRUE(insert(QStringLiteral("CTR_CENTROSCUSTO"), {{"ID_CENTROCUSTO", 13},
                                                                {"TX_TITULO", QStringLiteral("LOJA CENTRO")},
                                                                {"TP_SITUACAO", QStringLiteral("A")}}));
        ASSERT_TRUE(insert(QStringLiteral("STR_PEDIDOS"), {{"ID_PEDIDO", 14}, {"CD_PEDIDO", QStringLiteral("00014")}}));
        ASSERT_TRUE(insert(QStringLiteral("STR_HISTORICO"), {{"ID_HISTORICO", 15}, {"TX_DESCRICAO", QStringLiteral("REPOSICAO")}}));
        ASSERT_TRUE(insert(QStringLiteral("STR_ESTOQUES"),
                           {{"ID_ESTOQUE", 16}, {"TX_DESCRICAO", QStringLiteral("DEPOSITO")}, {"ID_CENTROCUSTO", 13}}));
        ASSERT_TRUE(insert(QStringLiteral("STR_VENDAS"), {{"ID_VENDA", 1},
                                                          {"ID_VENDEDOR", 3},
                                                          {"ID_GERENTE", 4},
                                                          {"ID_CLIENTE", 5},
                                                          {"ID_FORMARECEBIMENTO", 10},
                                                          {"ID_PRAZORECEBIMENTO", 11},
                                                          {"ID_ESTOQUE", 7},
                                                          {"ID_CONTA_RECEITA", 12},
                                                          {"ID_TIPODOCUMENTO", 1},
                                                          {"ID_TRANSPORTADORA", 9},
                                                          {"ID_CFOP", 6},
                                                          {"ID_FABRICANTE", 8},
                                                          {"ID_PEDIDO", 14}}));
        ASSERT_TRUE(insert(QStringLiteral("STR_VENDAS"), {{"ID_VENDA", 2}, {"ID_VENDEDOR", 99}, {"ID_CLIENTE", 98}}));
    }

    void openLists()
    {
        for (Dataset* ds : {&store->tblVendedores, &store->tblCfop, &store->tblEstoques, &store->tblFabricantes,
                            &store->tblTransportadoras, &store->tblPedidos, &store->tblHistorico, &controller->tblClientes,
                            &controller->tblFormasRecebimento, &controller->tblPrazosRecebimento, &controller->tblPlanoContas,
                            &controller->tblCentrosCusto})
            ASSERT_TRUE(ds->open()) << ds->name().toStdString();
    }

    QString text(Dataset& ds, const char* field) { return ds.field(QString::fromLatin1(field)).asString(); }
};

TEST_F(StoreLookupsTest, ASaleShowsTheNamesOfWhatItRefersTo)
{
    openLists();
    ASSERT_TRUE(store->tblVendas.open());
    ASSERT_TRUE(store->tblVendas.locate(QStringLiteral("ID_VENDA"), 1));
    Dataset& sale = store->tblVendas;
    const std::pair<const char*, const char*> expected[] = {
        {"TX_VENDEDOR", "ANA"},      {"TX_GERENTE", "BRUNO"},         {"TX_CLIENTE", "MARIA"},
        {"TX_FORMARECEBIMENTO", "DINHEIRO"}, {"TX_PRAZORECEBIMENTO", "A VISTA"}, {"TX_ESTOQUE", "LOJA"},
        {"TX_CONTA_RECEITA", "VENDAS"}, {"TX_TIPODOCUMENTO", ""},      {"TX_TRANSPORTADORA", "RAPIDO"},
        {"CD_CFOP", "5.102"},         {"TX_CFOP", "VENDA DE MERCADORIA"}, {"TX_FABRICANTE", "ACME"},
        {"CD_PEDIDO", "00014"},
    };
    for (const auto& [field, shown] : expected)
        EXPECT_EQ(text(sale, field), QString::fromLatin1(shown)) << field;

    // References the other datasets do not hold show nothing.
    ASSERT_TRUE(sale.locate(QStringLiteral("ID_VENDA"), 2));
    EXPECT_EQ(text(sale, "TX_VENDEDOR"), QString());
    EXPECT_EQ(text(sale, "TX_CLIENTE"), QString());
    EXPECT_EQ(text(sale, "TX_ESTOQUE"), QString());
}

TEST_F(StoreLookupsTest, AClosedListShowsNothing)
{
    ASSERT_TRUE(store->tblVendas.open());
    ASSERT_TRUE(store->tblVendas.locate(QStringLiteral("ID_VENDA"), 1));
    EXPECT_EQ(text(store->tblVendas, "TX_VENDEDOR"), QString());
    EXPECT_EQ(text(store->tblVendas, "TX_CLIENTE"), QString());
}

TEST_F(StoreLookupsTest, OrdersTransfersStocksAndReceivablesShowTheirTexts)
{
    ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PEDIDOS SET ID_VENDEDOR = 3, ID_CLIENTE = 5, ID_CFOP = 6")));
    ASSERT_TRUE(insert(QStringLiteral("STR_TRANSFERENCIAS"),
                       {{"ID_TRANSFERENCIA", 1}, {"ID_HISTORICO", 15}, {"ID_ESTOQUE_SAIDA", 7}, {"ID_ESTOQUE_ENTRADA", 16}}));
    ASSERT_TRUE(insert(QStringLiteral("CTR_RECEBIMENTOS"), {{"ID_RECEBIMENTO", 1},
                                                            {"ID_LANCAMENTO", 1},
                                                            {"TP_LANCAMENTO", QStringLiteral("STR")},
                                                            {"TP_RECEBIMENTO", QStringLiteral("R")},
                                                            {"ID_FORMA_DEBITO", 10}}));
    openLists();
    EXPECT_EQ(text(store->tblPedidos, "TX_VENDEDOR"), QStringLiteral("ANA"));
    EXPECT_EQ(text(store->tblPedidos, "TX_CLIENTE"), QStringLiteral("MARIA"));
    EXPECT_EQ(text(store->tblPedidos, "TX_CFOP"), QStringLiteral("VENDA DE MERCADORIA"));

    ASSERT_TRUE(store->tblTransferencias.open());
    EXPECT_EQ(text(store->tblTransferencias, "TX_HISTORICO"), QStringLiteral("REPOSICAO"));
    EXPECT_EQ(text(store->tblTransferencias, "TX_ESTOQUE_SAIDA"), QStringLiteral("LOJA"));
    EXPECT_EQ(text(store->tblTransferencias, "TX_ESTOQUE_ENTRADA"), QStringLiteral("DEPOSITO"));

    ASSERT_TRUE(store->tblEstoques.locate(QStringLiteral("ID_ESTOQUE"), 16));
    EXPECT_EQ(text(store->tblEstoques, "TX_CENTROCUSTO"), QStringLiteral("LOJA CENTRO"));

    ASSERT_TRUE(store->tblVendas.open());
    ASSERT_TRUE(store->tblVendas.locate(QStringLiteral("ID_VENDA"), 1));
    ASSERT_EQ(store->tblVendasRecebimentos.recordCount(), 1);
    EXPECT_EQ(text(store->tblVendasRecebimentos, "TX_FORMA_DEBITO"), QStringLiteral("DINHEIRO"));
}

TEST_F(StoreLookupsTest, ComponentsShowProductsOutsideThePointOfSalesList)
{
    const int component = addProduct(QStringLiteral("00077"), QString(), 1.0, {{"TP_SITUACAO", QStringLiteral("I")}});
    const int product = addProduct(QStringLiteral("00010"), QString(), 1.0);
    ASSERT_TRUE(insert(QStringLiteral("STR_VENDAS_PRODUTOS"), {{"ID_ITEM", 1}, {"ID_VENDA", 1}, {"ID_PRODUTO", product}}));
    ASSERT_TRUE(insert(QStringLiteral("STR_VENDAS_COMPONENTES"),
                       {{"ID_ITEM_COMPONENTE", 1}, {"ID_ITEM", 1}, {"ID_COMPONENTE", component}}));
    ASSERT_TRUE(insert(QStringLiteral("STR_TRANSFERENCIAS"), {{"ID_TRANSFERENCIA", 1}}));
    ASSERT_TRUE(insert(QStringLiteral("STR_TRANSFERENCIAS_PRODUTOS"),
                       {{"ID_ITEM", 1}, {"ID_TRANSFERENCIA", 1}, {"ID_PRODUTO", product}}));
    ASSERT_TRUE(store->OpenProductList(false)); // active products only
    ASSERT_TRUE(store->tblProdutosLista.open());
    ASSERT_TRUE(store->tblVendas.open());
    ASSERT_TRUE(store->tblVendas.locate(QStringLiteral("ID_VENDA"), 1));

    EXPECT_EQ(text(store->tblVendasProdutos, "CD_PRODUTO"), QStringLiteral("00010"));
    EXPECT_EQ(text(store->tblVendasComponentes, "CD_PRODUTO"), QStringLiteral("00077"));
    EXPECT_EQ(text(store->tblVendasComponentes, "TX_PRODUTO"), QStringLiteral("PRODUTO 00077"));
    ASSERT_TRUE(store->tblTransferencias.open());
    EXPECT_EQ(text(store->tblTransferenciasProdutos, "CD_PRODUTO"), QStringLiteral("00010"));
    EXPECT_EQ(text(store->tblTransferenciasProdutos, "TX_PRODUTO"), QStringLiteral("PRODUTO 00010"));
}

} // namespace
} // namespace pdv::test
