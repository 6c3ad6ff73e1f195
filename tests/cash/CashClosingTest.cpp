/*
 * Checks the cash closing from three sides: the window frmFechamentoCaixa, the text built by
 * CashClosingReport, and the ways that text leaves the program (the file fechamento.dat, a receipt
 * printer, a print preview). A test fills the store with busyDay() or openShop() and constructs
 * the window afterwards, so that it starts from those rows, then drives it through its methods,
 * fields or buttons. Questions are answered by queueing an answer in `dialogs` before the call
 * that asks. Results are read back from the window's fields, the point-of-sale row and the files
 * in Paths::ExeDir().
 */
#include "CashFixture.h"

#include "cash/CashClosingFile.h"
#include "cash/CashClosingReport.h"
#include "widgets/CurrencyEdit.h"
#include "cash/frmFechamentoCaixa.h"

#include "platform/settings/Paths.h"
#include "platform/ui/PanelStatusBar.h"

#include <QDateEdit>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>

namespace pdv::test {
namespace {

// PDV_SOURCE_DIR is joined to the rest at compile time, so the path leads into the source tree and
// a regenerated file replaces the one kept with the sources.
const QString kGolden = QStringLiteral(PDV_SOURCE_DIR "/tests/cash/golden/fechamento_caixa.txt");

class CashClosingTest : public CashFixture {
protected:
    // Ids of the payment forms: busyDay() inserts the forms under these numbers and its
    // receivables refer to them by the same numbers.
    enum Form { Cash = 1, Card = 2, Cheque = 3 };

    // A day with sales in several payment forms, an exchange voucher with
    // a returned product, a cancelled and a waiting sale, two sellers,
    // expenses, a store-credit receipt whose document number is also a
    // sale's, and movements of another day and another point of sale.
    void busyDay()
    {
        // The opening balance of 100,00 is part of the expected final balances, as in 100 + 200 -
        // 47,50 = 252,50 for this day.
        openShop({{"DT_CAIXA", at(day)},
                  {"VL_SALDO_INICIAL", 100.0},
                  {"TP_VENDA_INICIO", QStringLiteral("B")},
                  {"NR_LINHAS_CORTE", 3}});
        addPaymentForm(Cash, QStringLiteral("Dinheiro"));
        addPaymentForm(Card, QStringLiteral("CARTAO CREDITO"));
        addPaymentForm(Cheque, QStringLiteral("CHEQUE"));
        addSalesperson(1, QStringLiteral("ANA"));
        addSalesperson(2, QStringLiteral("MARIA APARECIDA DA SILVA"));
        const int shirt = addProduct(QStringLiteral("001"), QStringLiteral("7890000000017"), 50);
        const int trousers = addProduct(QStringLiteral("002"), QStringLiteral("7890000000024"), 50,
                                        {{"TX_DESCRICAO", QStringLiteral("CALÇA JEANS MASCULINA")}});
        const int fabric = addProduct(QStringLiteral("003"), QStringLiteral("7890000000031"), 30);

        // The values follow the field order of Sale: total 150, discount 5, seller 1, 3 items. The
        // two sale receivables below split the total into 100 in cash and 50 by card.
        addSale({101, QStringLiteral("000101"), QStringLiteral("P1"), QStringLiteral("C"), QStringLiteral("E"), 150, 5, 1, 3});
        addSaleItem(101, shirt, 2);
        addSaleItem(101, trousers, 1);
        // The store-credit receipt further down also carries document number 101. A total that
        // matched receivables to sales by number alone, without the origin, would add its 40 to
        // this sale's 100.
        addReceivable(101, Cash, 100);
        addReceivable(101, Card, 50);
        addSale({102, QStringLiteral("000102"), QString(), QStringLiteral("B"), QStringLiteral("E"), 80, 0, 2, 2});
        addSaleItem(102, shirt, 2);
        // This is the one cash receivable that belongs to a sale of kind B, hence the cash line of
        // 80,00 expected under that filter.
        addReceivable(102, Cash, 80);
        addSale({103, QStringLiteral("000103"), QStringLiteral("P2"), QStringLiteral("C"), QStringLiteral("E"), 45.5, 2.5, 2, 1});
        addSaleItem(103, fabric, 1.5);
        addReceivable(103, Cheque, 45.5);
        // The returned trousers give a negative total and a negative quantity. The drawer total
        // proposed by the window includes the -20 (100 + 80 - 20 + 40 = 200), whereas the report's
        // expected cash line is 180, the 100 and 80 without it.
        addSale({104, QStringLiteral("000104"), QStringLiteral("T1"), QStringLiteral("C"), QStringLiteral("E"), -20, 0, 1, 1});
        addSaleItem(104, trousers, -1);
        addReceivable(104, Cash, -20);
        // Sales 105 and 106 get items but no receivables, so they can appear in the lists of sales
        // without changing the payment totals.
        addSale({105, QStringLiteral("000105"), QString(), QStringLiteral("C"), QStringLiteral("X"), 60, 0, 1, 5});
        addSaleItem(105, shirt, 5);
        addSale({106, QStringLiteral("000106"), QStringLiteral("P3"), QStringLiteral("B"), QStringLiteral("A"), 30, 0, 2, 1});
        addSaleItem(106, shirt, 1);
        // Another day and another point of sale.
        addSale({107, QStringLiteral("000107"), QString(), QStringLiteral("C"), QStringLiteral("E"), 999, 0, 1, 9,
                 day.addDays(-1)});
        addSaleItem(107, shirt, 9);
        addReceivable(107, Cash, 999, QStringLiteral("STR"), day.addDays(-1));
        // The empty cash date means the fixture's day, so the neighbouring cost centre is what
        // must keep this sale out. Its 888, like the 999 of the day before, would stand out in a
        // wrong total.
        addSale({108, QStringLiteral("000108"), QString(), QStringLiteral("C"), QStringLiteral("E"), 888, 0, 1, 8, {},
                 CostCentre + 1});
        // A store-credit receipt in cash: in the drawer, not a sale.
        addReceivable(101, Cash, 40, QStringLiteral("CTR"));

        // The day's expenses are 35,50 + 12 = 47,50; the 7 paid the day before must stay out of
        // that sum.
        addExpense(QStringLiteral("ENTREGA"), 35.5);
        addExpense(QStringLiteral("MATERIAL DE LIMPEZA E ESCRITORIO"), 12);
        addExpense(QStringLiteral("ONTEM"), 7, day.addDays(-1));
    }

    // Returns the expected lines, or an empty list when the file cannot be opened, which the
    // calling test treats as a failure.
    static QStringList readGolden()
    {
        QFile file(kGolden);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // The file ends with a line break, so "a\nb\n" splits into "a", "b" and an empty string.
        // Just that last one is dropped, which keeps a blank line that really ends the report.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    // Regenerates the golden file when PDV_UPDATE_GOLDEN is set; the diff
    // is then reviewed by hand.
    static void updateGolden(const QStringList& lines)
    {
        // A variable that is set but empty counts as not set. After a regeneration the caller
        // reads back the file just written, so the comparison in that run says nothing about the
        // report.
        if (qEnvironmentVariableIsEmpty("PDV_UPDATE_GOLDEN"))
            return;
        QFile file(kGolden);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The closing line break added here is the one readGolden() takes off again, so both
        // functions must change together.
        file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }

    // The report as the window shows it, one entry per line. An empty memo gives a list with one
    // empty string, not an empty list.
    QStringList memo(frmFechamentoCaixa& window)
    {
        return window.mmoRelatorio()->toPlainText().split(QLatin1Char('\n'));
    }
};

TEST_F(CashClosingTest, TheWindowProposesTheDrawerBalance)
{
    busyDay();
    frmFechamentoCaixa window(modules);

    EXPECT_EQ(window.windowTitle(), QStringLiteral("Fechamento de Caixa"));
    EXPECT_EQ(window.dteData()->date(), day);
    EXPECT_TRUE(window.dteData()->isReadOnly()); // "LOJA"
    EXPECT_EQ(window.edtSaldoInicial()->text(), QStringLiteral("100,00"));
    // Cash of every origin: 100 + 80 - 20 of sales, 40 of a store-credit receipt.
    EXPECT_EQ(window.edtTotalDinheiro()->text(), QStringLiteral("200,00"));
    EXPECT_EQ(window.edtTotalDespesas()->text(), QStringLiteral("47,50"));
    // Opening balance plus cash minus expenses: 100 + 200 - 47,50 = 252,50.
    EXPECT_EQ(window.edtSaldoFinal()->text(), QStringLiteral("252,50"));
    // busyDay() stores B in TP_VENDA_INICIO, yet the window is expected to start with T. With C
    // stored, the F11 test expects it to start on "Cupom Fiscal".
    EXPECT_EQ(window.saleKind(), QStringLiteral("T"));
    EXPECT_EQ(window.stbStatus()->panelText(1), QStringLiteral("Todas"));
}

TEST_F(CashClosingTest, TheReportOfABusyDayMatchesTheGoldenFile)
{
    busyDay();
    frmFechamentoCaixa window(modules);
    // The typed balance replaces the proposed 252,50 before the report is built, so the golden
    // text belongs to a final balance of 50,00.
    window.edtSaldoFinal()->setText(QStringLiteral("50,00"));

    ASSERT_TRUE(window.Visualizar());

    const QStringList lines = memo(window);
    // This must come before readGolden(), so that a run that regenerates the file compares against
    // the new text.
    updateGolden(lines);
    const QStringList golden = readGolden();
    ASSERT_FALSE(golden.isEmpty()) << kGolden.toStdString();
    EXPECT_EQ(lines, golden);
    // No line may be longer than 43 characters; the long seller and expense names in busyDay() put
    // this limit to the test.
    for (const QString& line : lines)
        EXPECT_LE(line.size(), 43) << line.toStdString();
    // The report's cash line is only the sales' cash.
    EXPECT_EQ(window.edtTotalDinheiro()->text(), QStringLiteral("180,00"));
    // The cursor has to be back at the start, so that the memo shows the report from its first
    // line.
    EXPECT_EQ(window.mmoRelatorio()->textCursor().position(), 0);
}

TEST_F(CashClosingTest, TheSaleKindFilterLimitsTheSaleSectionsOnly)
{
    busyDay();
    // Cash per kind: C expects 100 from sale 101, B expects 80 from sale 102, and T expects their
    // sum of 180. Sale 104 is of kind C, but its -20 is not taken off. The cancelled sale 105 and
    // the waiting sale 106 are still listed under their kinds.
    const struct {
        QString kind;
        QStringList listed;
        QString cashLine;
    } cases[] = {
        {QStringLiteral("C"), {QStringLiteral("000101"), QStringLiteral("000103"), QStringLiteral("000104"), QStringLiteral("000105")},
         QStringLiteral(" Dinheiro                           100,00")},
        {QStringLiteral("B"), {QStringLiteral("000102"), QStringLiteral("000106")},
         QStringLiteral(" Dinheiro                            80,00")},
        {QStringLiteral("T"),
         {QStringLiteral("000101"), QStringLiteral("000102"), QStringLiteral("000103"), QStringLiteral("000104"),
          QStringLiteral("000105"), QStringLiteral("000106")},
         QStringLiteral(" Dinheiro                           180,00")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        // The report is built without a window, so the input has to carry the expenses total that
        // the window would otherwise supply.
        CashClosingReport::Input input;
        input.date = day;
        input.costCentre = CostCentre;
        input.saleKind = c.kind;
        input.expensesTotal = Currency::fromDouble(47.5);
        const auto report = CashClosingReport::Build(sistema->connection(), input);
        ASSERT_TRUE(report);
        QStringList listed;
        // Lines that begin with a blank and a sale code are picked out, and mid(1, 6) turns "
        // 000101..." into "000101". The prefix also fits 000107 and 000108, so a sale of the other
        // day or cost centre would make the comparison fail.
        for (const QString& line : report->lines)
            if (line.startsWith(QLatin1String(" 0001")))
                listed << line.mid(1, 6);
        // The question is which sales appear, not where or how often, so repeats and order are
        // removed before comparing.
        listed.removeDuplicates();
        listed.sort();
        EXPECT_EQ(listed, c.listed);
        EXPECT_TRUE(report->lines.contains(c.cashLine));
        // Expenses are not filtered.
        EXPECT_TRUE(report->lines.contains(QStringLiteral(" ENTREGA                             35,50")));
    }
}

TEST_F(CashClosingTest, F11CyclesTheSaleKind)
{
    openShop({{"DT_CAIXA", at(day)}, {"TP_VENDA_INICIO", QStringLiteral("C")}});
    frmFechamentoCaixa window(modules);
    // The key goes to a control inside the window, so the window has to be shown and active first.
    showActive(window);
    const QStringList expected{QStringLiteral("Cupom Fiscal"), QStringLiteral("Venda Balcão"), QStringLiteral("Todas"),
                               QStringLiteral("Cupom Fiscal")};
    QStringList seen{window.stbStatus()->panelText(1)};
    // Three presses go once round the three kinds: the fourth text recorded must equal the first.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(window.edtSaldoFinal(), Qt::Key_F11);
        seen << window.stbStatus()->panelText(1);
    }
    EXPECT_EQ(seen, expected);
}

TEST_F(CashClosingTest, ClosingStoresTheBalanceAndHandsTheReportToTheExport)
{
    openShop({{"DT_CAIXA", at(day)}, {"VL_SALDO_INICIAL", 100.0}, {"VL_SALDO_FINAL", 100.0}});
    addPaymentForm(Cash, QStringLiteral("DINHEIRO"));
    addSale({201, QStringLiteral("000201"), QString(), QStringLiteral("C"), QStringLiteral("E"), 250, 0, {}, 1});
    addReceivable(201, Cash, 250);
    addExpense(QStringLiteral("ENTREGA"), 30);
    frmFechamentoCaixa window(modules);
    showActive(window);
    // The proposal is 100 + 250 - 30 = 320,00; the test then overwrites it with 50,00 to tell a
    // typed balance from a computed one.
    ASSERT_EQ(window.edtSaldoFinal()->text(), QStringLiteral("320,00"));
    window.edtSaldoFinal()->setText(QStringLiteral("50,00"));
    ASSERT_TRUE(window.Visualizar());
    EXPECT_TRUE(memo(window).contains(QStringLiteral(" Total em Dinheiro                  270,00")));
    dialogs.answer(Dialogs::Answer::Yes);

    // The button is used instead of FecharCaixa() because the test also checks that the dialog
    // ends as Accepted.
    window.btnFecharCaixa()->click();

    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Deseja fechar o caixa do dia 15/12/2026?")});
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // The typed 50 lands in both balance columns, replacing the 100 in each, while the cash date
    // stays on the day that was closed.
    EXPECT_EQ(pointOfSaleValue("VL_SALDO_INICIAL").toDouble(), 50.0);
    EXPECT_EQ(pointOfSaleValue("VL_SALDO_FINAL").toDouble(), 50.0);
    EXPECT_EQ(pointOfSaleValue("DT_CAIXA").toDateTime(), at(day));
    const QString folder = Paths::ExeDir();
    // The status starts as a failure, so ok() can be true later only if Read() has set it.
    FileStatus read = FileStatus::failure({});
    // Reading back with the installation's scrambler must give the very lines shown in the memo.
    EXPECT_EQ(CashClosingFile::Read(folder + QStringLiteral("fechamento.dat"), sistema->installation().scrambler, &read),
              memo(window));
    EXPECT_TRUE(read.ok()) << read.message().toStdString();
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("_fechamento.dat")));
    // Scrambled, not plain text.
    QFile raw(folder + QStringLiteral("fechamento.dat"));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_FALSE(raw.readAll().contains("FECHAMENTO DE VENDAS"));
}

TEST_F(CashClosingTest, AnsweringNoStoresNothing)
{
    openShop({{"DT_CAIXA", at(day)}, {"VL_SALDO_INICIAL", 100.0}, {"VL_SALDO_FINAL", 100.0}});
    frmFechamentoCaixa window(modules);
    window.edtSaldoFinal()->setText(QStringLiteral("10,00"));
    // The typed 10,00 differs from the stored 100,00, so a balance saved despite the refusal would
    // be noticed below.
    dialogs.answer(Dialogs::Answer::No);

    EXPECT_FALSE(window.FecharCaixa());

    EXPECT_EQ(pointOfSaleValue("VL_SALDO_FINAL").toDouble(), 100.0);
    EXPECT_FALSE(QFile::exists(Paths::ExeDir() + QStringLiteral("fechamento.dat")));
}

TEST_F(CashClosingTest, TheExportSettingDecidesFileAndExportWindow)
{
    // N gives neither file nor export window and S gives both. Another value, or no value at all,
    // still writes the file but does not open the window.
    const struct {
        QVariant setting;
        bool file;
        bool exportOpened;
    } cases[] = {
        {QStringLiteral("N"), false, false},
        {QStringLiteral("S"), true, true},
        {QStringLiteral("X"), true, false},
        {QVariant(), true, false},
    };
    openShop({{"DT_CAIXA", at(day)}});
    const QString file = Paths::ExeDir() + QStringLiteral("fechamento.dat");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting.toString().toStdString());
        // A file left by the previous case would hide a missing one, so each case starts without
        // it.
        QFile::remove(file);
        ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PONTOSVENDA SET TP_EXPORTAR = ?"), {c.setting}));
        // The UPDATE goes past the store module, whose current row has to be refreshed before the
        // window is constructed.
        ASSERT_TRUE(store->tblPontosVenda.refresh());
        frmFechamentoCaixa window(modules);
        bool exportOpened = false;
        // Replacing the hook records the request without opening the real export window.
        window.openDataExport = [&] { exportOpened = true; };
        dialogs.answer(Dialogs::Answer::Yes);

        ASSERT_TRUE(window.FecharCaixa());

        EXPECT_EQ(QFile::exists(file), c.file);
        EXPECT_EQ(exportOpened, c.exportOpened);
    }
}

TEST_F(CashClosingTest, PrintingSendsTheReportWithoutAccentsToTheSlipPrinter)
{
    busyDay();
    // An ordinary file takes the place of the printer device, so the bytes sent can be read back.
    const QString device = Paths::ExeDir() + QStringLiteral("lp0");
    const struct {
        int feeds;
        QString cut;
        // With 2 feeds and cut S, two "." lines and then the cut sequence end the output; with 0
        // and N it ends in a "." line of the report itself.
        QByteArray ending;
    } cases[] = {
        {2, QStringLiteral("S"), QByteArrayLiteral(".\r\n.\r\n\x1bw\r\n")},
        {0, QStringLiteral("N"), QByteArrayLiteral(".\r\n")}, // the report's own cut lines
    };
    frmFechamentoCaixa window(modules);
    // The report is built once and printed twice. The printer settings change between the calls,
    // so Imprimir() has to read them at the time of printing.
    ASSERT_TRUE(window.Visualizar());
    for (const auto& c : cases) {
        sistema->ReceiptPrinter.name = device;
        sistema->ReceiptPrinter.type = QStringLiteral("M");
        sistema->ReceiptPrinter.lineFeeds = c.feeds;
        sistema->ReceiptPrinter.cut = c.cut;

        ASSERT_TRUE(window.Imprimir());

        QFile printed(device);
        ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
        const QByteArray bytes = printed.readAll();
        EXPECT_TRUE(bytes.startsWith("\x0f\r\n -----------------------------------------"));
        EXPECT_TRUE(bytes.contains("\r\n FECHAMENTO DE VENDAS"));
        EXPECT_TRUE(bytes.contains("\r\n Codigo  Descricao             Quant.Total \r\n"));
        EXPECT_TRUE(bytes.contains(" EMISSAO 15/12/2026 10:30:00\r\n"));
        EXPECT_TRUE(bytes.endsWith(c.ending));
    }
}

TEST_F(CashClosingTest, APrinterThatCannotBeWrittenIsReported)
{
    openShop({{"DT_CAIXA", at(day)}});
    // The folders in this path are not created, so opening the device for writing fails.
    sistema->ReceiptPrinter.name = Paths::ExeDir() + QStringLiteral("sem/pasta/lp0");
    frmFechamentoCaixa window(modules);

    EXPECT_FALSE(window.Imprimir());

    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("sem/pasta/lp0")));
}

TEST_F(CashClosingTest, AWindowsPrinterPreviewsTheSameLines)
{
    busyDay();
    sistema->ReceiptPrinter.type = QStringLiteral("W");
    sistema->ReceiptPrinter.lineFeeds = 1;
    frmFechamentoCaixa window(modules);
    QStringList previewed;
    // The hook receives the lines in place of a real preview and keeps a copy for the checks
    // below.
    window.previewOnSystemPrinter = [&](const QStringList& lines) { previewed = lines; };
    ASSERT_TRUE(window.Visualizar());

    ASSERT_TRUE(window.Imprimir());

    ASSERT_FALSE(previewed.isEmpty());
    // The first line is the same control character that starts the bytes sent to the slip printer.
    EXPECT_EQ(previewed.first(), QStringLiteral("\x0f"));
    EXPECT_TRUE(previewed.contains(QStringLiteral(" Codigo  Descricao             Quant.Total ")));
}

TEST_F(CashClosingTest, AnAdministratorMayTotalAnotherDay)
{
    busyDay();
    // openShop(), called by busyDay(), sets the mode to "LOJA", so the change must follow it and
    // precede the window.
    store->PointOfSaleMode = QStringLiteral("ADMINISTRATIVO");
    frmFechamentoCaixa window(modules);
    ASSERT_FALSE(window.dteData()->isReadOnly());

    window.dteData()->setDate(day.addDays(-1));
    ASSERT_TRUE(window.ComputeTotals());

    EXPECT_EQ(window.edtTotalDinheiro()->text(), QStringLiteral("999,00"));
    EXPECT_EQ(window.edtTotalDespesas()->text(), QStringLiteral("7,00"));
    // For the day before: 100 + 999 - 7 = 1092. The text has no thousands separator.
    EXPECT_EQ(window.edtSaldoFinal()->text(), QStringLiteral("1092,00"));
}

} // namespace
} // namespace pdv::test
