/*
 * Renders the customer sheet through the report viewer and reads back the drawn texts, in drawing
 * order, to compare them with the rows inserted in SetUp. The helper sheetTexts() takes one
 * customer id from reading to finished pages, and between() cuts out the part that lies between
 * two headings. Further tests cover the stored layout, which the viewer saves on first use and the
 * designer can change, and the message for a customer that does not exist.
 */
#include "../data/DataModulesFixture.h"

#include "customers/CustomerSheetReport.h"
#include "reports/ReportPreview.h"
#include "reports/frmEditarRelatorio.h"
#include "reports/frmVisualizarRelatorio.h"

#include "platform/report/ReportLayout.h"

namespace pdv::test {
namespace {

// A customer with two bank references, one commercial reference and three
// purchases, a customer with none, and someone else's purchase that must
// not show on either sheet.
class CustomerSheetReportTest : public DataModulesFixture {
protected:
    // The base SetUp runs first because the statements after it need the database it prepares. A
    // fatal failure here, even one inside the helpers, makes GoogleTest skip the test body.
    void SetUp() override
    {
        DataModulesFixture::SetUp();
        ASSERT_TRUE(sql(QStringLiteral("UPDATE SIS_EMPRESA SET TX_NOME = 'LOJA MODELO LTDA'")));
        // Nearly every printed field has its own distinct value, so a text found on the sheet
        // points to one column. DT_COMPRA and DT_ATUALIZACAO are one day apart to show which of
        // the two gets printed.
        ASSERT_TRUE(insert(QStringLiteral("CTR_CLIENTES"),
                           {{"ID_CLIENTE", 1},
                            {"TX_NOME", QStringLiteral("MARIA DA SILVA")},
                            {"TX_CPF", QStringLiteral("123.456.789-09")},
                            {"TX_CNPJ", QStringLiteral("11.222.333/0001-81")},
                            {"TX_CI", QStringLiteral("12.345.678-9")},
                            {"TX_ENDERECO", QStringLiteral("RUA DAS FLORES")},
                            {"NR_NUMERO", 100},
                            {"TX_COMPLEMENTO", QStringLiteral("apto 2")},
                            {"TX_BAIRRO", QStringLiteral("CENTRO")},
                            {"TX_CIDADE", QStringLiteral("SÃO PAULO")},
                            {"TX_ESTADO", QStringLiteral("SP")},
                            {"TX_CEP", QStringLiteral("01001-000")},
                            {"TX_FANTASIA", QStringLiteral("ATELIÊ MARIA")},
                            {"TX_PAI_NOME", QStringLiteral("JOSÉ DA SILVA")},
                            {"TX_MAE_NOME", QStringLiteral("ANA DA SILVA")},
                            {"TX_TELEFONE", QStringLiteral("(11) 3333-4444")},
                            {"TX_FAX", QStringLiteral("(11) 3333-4445")},
                            {"TX_CELULAR", QStringLiteral("(11) 99999-8888")},
                            {"TX_EMAIL", QStringLiteral("maria@exemplo.com.br")},
                            {"DT_NASCIMENTO", QDateTime(QDate(1980, 7, 15), QTime())},
                            {"DT_COMPRA", QDateTime(QDate(2024, 3, 1), QTime())},
                            {"DT_ATUALIZACAO", QDateTime(QDate(2024, 3, 2), QTime(10, 30))}}));
        // Only an id and a name, so all the lists on this customer's sheet must come out empty.
        ASSERT_TRUE(insert(QStringLiteral("CTR_CLIENTES"), {{"ID_CLIENTE", 2}, {"TX_NOME", QStringLiteral("PEDRO SEM FICHA")}}));
        bank(1, QStringLiteral("BANCO DO BRASIL"), QStringLiteral("2010"), QStringLiteral("S"), QStringLiteral("CONTA SALÁRIO"));
        // The null notes must still print as an empty text, which keeps the number of texts per
        // row constant.
        bank(2, QStringLiteral("CAIXA ECONÔMICA"), QStringLiteral("2015"), QStringLiteral("N"), QString());
        ASSERT_TRUE(insert(QStringLiteral("CTR_CLIENTES_COMERCIAIS"), {{"ID_REFERENCIA", 1},
                                                                       {"ID_CLIENTE", 1},
                                                                       {"TX_EMPRESA", QStringLiteral("TECIDOS ARAÚJO")},
                                                                       {"TX_DESDE", QStringLiteral("2018")},
                                                                       {"TX_FREQUENCIA", QStringLiteral("MENSAL")},
                                                                       {"TX_MEDIA", QStringLiteral("R$ 200")},
                                                                       {"TX_OBSERVACOES", QStringLiteral("BOM PAGADOR")},
                                                                       {"TX_CONTATO", QStringLiteral("CARLOS")}}));
        // The amounts exercise the number format: 1234.5 needs a thousands separator and a second
        // decimal, and the quantity 0.5 a decimal comma.
        purchase(1, 1, QDate(2024, 1, 5), 1234.5, 2, QStringLiteral("DINHEIRO"));
        purchase(2, 1, QDate(2024, 2, 10), 15.25, 1, QStringLiteral("CARTÃO"));
        purchase(3, 1, QDate(2024, 3, 1), 100, 0.5, QStringLiteral("CREDIÁRIO"));
        // Belongs to customer 3, for whom no customer row is added. Its value of 777.77 occurs
        // nowhere else, so it is easy to detect on the wrong sheet.
        purchase(4, 3, QDate(2024, 3, 1), 777.77, 9, QStringLiteral("DINHEIRO"));
    }

    // Adds a bank reference for customer 1; the customer is fixed, and id is the key of the
    // reference itself.
    void bank(int id, const QString& name, const QString& since, const QString& cheque, const QString& notes)
    {
        ASSERT_TRUE(insert(QStringLiteral("CTR_CLIENTES_BANCOS"), {{"ID_REFERENCIA", id},
                                                                   {"ID_CLIENTE", 1},
                                                                   {"TX_BANCO", name},
                                                                   {"TX_DESDE", since},
                                                                   {"TP_CHEQUE", cheque},
                                                                   {"TX_OBSERVACOES", notes}}));
    }

    // Stores the sale with a time of 15:45, while the sheet is expected to print the date alone.
    // The term and the point of sale are the same for every purchase.
    void purchase(int id, int customerId, const QDate& day, double value, double quantity, const QString& form)
    {
        ASSERT_TRUE(insert(QStringLiteral("STR_CLIENTES_MOVIMENTO"), {{"ID_ITEM", id},
                                                                      {"ID_CLIENTE", customerId},
                                                                      {"DT_VENDA", QDateTime(day, QTime(15, 45))},
                                                                      {"VL_VENDA", value},
                                                                      {"NR_QUANTIDADE", quantity},
                                                                      {"TX_FORMA", form},
                                                                      {"TX_PRAZO", QStringLiteral("30 DIAS")},
                                                                      {"TX_PONTOVENDA", QStringLiteral("CAIXA 1")}}));
    }

    // The texts of the sheet as the viewer draws it, every page.
    QStringList sheetTexts(int customerId)
    {
        const auto data = CustomerSheetReport::Read(sistema->connection(), customerId, QStringLiteral("LOJA MODELO LTDA"));
        // A fatal assertion needs a function that returns void, so the failure is recorded here
        // and the empty list returned separately.
        EXPECT_TRUE(data);
        if (!data)
            return {};
        // The viewer is given a pointer into data. As data is declared first it is destroyed last,
        // so the pointer stays valid for as long as the viewer exists.
        frmVisualizarRelatorio viewer(*sistema, CustomerSheetReport::Layout(), &data->source());
        // Must come before the pages are read, and it also stores the layout as a template, which
        // the test of the first preview relies on.
        viewer.Open();
        QStringList texts;
        for (const ReportPage& page : viewer.preview()->pages())
            texts += page.texts();
        return texts;
    }

    // The texts from `from` up to (not including) `to`.
    static QStringList between(const QStringList& texts, const QString& from, const QString& to)
    {
        const qsizetype first = texts.indexOf(from);
        // The search starts at the first heading, so an earlier occurrence of the closing text is
        // passed over.
        const qsizetype last = texts.indexOf(to, first);
        EXPECT_GE(first, 0) << from.toStdString();
        EXPECT_GT(last, first) << to.toStdString();
        // With the headings at positions 4 and 9 this returns the four texts from 5 to 8. A
        // missing heading has already been reported above and gives an empty list.
        return first < 0 || last < first ? QStringList() : texts.mid(first + 1, last - first - 1);
    }
};

// Checks the single fields by presence, but the three lists by exact sequence, so a missing, extra
// or misplaced cell fails.
TEST_F(CustomerSheetReportTest, TheSheetShowsTheCustomerItsReferencesAndPurchasesWithTotals)
{
    const QStringList texts = sheetTexts(1);

    for (const char* expected : {"Ficha de Clientes", "LOJA MODELO LTDA", "MARIA DA SILVA", "123.456.789-09",
                                 "11.222.333/0001-81", "12.345.678-9", "RUA DAS FLORES 100 apto 2", "CENTRO",
                                 "SÃO PAULO", "ATELIÊ MARIA", "JOSÉ DA SILVA / ANA DA SILVA", "SP", "01001-000",
                                 "(11) 3333-4444", "(11) 3333-4445", "(11) 99999-8888", "maria@exemplo.com.br",
                                 "15/07/1980"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    // "Última Compra" shows when the record was last changed.
    EXPECT_EQ(texts.at(texts.indexOf(QStringLiteral("Última Compra")) + 1), QStringLiteral("02/03/2024"));

    // Captions first, then four texts per reference in the order they were added. The final empty
    // text is the second bank's missing note.
    EXPECT_EQ(between(texts, QStringLiteral("Referências Bancárias"), QStringLiteral("Referências Comerciais")),
              QStringList({"Banco", "Desde", "Cheque", "Observações",
                           "BANCO DO BRASIL", "2010", "S", "CONTA SALÁRIO",
                           "CAIXA ECONÔMICA", "2015", "N", ""}));
    EXPECT_EQ(between(texts, QStringLiteral("Referências Comerciais"), QStringLiteral("Movimento Financeiro")),
              QStringList({"Empresa", "Desde", "Frequencia", "Média", "Observações", "Contato",
                           "TECIDOS ARAÚJO", "2018", "MENSAL", "R$ 200", "BOM PAGADOR", "CARLOS"}));
    // Each purchase prints seven texts, the last being the empty notes. Dates have two-digit years
    // here, while the customer's own dates have four.
    EXPECT_EQ(between(texts, QStringLiteral("Movimento Financeiro"), QStringLiteral("Total")),
              QStringList({"Data Venda", "Quant.", "Forma", "Prazo", "Loja", "Valor", "Observações",
                           "05/01/24", "2", "DINHEIRO", "30 DIAS", "CAIXA 1", "1.234,50", "",
                           "10/02/24", "1", "CARTÃO", "30 DIAS", "CAIXA 1", "15,25", "",
                           "01/03/24", "0,5", "CREDIÁRIO", "30 DIAS", "CAIXA 1", "100,00", ""}));
    const qsizetype total = texts.indexOf(QStringLiteral("Total"));
    ASSERT_GE(total, 0);
    // The totals follow from the three purchases: 2 + 1 + 0.5 gives 3,5, and 1234.50 + 15.25 +
    // 100.00 gives 1.349,75. The foreign purchase would have changed both.
    EXPECT_EQ(texts.mid(total + 1, 2), QStringList({"3,5", "1.349,75"}));
    // Searched in the printed form, with a decimal comma, since 777.77 would never match a text on
    // the sheet.
    EXPECT_FALSE(texts.contains(QStringLiteral("777,77")));
}

// With no details the headings, captions and totals are still printed, only without rows between
// them.
TEST_F(CustomerSheetReportTest, ACustomerWithoutDetailsPrintsEmptyListsWithZeroTotals)
{
    const QStringList texts = sheetTexts(2);

    EXPECT_TRUE(texts.contains(QStringLiteral("PEDRO SEM FICHA")));
    EXPECT_EQ(between(texts, QStringLiteral("Referências Bancárias"), QStringLiteral("Referências Comerciais")),
              QStringList({"Banco", "Desde", "Cheque", "Observações"}));
    EXPECT_EQ(between(texts, QStringLiteral("Referências Comerciais"), QStringLiteral("Movimento Financeiro")),
              QStringList({"Empresa", "Desde", "Frequencia", "Média", "Observações", "Contato"}));
    const qsizetype total = texts.indexOf(QStringLiteral("Total"));
    ASSERT_GE(total, 0);
    // The seven captions stand directly before "Total", which leaves no room for a purchase row.
    EXPECT_EQ(texts.mid(total - 7, 7),
              QStringList({"Data Venda", "Quant.", "Forma", "Prazo", "Loja", "Valor", "Observações"}));
    // An empty list adds up to zero, and each total keeps its own format: the quantity without
    // decimals, the value with two.
    EXPECT_EQ(texts.mid(total + 1, 2), QStringList({"0", "0,00"}));
}

TEST_F(CustomerSheetReportTest, TheFirstPreviewStoresTheLayoutUnderItsTemplateName)
{
    // Called only for its effect: opening the viewer writes the layout to SIS_RELATORIOS. The
    // returned texts are not needed.
    sheetTexts(1);
    const QVariant stored = value(QStringLiteral("SELECT TL_RELATORIO FROM SIS_RELATORIOS WHERE TX_RELATORIO = ?"),
                                  {CustomerSheetReport::TemplateName});
    ReportLayout layout;
    // Must succeed before the comparison, because the layout is filled in by this call.
    ASSERT_TRUE(ReportLayout::fromJson(stored.toByteArray(), &layout).ok);
    // Comparing the parsed layout, and not the raw bytes, shows that nothing is lost when it is
    // written and read back.
    EXPECT_EQ(layout, CustomerSheetReport::Layout());
}

// Edits the layout in the designer, saves it, and prints again to see that the change takes
// effect.
TEST_F(CustomerSheetReportTest, AListChangedInTheDesignerPrintsAsChanged)
{
    frmEditarRelatorio designer(*sistema, CustomerSheetReport::Layout(), {});
    // Bands are counted from 0, so 2 is the third list, the purchases. The three copies expected
    // below confirm this, as customer 1 has three purchases but only two bank references and one
    // commercial one.
    ASSERT_TRUE(designer.editor().setCurrentBand({ReportBandRef::Kind::SubReportDetail, 2}));
    // The new element is left selected, which is why the next call can set its text without naming
    // it. The bracketed column is replaced by each row's value when printing.
    ASSERT_TRUE(designer.addToCurrentBand(ReportNewElement::Text).isValid());
    ASSERT_TRUE(designer.editor().setSelectedText(QStringLiteral("Vendido em [TX_PONTOVENDA]")));
    // Has to come before the sheet is drawn. sheetTexts() still passes the built-in layout, so the
    // added text can only come from the saved one.
    ASSERT_TRUE(designer.save());

    const QStringList texts = sheetTexts(1);
    EXPECT_EQ(texts.count(QStringLiteral("Vendido em CAIXA 1")), 3);
    // The other lists must keep printing after a change to just one of them.
    EXPECT_TRUE(texts.contains(QStringLiteral("BANCO DO BRASIL")));
}

TEST_F(CustomerSheetReportTest, ASheetOfACustomerThatIsGoneSaysSoAndShowsNothing)
{
    // No customer has id 99. The one message is expected to be the only dialog shown.
    ShowCustomerSheet(nullptr, modules, 99);
    EXPECT_EQ(dialogs.texts(), QStringList({"Cliente não encontrado."}));
}

} // namespace
} // namespace pdv::test
