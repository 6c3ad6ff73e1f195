#include "StoreFixture.h"

namespace pdv::test {
namespace {

class StoreRecordDefaultsTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        configure();
        addPointOfSale({{"ID_ESTOQUE", 4}, {"ID_CENTROCUSTO", 6}});
    }

    // The last key NextKey gave for `counter`.
    int lastKey(const QString& counter)
    {
        return value(QStringLiteral("SELECT ID_CODIGO FROM SIS_CODIGOS WHERE TX_TABELA = ?"), {counter}).toInt();
    }
};

TEST_F(StoreRecordDefaultsTest, EveryDatasetTakesItsKeyFromItsCounterWithItsDefaults)
{
    using Values = std::vector<std::pair<const char*, QVariant>>;
    struct Case {
        Dataset* dataset;
        Dataset* master; // opened first (a detail opens with it)
        const char* key;
        const char* counter;
        Values defaults;
        Values required = {}; // set before the post: columns the table requires
    };
    dtmStore& s = *store;
    const QString a = QStringLiteral("A");
    const QString yes = QStringLiteral("S");
    const Case cases[] = {
        {&s.tblConfiguracao, nullptr, "ID_CONFIGURACAO", "STR_CONFIGURACAO", {{"TP_APLICACAO", QStringLiteral("C")}}},
        {&s.tblPontosVenda, nullptr, "ID_PONTOVENDA", "STR_PONTOSVENDA", {}},
        {&s.tblEstoques, nullptr, "ID_ESTOQUE", "STR_ESTOQUES", {}},
        {&s.tblProdutos, nullptr, "ID_PRODUTO", "STR_PRODUTOS",
         {{"TP_SITUACAO", a},
          {"TP_VENDAS", yes},
          {"TP_COMPRAS", yes},
          {"TP_ESTOQUE", QStringLiteral("N")},
          {"TP_CALCULO", QStringLiteral("N")},
          {"TP_ICMS_VENDA", QStringLiteral("N")},
          {"CD_SITUACAO_TRIBUTARIA", QStringLiteral("000")}}},
        {&s.tblProdutosLotes, &s.tblProdutos, "ID_LOTE", "STR_PRODUTOS_LOTES", {}, {{"ID_PRODUTO", 1}}},
        {&s.tblProdutosAplicacoes, &s.tblProdutos, "ID_APLICACAO", "STR_PRODUTOS_APLICACOES", {}, {{"ID_PRODUTO", 1}}},
        {&s.tblAcabamentos, nullptr, "ID_ACABAMENTO", "STR_ACABAMENTOS", {}},
        {&s.tblTipos, nullptr, "ID_TIPO", "STR_TIPOS", {{"TP_SITUACAO", a}}},
        {&s.tblClasses, nullptr, "ID_CLASSE", "STR_CLASSES", {}},
        {&s.tblGrupos, nullptr, "ID_GRUPO", "STR_GRUPOS", {}},
        {&s.tblClassesGrupos, &s.tblClasses, "ID_GRUPO", "STR_GRUPOS", {}},
        {&s.tblFabricantes, nullptr, "ID_FABRICANTE", "STR_FABRICANTES", {{"TP_SITUACAO", a}}},
        {&s.tblSeries, nullptr, "ID_SERIE", "STR_SERIES", {{"CD_SERIE", QStringLiteral("A-1")}, {"TP_SITUACAO", a}}},
        {&s.tblCfop, nullptr, "ID_CFOP", "STR_CFOP", {{"TP_ICMS", yes}, {"TP_IPI", yes}}},
        {&s.tblIcms, nullptr, "ID_ICMS", "STR_ICMS", {}},
        {&s.tblHistorico, nullptr, "ID_HISTORICO", "STR_HISTORICO", {{"TP_SITUACAO", a}}},
        {&s.tblTransportadoras, nullptr, "ID_TRANSPORTADORA", "STR_TRANSPORTADORAS", {}},
        {&s.tblVendedores, nullptr, "ID_VENDEDOR", "STR_VENDEDORES", {{"TP_VENDEDOR", QStringLiteral("V")}, {"TP_SITUACAO", a}}},
        {&s.tblVendedoresPdv, &s.tblVendedores, "ID_ITEM", "STR_VENDEDORES_PDV", {}},
        {&s.tblIndicacoes, nullptr, "ID_INDICACAO", "STR_INDICACOES", {}},
        {&s.tblClientesMovimento, &controller->tblClientes, "ID_ITEM", "STR_CLIENTES_MOVIMENTO", {}},
        {&s.tblVendasComponentes, &s.tblVendasProdutos, "ID_ITEM_COMPONENTE", "STR_VENDAS_COMPONENTES", {},
         {{"ID_ITEM", 1}, {"ID_COMPONENTE", 1}}},
        {&s.tblPedidosProdutos, &s.tblPedidos, "ID_ITEM", "STR_PEDIDOS_PRODUTOS", {{"CD_LOTE", QString()}}},
        {&s.tblPedidosComponentes, &s.tblPedidosProdutos, "ID_ITEM_COMPONENTE", "STR_PEDIDOS_COMPONENTES", {},
         {{"ID_ITEM", 1}, {"ID_COMPONENTE", 1}}},
        {&s.tblTransferenciasProdutos, &s.tblTransferencias, "ID_ITEM", "STR_TRANSFERENCIAS_PRODUTOS", {}},
        {&s.tblInventarioProdutos, &s.tblInventario, "ID_ITEM", "STR_INVENTARIO_PRODUTOS", {}, {{"ID_INVENTARIO", 1}}},
    };
    for (const Case& c : cases) {
        const std::string name = c.dataset->name().toStdString();
        // Another key of the same counter was given before: the new row
        // takes the next one, whatever the table holds.
        const int taken = sistema->NextKey(QString::fromLatin1(c.counter));
        if (c.master) {
            ASSERT_TRUE(c.master->open()) << name;
        }
        if (!c.dataset->isActive()) {
            ASSERT_TRUE(c.dataset->open()) << name;
        }
        ASSERT_TRUE(c.dataset->append()) << name;
        EXPECT_EQ(c.dataset->field(QString::fromLatin1(c.key)).asInteger(), taken + 1) << name;
        for (const auto& [field, expected] : c.defaults) {
            EXPECT_FALSE(c.dataset->field(QString::fromLatin1(field)).isNull()) << name << " " << field;
            EXPECT_EQ(c.dataset->field(QString::fromLatin1(field)).asString(), expected.toString()) << name << " " << field;
        }
        for (const auto& [field, v] : c.required)
            ASSERT_TRUE(c.dataset->field(QString::fromLatin1(field)).setValue(v)) << name << " " << field;
        clock.advanceSeconds(1);
        ASSERT_TRUE(c.dataset->post()) << name;
        const QString table = c.dataset->updateTable();
        EXPECT_EQ(stored(table, QStringLiteral("ID_USUARIO"), QString::fromLatin1(c.key), taken + 1).toInt(), 1) << name;
        EXPECT_EQ(stored(table, QStringLiteral("DT_ATUALIZACAO"), QString::fromLatin1(c.key), taken + 1).toDateTime(),
                  clock.now())
            << name;
        EXPECT_EQ(lastKey(QString::fromLatin1(c.counter)), taken + 1) << name;
    }
}

TEST_F(StoreRecordDefaultsTest, DocumentsTakeTheirCodeAndToday)
{
    dtmStore& s = *store;
    struct Case {
        Dataset* dataset;
        const char* key;
        const char* code;
        const char* date;
    } cases[] = {
        {&s.tblPedidos, "ID_PEDIDO", "CD_PEDIDO", "DT_PEDIDO"},
        {&s.tblTransferencias, "ID_TRANSFERENCIA", "CD_TRANSFERENCIA", "DT_TRANSFERENCIA"},
        {&s.tblInventario, "ID_INVENTARIO", "CD_INVENTARIO", "DT_INVENTARIO"},
        {&s.tblProdutos, "ID_PRODUTO", "CD_PRODUTO", nullptr},
    };
    for (const Case& c : cases) {
        const std::string name = c.dataset->name().toStdString();
        ASSERT_TRUE(c.dataset->open()) << name;
        ASSERT_TRUE(c.dataset->append()) << name;
        if (c.date) {
            EXPECT_EQ(c.dataset->field(QString::fromLatin1(c.date)).asDateTime(), QDateTime(QDate(2026, 12, 15), QTime(0, 0)))
                << name;
        }
        ASSERT_TRUE(c.dataset->post()) << name;
        EXPECT_EQ(c.dataset->field(QString::fromLatin1(c.code)).asString(), QStringLiteral("00001")) << name;
        EXPECT_EQ(store->LastDocumentNumber, QStringLiteral("00001")) << name;
    }
    EXPECT_EQ(s.tblPedidos.field(QStringLiteral("TP_SITUACAO")).asString(), QStringLiteral("A"));
    EXPECT_EQ(s.tblTransferencias.field(QStringLiteral("TP_SITUACAO")).asString(), QStringLiteral("A"));
    EXPECT_EQ(s.tblTransferencias.field(QStringLiteral("TP_TABELA")).asString(), QStringLiteral("A"));
    EXPECT_EQ(s.tblInventario.field(QStringLiteral("TP_SITUACAO")).asString(), QStringLiteral("A"));
}

TEST_F(StoreRecordDefaultsTest, ATransferCodeTypedByHandStaysWhenTheNumberingIsManual)
{
    struct Case {
        const char* automatic;
        const char* code;
    } cases[] = {{"N", "T-77"}, {"S", "00013"}};
    ASSERT_TRUE(store->tblTransferencias.open());
    for (const Case& c : cases) {
        ASSERT_TRUE(sql(QStringLiteral("UPDATE OR INSERT INTO SIS_NUMERACAO (TX_TABELA, CD_NUMERACAO, TP_AUTOMATICO) "
                                       "VALUES ('STR_TRANSFERENCIAS', '00012', ?) MATCHING (TX_TABELA)"),
                        {QString::fromLatin1(c.automatic)}));
        ASSERT_TRUE(store->tblTransferencias.append());
        ASSERT_TRUE(store->tblTransferencias.field(QStringLiteral("CD_TRANSFERENCIA")).setString(QStringLiteral("T-77")));
        ASSERT_TRUE(store->tblTransferencias.post());
        EXPECT_EQ(store->tblTransferencias.field(QStringLiteral("CD_TRANSFERENCIA")).asString(), QString::fromLatin1(c.code))
            << c.automatic;
    }
}

TEST_F(StoreRecordDefaultsTest, ThePointOfSaleGivesItsStockAndCostCentreOnlyInThisProgram)
{
    struct Case {
        const char* module;
        QVariant stock;
        QVariant costCentre;
    } cases[] = {{"PDV", 4, 6}, {"STORE", QVariant(), QVariant()}};
    ASSERT_TRUE(store->tblTransferencias.open());
    ASSERT_TRUE(store->tblIndicacoes.open());
    for (const Case& c : cases) {
        sistema->ModuleName = QString::fromLatin1(c.module);
        ASSERT_TRUE(store->tblTransferencias.append());
        EXPECT_EQ(store->tblTransferencias.value(QStringLiteral("ID_ESTOQUE_SAIDA")), c.stock) << c.module;
        store->tblTransferencias.cancel();
        ASSERT_TRUE(store->tblIndicacoes.append());
        EXPECT_EQ(store->tblIndicacoes.value(QStringLiteral("ID_CENTROCUSTO")), c.costCentre) << c.module;
        store->tblIndicacoes.cancel();
    }
}

TEST_F(StoreRecordDefaultsTest, AnOrderTakesTheConfigurationsStockTableAndCommission)
{
    ASSERT_TRUE(insert(QStringLiteral("STR_FABRICANTES"), {{"ID_FABRICANTE", 2}, {"TX_NOME", QStringLiteral("ACME")}}));
    struct Case {
        const char* application;
        QVariant manufacturer;
    } cases[] = {{"R", 2}, {"C", QVariant()}};
    ASSERT_TRUE(store->tblFabricantes.open());
    ASSERT_TRUE(store->tblPedidos.open());
    for (const Case& c : cases) {
        configure({{"ID_ESTOQUE_PEDIDO", 8},
                   {"TP_TABELA", QStringLiteral("D")},
                   {"ID_COMISSAO", 9},
                   {"TP_APLICACAO", QString::fromLatin1(c.application)}});
        ASSERT_TRUE(store->tblPedidos.append());
        EXPECT_EQ(store->tblPedidos.value(QStringLiteral("ID_ESTOQUE")).toInt(), 8);
        EXPECT_EQ(store->tblPedidos.value(QStringLiteral("TP_TABELA")).toString(), QStringLiteral("D"));
        EXPECT_EQ(store->tblPedidos.value(QStringLiteral("ID_COMISSAO")).toInt(), 9);
        EXPECT_EQ(store->tblPedidos.value(QStringLiteral("ID_FABRICANTE")), c.manufacturer) << c.application;
        store->tblPedidos.cancel();
    }
}

TEST_F(StoreRecordDefaultsTest, NewRowsTakeTheCurrentTypeAndLot)
{
    ASSERT_TRUE(store->tblTipos.open());
    ASSERT_TRUE(store->tblTipos.locate(QStringLiteral("TX_DESCRICAO"), QStringLiteral("Consumo")));
    ASSERT_TRUE(store->tblProdutos.open());
    ASSERT_TRUE(store->tblProdutos.append());
    EXPECT_EQ(store->tblProdutos.value(QStringLiteral("ID_TIPO")), store->tblTipos.value(QStringLiteral("ID_TIPO")));
    ASSERT_TRUE(store->tblProdutos.post());

    // The product's details follow it once a window opens them.
    ASSERT_TRUE(store->tblProdutosLotes.open());
    ASSERT_TRUE(store->tblProdutosLotes.append());
    ASSERT_TRUE(store->tblProdutosLotes.post());
    ASSERT_TRUE(store->tblProdutosSeries.open());
    ASSERT_TRUE(store->tblProdutosSeries.append());
    EXPECT_EQ(store->tblProdutosSeries.value(QStringLiteral("ID_LOTE")), store->tblProdutosLotes.value(QStringLiteral("ID_LOTE")));
    EXPECT_EQ(store->tblProdutosSeries.value(QStringLiteral("ID_PRODUTO")), store->tblProdutos.value(QStringLiteral("ID_PRODUTO")));
    EXPECT_EQ(store->tblProdutosSeries.field(QStringLiteral("ID_SERIE")).asInteger(), 1);
    ASSERT_TRUE(store->tblProdutosSeries.post());
    EXPECT_EQ(lastKey(QStringLiteral("STR_PRODUTOS_SERIES")), 1);
}

TEST_F(StoreRecordDefaultsTest, AProductStockWithoutAStockIsDroppedSilently)
{
    const int product = addProduct(QStringLiteral("00010"), QString(), 1.0);
    ASSERT_TRUE(store->tblProdutos.open());
    chooseProduct(product);
    Dataset& stocks = store->tblProdutosEstoques;
    ASSERT_TRUE(stocks.open());

    ASSERT_TRUE(stocks.append());
    EXPECT_FALSE(stocks.post());
    EXPECT_EQ(stocks.state(), Dataset::State::Browse);
    EXPECT_TRUE(stocks.isEmpty());

    ASSERT_TRUE(stocks.append());
    ASSERT_TRUE(stocks.field(QStringLiteral("ID_ESTOQUE")).setInteger(4));
    ASSERT_TRUE(stocks.post());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM STR_PRODUTOS_ESTOQUES WHERE ID_PRODUTO = %1").arg(product)), 1);

    // An edit that clears the stock is undone the same way.
    ASSERT_TRUE(stocks.edit());
    ASSERT_TRUE(stocks.field(QStringLiteral("ID_ESTOQUE")).clear());
    EXPECT_FALSE(stocks.post());
    EXPECT_EQ(stocks.field(QStringLiteral("ID_ESTOQUE")).asInteger(), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT ID_ESTOQUE FROM STR_PRODUTOS_ESTOQUES")), 4);
    EXPECT_TRUE(dialogs.shown().empty());
}

} // namespace
} // namespace pdv::test
