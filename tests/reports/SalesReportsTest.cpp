/*
 * The tests put sales into a test database, set up a report window through its widgets and check
 * what comes out. They look at two levels: the text of the PDF made when the window shows its
 * report, and the rows the report's query returns for the window's filter. The fixture replaces
 * the window's showReport callback, so a report goes to a file in a temporary folder and its name
 * is noted in a list. An empty list therefore means that the window stopped before showing
 * anything.
 */
#include "../data/StoreFixture.h"

#include "db/ViewedReport.h"

#include "reports/relComissoesIndicacao.h"
#include "reports/relResumoVendas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

namespace pdv::test {
namespace {

// Two points of sale (cost centres 10 and 20), a referral partner at 5 %
// and one at 2 %, and their customers.
class SalesReportsTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        ASSERT_TRUE(sql(QStringLiteral("UPDATE SIS_EMPRESA SET TX_NOME = 'LOJA MODELO LTDA'")));
        addPointOfSale({{"ID_CENTROCUSTO", 10}});
        ASSERT_TRUE(insert(QStringLiteral("STR_PONTOSVENDA"),
                           {{"ID_PONTOVENDA", 2}, {"TX_NOME", QStringLiteral("CAIXA 2")}, {"ID_CENTROCUSTO", 20}}));
        // The second point of sale was inserted straight into the database, so the table is read
        // again to include it. It is then placed on point 1, whose cost centre is 10.
        ASSERT_TRUE(store->tblPontosVenda.refresh());
        ASSERT_TRUE(store->tblPontosVenda.locate(QStringLiteral("ID_PONTOVENDA"), 1));
        addSalesperson(1, QStringLiteral("ANA"));
        ASSERT_TRUE(insert(QStringLiteral("CTR_FORMASRECEBIMENTO"),
                           {{"ID_FORMARECEBIMENTO", 1}, {"TX_DESCRICAO", QStringLiteral("DINHEIRO")}}));
        ASSERT_TRUE(insert(QStringLiteral("CTR_FORMASRECEBIMENTO"),
                           {{"ID_FORMARECEBIMENTO", 2}, {"TX_DESCRICAO", QStringLiteral("CARTÃO")}}));
        ASSERT_TRUE(insert(QStringLiteral("STR_INDICACOES"),
                           {{"ID_INDICACAO", 1}, {"TX_NOME", QStringLiteral("JOÃO PARCEIRO")}, {"PR_COMISSAO", 5}}));
        ASSERT_TRUE(insert(QStringLiteral("STR_INDICACOES"),
                           {{"ID_INDICACAO", 2}, {"TX_NOME", QStringLiteral("OUTRO")}, {"PR_COMISSAO", 2}}));
        addCustomer(1, QStringLiteral("MARIA SILVA"), QVariant());
        addCustomer(2, QStringLiteral("PEDRO SOUZA"), QVariant());
        addCustomer(3, QStringLiteral("SEM INDICAÇÃO"), QVariant());
        // Customer 3 stays without a partner and is also the default buyer of addSale, so a sale
        // that should earn commission has to name buyer 1 or 2.
        ASSERT_TRUE(sql(QStringLiteral("UPDATE CTR_CLIENTES SET ID_INDICACAO = 1 WHERE ID_CLIENTE IN (1, 2)")));
    }

    void addSale(const char* code, const QDate& saleDay, const char* kind, const char* situation, double total,
                 int costCentre = 10, int buyer = 3, int form = 1)
    {
        // Static, so the numbers go on rising from one test to the next and no two sales of a run
        // share an id.
        static int id = 0;
        // The sale is made at 15:30, so a range ending on its day must cover the whole day and not
        // stop at midnight.
        ASSERT_TRUE(insert(QStringLiteral("STR_VENDAS"), {{"ID_VENDA", ++id},
                                                          {"CD_VENDA", QLatin1String(code)},
                                                          {"DT_VENDA", QDateTime(saleDay, QTime(15, 30))},
                                                          {"TP_VENDA", QLatin1String(kind)},
                                                          {"TP_SITUACAO", QLatin1String(situation)},
                                                          {"VL_TOTAL", total},
                                                          {"ID_CENTROCUSTO", costCentre},
                                                          {"ID_CLIENTE", buyer},
                                                          {"ID_VENDEDOR", 1},
                                                          {"ID_FORMARECEBIMENTO", form}}));
    }

    QString shownText()
    {
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function
        // returning QString cannot do.
        EXPECT_EQ(shown.size(), 1);
        return PdfText(pdf());
    }

    // Creates the window and redirects its report. The callback captures the fixture, so the
    // window must not outlive it; the tests keep it in a local variable.
    template <typename Window>
    std::unique_ptr<Window> openWindow()
    {
        auto window = std::make_unique<Window>(modules);
        window->showReport = [this](const ReportLayout& layout, const ReportDataSource* source) {
            // The name is noted before the PDF is written, so the list shows the attempt even when
            // writing fails.
            shown << layout.name;
            ASSERT_TRUE(WriteViewedReport(*sistema, layout, source, pdf()).ok);
        };
        return window;
    }

    // There is one path for all reports, so a second report in the same test would replace the
    // first.
    QString pdf() const { return folder.filePath(QStringLiteral("relatorio.pdf")); }

    // Five days before the 15/12/2026 that the summary window opens with, so the tests have to set
    // the range themselves.
    const QDate day{2026, 12, 10};
    QTemporaryDir folder;
    QStringList shown;
};

// Three sales match and the other four each miss on one point: kind, cost centre, a day after the
// range or a day before it. A leak thus shows which filter failed.
TEST_F(SalesReportsTest, TheSummaryOfAllFiscalSalesListsEverySituationOfTheRangeAndPointOfSale)
{
    PDV_REQUIRE_PDF_TEXT();
    addSale("000101", day, "C", "A", 10);
    addSale("000102", day.addDays(1), "C", "E", 250.5, 10, 3, 2);
    addSale("000103", day.addDays(2), "C", "X", 1000);
    addSale("000104", day, "B", "E", 7);                // counter sale
    addSale("000105", day, "C", "E", 8, 20);            // the other point of sale
    addSale("000106", day.addDays(3), "C", "E", 9);     // after the range
    addSale("000107", day.addDays(-1), "C", "E", 11);   // before it

    auto window = openWindow<relResumoVendas>();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Resumo de Vendas"));
    EXPECT_EQ(window->edtDataInicial()->text(), QStringLiteral("15/12/2026"));
    EXPECT_FALSE(window->cbxForma()->isEnabled());
    EXPECT_EQ(window->cbxSituacao()->currentText(), QStringLiteral("Emitida"));
    window->edtDataInicial()->setText(QStringLiteral("10/12/2026"));
    window->edtDataFinal()->setText(QStringLiteral("12/12/2026"));
    window->cbxTipoVenda()->setCurrentText(QStringLiteral("Cupom"));
    window->cbxSituacao()->setCurrentText(QStringLiteral("Todos"));
    window->Visualizar();

    // The two spaces in the name belong to it. The check is fatal because the PDF read next exists
    // only if a report was shown.
    ASSERT_EQ(shown, QStringList{QStringLiteral("Resumo de  Vendas - PDV")});
    const QString text = shownText();
    // With all situations chosen, the unfinished and the cancelled sale count in the total as
    // well: 10 + 250.50 + 1,000 = 1,260.50.
    for (const char* expected :
         {"Sistema Orvalis", "Resumo Diário de Vendas", "LOJA MODELO LTDA", "10/12/2026 - 12/12/2026",
          "Código Data Tipo Forma de Recebimento Vendedor Valor", "000101 10/12/2026 Cupom DINHEIRO ANA $10,00",
          "000102 11/12/2026 Cupom CARTÃO ANA $250,50", "000103 12/12/2026 Cupom DINHEIRO ANA $1.000,00",
          "Valor Total $1.260,50"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    }
    for (const char* absent : {"000104", "000105", "000106", "000107", "(Emitidas)", "(Canceladas)"})
        EXPECT_FALSE(text.contains(QLatin1String(absent))) << absent;
}

// One window serves all the cases, so each case sets the situation, form and order again and
// inherits nothing. The kind of sale is left as the window opens it, which lets both through:
// 000201 is C and 000202 is B.
TEST_F(SalesReportsTest, TheSummaryFiltersBySituationPaymentFormAndOrder)
{
    addSale("000201", day, "C", "E", 30);
    addSale("000202", day, "B", "E", 20, 10, 3, 2);
    addSale("000203", day, "C", "X", 10);
    auto window = openWindow<relResumoVendas>();
    window->edtDataInicial()->setText(QStringLiteral("10/12/2026"));
    window->edtDataFinal()->setText(QStringLiteral("10/12/2026"));

    // The codes are listed in the expected order. By code 000201 comes first; by value 000202
    // does, since 20 is less than 30. The title is the suffix for the chosen situation and is
    // empty when all are taken.
    const struct {
        const char* name;
        const char* situation;
        const char* form; // empty: "Todos"
        bool byValue;
        QStringList codes;
        const char* title;
    } cases[] = {
        {"issued by code", "Emitida", "", false, {"000201", "000202"}, "(Emitidas)"},
        {"issued by value", "Emitida", "", true, {"000202", "000201"}, "(Emitidas)"},
        {"cancelled", "Cancelada", "", false, {"000203"}, "(Canceladas)"},
        {"card only", "Todos", "CARTÃO", false, {"000202"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->cbxSituacao()->setCurrentText(QLatin1String(c.situation));
        // An empty form ticks the box for all forms; otherwise the box is cleared and the form is
        // picked below.
        window->chkTodasFormas()->setChecked(QByteArray(c.form).isEmpty());
        if (!QByteArray(c.form).isEmpty())
            window->cbxForma()->setCurrentText(QString::fromUtf8(c.form));
        (c.byValue ? window->rbtValor() : window->rbtCodigo())->setChecked(true);
        // The filter goes straight from the window to the query, so order and suffix can be
        // checked without making a PDF.
        const auto rows = SalesSummaryReport::Rows(sistema->connection(), window->filter(), QString());
        ASSERT_TRUE(rows);
        QStringList codes;
        for (int row = 0; row < rows->rowCount(); ++row)
            codes << rows->value(row, QStringLiteral("CD_VENDA")).toString();
        EXPECT_EQ(codes, c.codes);
        // The suffix travels as a column of the rows, so reading the first one is enough; each
        // case expects at least one sale.
        EXPECT_EQ(rows->value(0, QStringLiteral("TX_SITUACAO")).toString(), QLatin1String(c.title));
    }
}

// With either date empty, the window shows one message naming that date and makes no report.
TEST_F(SalesReportsTest, TheSummaryNeedsBothDates)
{
    auto window = openWindow<relResumoVendas>();
    const struct {
        const char* start;
        const char* end;
        const char* message;
    } cases[] = {{"", "10/12/2026", "Preencha a data inicial"}, {"10/12/2026", "", "Preencha a data final"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Cleared for each case, as the check compares the full list of messages.
        dialogs.clear();
        window->edtDataInicial()->setText(QLatin1String(c.start));
        window->edtDataFinal()->setText(QLatin1String(c.end));
        window->Visualizar();
        EXPECT_EQ(dialogs.texts(), QStringList{QLatin1String(c.message)});
    }
    EXPECT_TRUE(shown.isEmpty());
}

// Commission is due on issued sales to the partner's customers, at either point of sale. At 5 %
// the sale of 100 gives 5 and the one of 250 gives 12.50, so the totals are 350 and 17.50. Each of
// the other sales fails on its situation or its customer.
TEST_F(SalesReportsTest, ReferralCommissionsAreDueOnIssuedSalesOnly)
{
    PDV_REQUIRE_PDF_TEXT();
    addSale("000301", day, "C", "E", 100, 10, 1);
    addSale("000302", day, "B", "E", 250, 20, 2);
    addSale("000303", day, "C", "X", 80, 10, 1);  // cancelled: no commission
    addSale("000304", day, "C", "I", 40, 10, 1);  // number voided
    addSale("000305", day, "C", "A", 30, 10, 2);  // not finished
    addSale("000306", day, "C", "E", 500, 10, 3); // a customer without the partner

    auto window = openWindow<relComissoesIndicacao>();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Relatório de Comissões por Indicação"));
    // The first attempt has no partner chosen and must end in the message. The same window then
    // goes on, so the refusal must not block a later report.
    window->Visualizar();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Selecione a Indicação")});
    EXPECT_TRUE(shown.isEmpty());

    window->cbxIndicacao()->setCurrentText(QStringLiteral("JOÃO PARCEIRO"));
    window->edtDataInicial()->setText(QStringLiteral("01/12/2026"));
    window->edtDataFinal()->setText(QStringLiteral("10/12/2026"));
    window->Visualizar();
    ASSERT_EQ(shown, QStringList{QStringLiteral("Comissões por Indicação")});
    const QString text = shownText();
    for (const char* expected :
         {"Relatório de Comissões por Indicação", "LOJA MODELO LTDA",
          "Indicação: JOÃO PARCEIRO - Período: 01/12/2026 a 10/12/2026",
          "Nota Fiscal Emissão Cliente Valor Venda Comissão Vlr.Comissão",
          "000301 10/12/2026 MARIA SILVA 100,00 5,00 % 5,00", "000302 10/12/2026 PEDRO SOUZA 250,00 5,00 % 12,50",
          "Total Geral 350,00 17,50"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    }
    // With all points of sale included, the subtitle leaves out its point of sale part; the next
    // test has it.
    for (const char* absent : {"000303", "000304", "000305", "000306", "Ponto de Venda:"})
        EXPECT_FALSE(text.contains(QLatin1String(absent))) << absent;
}

// The two sales differ in cost centre as well as in buyer, but both buyers belong to the partner,
// so it is the point of sale that decides which one is listed.
TEST_F(SalesReportsTest, ReferralCommissionsOfOnePointOfSale)
{
    addSale("000401", day, "C", "E", 100, 10, 1);
    addSale("000402", day, "C", "E", 250, 20, 2);
    auto window = openWindow<relComissoesIndicacao>();
    EXPECT_TRUE(window->chkTodos()->isChecked());
    EXPECT_FALSE(window->btnImprimir40()->isEnabled());
    window->cbxIndicacao()->setCurrentText(QStringLiteral("JOÃO PARCEIRO"));
    window->edtDataInicial()->setText(QStringLiteral("10/12/2026"));
    window->edtDataFinal()->setText(QStringLiteral("10/12/2026"));
    window->cbxPontoVenda()->setCurrentText(QStringLiteral("CAIXA 2"));
    // The choice of CAIXA 2 takes effect with this box cleared. That point has cost centre 20,
    // which leaves 000402.
    window->chkTodos()->setChecked(false);
    const auto rows = ReferralCommissionReport::Rows(sistema->connection(), window->filter(), QString());
    ASSERT_TRUE(rows);
    // Fatal, because the checks below read row 0.
    ASSERT_EQ(rows->rowCount(), 1);
    EXPECT_EQ(rows->value(0, QStringLiteral("CD_VENDA")).toString(), QStringLiteral("000402"));
    // 5 % of 250.
    EXPECT_DOUBLE_EQ(rows->value(0, QStringLiteral("VL_COMISSAO")).toDouble(), 12.5);
    EXPECT_EQ(rows->value(0, QStringLiteral("TX_SUBTITULO")).toString(),
              QStringLiteral("Indicação: JOÃO PARCEIRO - Período: 10/12/2026 a 10/12/2026  Ponto de Venda: CAIXA 2"));
}

} // namespace
} // namespace pdv::test
