#include "StoreFixture.h"

#include "data/SaleActionLog.h"
#include "data/SaleMessageLines.h"

namespace pdv::test {
namespace {

class NewSaleTest : public StoreFixture {
protected:
    Dataset& sales() { return store->tblVendas; }
    QString text(const char* field) { return sales().field(QString::fromLatin1(field)).asString(); }
    QVariant valueOf(const char* field) { return sales().value(QString::fromLatin1(field)); }
};

TEST_F(NewSaleTest, ANewSaleTakesKeyDateAndTheConfigurationsDefaults)
{
    configure({{"ID_ESTOQUE_VENDA", 3},
               {"PR_ICMS_CREDITO", 2.5},
               {"TP_TABELA", QStringLiteral("C")},
               {"ID_COMISSAO", 4},
               {"ID_CONTA_CREDITO", 5},
               {"ID_CONTA_RECEITA", 6}});
    addPointOfSale({{"TP_VENDA_INICIO", QStringLiteral("C")}});
    openForSales();

    ASSERT_TRUE(sales().append());
    EXPECT_EQ(valueOf("ID_VENDA").toInt(), 1);
    EXPECT_EQ(sales().field(QStringLiteral("DT_VENDA")).asDateTime(), QDateTime(QDate(2026, 12, 15), QTime(0, 0)));
    EXPECT_EQ(text("TP_SITUACAO"), QStringLiteral("A"));
    EXPECT_EQ(text("TP_MOVIMENTO"), QStringLiteral("S"));
    EXPECT_EQ(valueOf("ID_ESTOQUE").toInt(), 3);
    EXPECT_DOUBLE_EQ(valueOf("PR_ICMS_CREDITO").toDouble(), 2.5);
    EXPECT_EQ(text("TP_TABELA"), QStringLiteral("C"));
    EXPECT_EQ(valueOf("ID_COMISSAO").toInt(), 4);
    EXPECT_EQ(valueOf("ID_CONTA_CREDITO").toInt(), 5);
    EXPECT_EQ(valueOf("ID_CONTA_RECEITA").toInt(), 6);
    EXPECT_TRUE(!valueOf("PR_DESCONTO").isNull() && valueOf("PR_DESCONTO").toDouble() == 0);
    EXPECT_EQ(text("TP_VENDA"), QStringLiteral("C"));
    EXPECT_TRUE(valueOf("ID_FABRICANTE").isNull());
    EXPECT_TRUE(valueOf("CD_VENDA").isNull());
}

TEST_F(NewSaleTest, ThePriceTableDefaultsToA)
{
    configure({{"TP_TABELA", QVariant()}});
    openForSales();
    ASSERT_TRUE(sales().append());
    EXPECT_EQ(text("TP_TABELA"), QStringLiteral("A"));
}

TEST_F(NewSaleTest, OnlyThePointOfSaleProgramGivesTheDocumentKind)
{
    struct Case {
        const char* module;
        const char* kind;
    } cases[] = {{"PDV", "B"}, {"STORE", ""}};
    configure();
    addPointOfSale({{"TP_VENDA_INICIO", QStringLiteral("B")}});
    openForSales();
    for (const Case& c : cases) {
        sistema->ModuleName = QString::fromLatin1(c.module);
        ASSERT_TRUE(sales().append());
        EXPECT_EQ(text("TP_VENDA"), QString::fromLatin1(c.kind)) << c.module;
        sales().cancel();
    }
}

TEST_F(NewSaleTest, ShopsSellingByManufacturerTakeTheCurrentManufacturer)
{
    ASSERT_TRUE(insert(QStringLiteral("STR_FABRICANTES"), {{"ID_FABRICANTE", 7}, {"TX_NOME", QStringLiteral("ACME")}}));
    struct Case {
        const char* application;
        QVariant manufacturer;
    } cases[] = {{"R", 7}, {"C", QVariant()}};
    for (const Case& c : cases) {
        configure({{"TP_APLICACAO", QString::fromLatin1(c.application)}});
        openForSales();
        ASSERT_TRUE(sales().append());
        EXPECT_EQ(valueOf("ID_FABRICANTE"), c.manufacturer) << c.application;
        sales().cancel();
    }
}

TEST_F(NewSaleTest, TheFiscalMessageLinesFollowTheConfiguration)
{
    const QString cr(QChar(13));
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, QVariant>> configuration;
        QString expected;
    } cases[] = {
        {"nothing set: two empty lines", {}, QStringLiteral(",")},
        {"fixed lines, quoted when they hold a space or a quote",
         {{"TX_NFE_MENSAGEM_1", QStringLiteral("OBRIGADO")}, {"TX_NFE_MENSAGEM_2", QStringLiteral("DIGA \"XIS\" JÁ")}},
         QStringLiteral("OBRIGADO,\"DIGA \"\"XIS\"\" JÁ\"")},
        {"approximate taxes at 12.5 %",
         {{"TP_NFE_TRIBUTOS", QStringLiteral("S")}, {"NR_NFE_TRIBUTOS", 12.5}},
         QStringLiteral(",,\"Val Aprox dos Tributos R$0,00 (12,50%) - Fonte: IBPT ") + cr + QStringLiteral("\"")},
        {"Simples Nacional",
         {{"TP_VENDAS_SIMPLES", QStringLiteral("S")}},
         QStringLiteral(",,\"DOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO SIMPLES NACIONAL NÃO GERA CRÉDITO FISCAL DO "
                        "ICMS E IPI")
             + cr + QStringLiteral("\"")},
        {"ICMS exemption",
         {{"TP_NFE_ISENTO", QStringLiteral("S")}},
         QStringLiteral(",,\"ISENÇÃO DE ICMS: CONFORME CONVÊNIO ICMS 126 DE 24/09/2010\"")},
        {"ICMS credit",
         {{"PR_ICMS_CREDITO", 1.25}},
         QStringLiteral(",,\"PERMITE APROVEITAMENTO DO CRÉDITO DE ICMS NO VALOR DE R$ 0,00 , ALÍQUOTA DE 1,25% NOS "
                        "TERMOS DO ART. 23 DA LC 123/06.\"")},
        {"flags other than S add nothing",
         {{"TP_NFE_TRIBUTOS", QStringLiteral("N")}, {"TP_VENDAS_SIMPLES", QStringLiteral("s")}, {"PR_ICMS_CREDITO", 0}},
         QStringLiteral(",")},
    };
    for (const Case& c : cases) {
        configure();
        for (const auto& [name, v] : c.configuration)
            ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_CONFIGURACAO SET %1 = ?").arg(QString::fromLatin1(name)), {v}));
        ASSERT_TRUE(store->tblConfiguracao.open());
        openForSales();
        ASSERT_TRUE(sales().append());
        EXPECT_EQ(text("TL_MENSAGEM"), c.expected) << c.what;
        ASSERT_TRUE(sales().post()) << c.what;
        EXPECT_EQ(stored(QStringLiteral("STR_VENDAS"), QStringLiteral("TL_MENSAGEM"), QStringLiteral("ID_VENDA"),
                         valueOf("ID_VENDA"))
                      .toString(),
                  c.expected)
            << c.what;
    }
}

TEST_F(NewSaleTest, AllMessageLinesComeInTheirOrder)
{
    configure({{"TX_NFE_MENSAGEM_1", QStringLiteral("UM")},
               {"TX_NFE_MENSAGEM_2", QStringLiteral("DOIS")},
               {"TP_NFE_TRIBUTOS", QStringLiteral("S")},
               {"NR_NFE_TRIBUTOS", 31.456},
               {"TP_VENDAS_SIMPLES", QStringLiteral("S")},
               {"TP_NFE_ISENTO", QStringLiteral("S")},
               {"PR_ICMS_CREDITO", 3}});
    openForSales();
    ASSERT_TRUE(sales().append());
    const QStringList lines = SaleMessageLines::Build(store->tblConfiguracao, sales());
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("UM"));
    EXPECT_EQ(lines[1], QStringLiteral("DOIS"));
    EXPECT_EQ(lines[2], QStringLiteral("Val Aprox dos Tributos R$0,00 (31,46%) - Fonte: IBPT \r"));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("DOCUMENTO EMITIDO")));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("ISENÇÃO")));
    EXPECT_TRUE(lines[5].contains(QStringLiteral("ALÍQUOTA DE 3,00%")));
    EXPECT_EQ(text("TL_MENSAGEM"), SaleMessageLines::CommaText(lines));
}

TEST_F(NewSaleTest, ListsNoWindowOpenedGiveEmptyCopies)
{
    // Only the series and the sale are open: the configuration, point of
    // sale, manufacturers, products and CFOP lists are closed. Reading a
    // field of a closed list would be logged (and fail this test).
    ASSERT_TRUE(store->tblSeries.open());
    ASSERT_TRUE(sales().open());
    ASSERT_TRUE(sales().append());
    EXPECT_TRUE(valueOf("ID_ESTOQUE").isNull());
    EXPECT_EQ(text("TP_TABELA"), QStringLiteral("A"));
    EXPECT_EQ(text("TL_MENSAGEM"), QStringLiteral(","));
    EXPECT_TRUE(valueOf("TP_VENDA").isNull());

    Dataset& items = store->tblVendasProdutos;
    ASSERT_TRUE(items.append());
    EXPECT_TRUE(items.value(QStringLiteral("ID_PRODUTO")).isNull());
    EXPECT_TRUE(items.value(QStringLiteral("CD_CST")).isNull());
    ASSERT_TRUE(items.field(QStringLiteral("NR_QUANTIDADE")).setFloat(2));
    ASSERT_TRUE(items.post());
    EXPECT_EQ(items.field(QStringLiteral("TP_PRODUTO")).asString(), QStringLiteral("V"));
    ASSERT_TRUE(store->tblVendasRecebimentos.append());
    EXPECT_TRUE(store->tblVendasRecebimentos.value(QStringLiteral("ID_CONTA_CREDITO")).isNull());
    store->tblVendasRecebimentos.cancel();
    ASSERT_TRUE(sales().post());
    EXPECT_EQ(text("CD_VENDA"), QStringLiteral("00001"));
}

TEST(SaleMessageLinesCommaText, QuotesOnlyLinesThatNeedIt)
{
    struct Case {
        QStringList lines;
        QString expected;
    } cases[] = {
        {{}, QString()},
        {{QString()}, QString()},
        {{QString(), QString()}, QStringLiteral(",")},
        {{QStringLiteral("ABC")}, QStringLiteral("ABC")},
        {{QStringLiteral("AÇÃO")}, QStringLiteral("AÇÃO")},
        {{QStringLiteral("A B")}, QStringLiteral("\"A B\"")},
        {{QStringLiteral("A,B")}, QStringLiteral("\"A,B\"")},
        {{QStringLiteral("A\"B")}, QStringLiteral("\"A\"\"B\"")},
        {{QStringLiteral("A\tB")}, QStringLiteral("\"A\tB\"")},
        {{QStringLiteral("AB\r")}, QStringLiteral("\"AB\r\"")},
        {{QStringLiteral("X"), QStringLiteral("Y Z"), QString()}, QStringLiteral("X,\"Y Z\",")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SaleMessageLines::CommaText(c.lines), c.expected) << c.lines.join(QLatin1Char('|')).toStdString();
}

TEST_F(NewSaleTest, ANewSaleIsLoggedAsCreated)
{
    configure();
    openForSales();
    ASSERT_TRUE(sales().append());
    QStringList lines;
    ASSERT_TRUE(SaleActionLog(store->SaleActionLogPath(), sistema->installation().scrambler).read(lines));
    EXPECT_EQ(lines, QStringList{QStringLiteral("[2026-12-15 10:30:00] Venda: ; NFCe: ; Vendendor:; Ação:Criou")});
}

TEST_F(NewSaleTest, ALogThatCannotBeWrittenIsReportedAndTheSaleGoesOn)
{
    configure();
    openForSales();
    // A folder in the log file's place: it can be neither read nor replaced.
    ASSERT_TRUE(QDir().mkpath(store->SaleActionLogPath()));
    ASSERT_TRUE(sales().append());
    EXPECT_EQ(sales().state(), Dataset::State::Insert);
    EXPECT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("sys86.dll")));
    ASSERT_TRUE(sales().post());
}

// The configuration's table and accounts serve any new sale; a sale started
// at the counter takes its point of sale's, whatever the configuration says.
TEST_F(NewSaleTest, ASaleStartedAtTheCounterTakesThePointOfSalesTableAndAccounts)
{
    struct Case {
        const char* what;
        QVariant configurationTable;
        QVariant defaultTable;
        const char* table;
    } cases[] = {
        {"both set", QStringLiteral("C"), QStringLiteral("B"), "B"},
        {"no default table", QStringLiteral("C"), QVariant(), "A"},
        {"empty default table", QStringLiteral("C"), QString(), "A"},
        {"no configured table", QVariant(), QStringLiteral("D"), "D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        configure({{"TP_TABELA", c.configurationTable}, {"ID_CONTA_CREDITO", 7}, {"ID_CONTA_RECEITA", 8},
                   {"ID_ESTOQUE_VENDA", 9}});
        ASSERT_TRUE(sql(QStringLiteral("DELETE FROM STR_PONTOSVENDA")));
        addPointOfSale({{"TP_TABELA_PADRAO", c.defaultTable}, {"ID_CONTA_CREDITO", 1}, {"ID_CONTA_RECEITA", 2},
                        {"ID_CENTROCUSTO", 3}, {"ID_ESTOQUE", 4}, {"ID_CLIENTE", 5}, {"ID_VENDEDOR", 6},
                        {"DT_CAIXA", QDateTime(QDate(2026, 12, 14), QTime(0, 0))}});
        openForSales();

        ASSERT_TRUE(store->StartSale());
        EXPECT_EQ(text("TP_TABELA"), QString::fromLatin1(c.table));
        EXPECT_EQ(valueOf("ID_CONTA_CREDITO").toInt(), 1);
        EXPECT_EQ(valueOf("ID_CONTA_RECEITA").toInt(), 2);
        EXPECT_EQ(valueOf("ID_CENTROCUSTO").toInt(), 3);
        EXPECT_EQ(valueOf("ID_ESTOQUE").toInt(), 4);
        EXPECT_EQ(valueOf("ID_CLIENTE").toInt(), 5);
        EXPECT_EQ(valueOf("ID_VENDEDOR").toInt(), 6);
        EXPECT_EQ(sales().field(QStringLiteral("DT_VENDA")).asDateTime(), QDateTime(QDate(2026, 12, 14), QTime(0, 0)));
        EXPECT_EQ(sales().field(QStringLiteral("DT_CAIXA")).asDateTime(), QDateTime(QDate(2026, 12, 14), QTime(0, 0)));
        sales().cancel();
    }
}

TEST_F(NewSaleTest, ACounterWithoutStockOrCustomerLeavesTheStockRowsAndNoCustomer)
{
    configure({{"ID_ESTOQUE_VENDA", 9}});
    ASSERT_TRUE(insert(QStringLiteral("STR_ESTOQUES"), {{"ID_ESTOQUE", 12}, {"TX_DESCRICAO", QStringLiteral("LOJA")}}));
    ASSERT_TRUE(store->tblEstoques.open());
    addPointOfSale({{"ID_ESTOQUE", 0}, {"ID_CLIENTE", 0}});
    openForSales();
    sistema->CurrentEmployeeId = 6;

    ASSERT_TRUE(store->StartSale());
    EXPECT_EQ(valueOf("ID_ESTOQUE").toInt(), 12);
    EXPECT_TRUE(valueOf("ID_CLIENTE").isNull());
    // The point of sale's empty salesperson wins over the logged-in one.
    EXPECT_TRUE(valueOf("ID_VENDEDOR").isNull());
}

} // namespace
} // namespace pdv::test
