/*
 * Checks the text of a receipt and the way it reaches a printer. The layout tests store a sale,
 * open it and compare SaleReceipt's Lines or Text with a known line or a golden file. The printing
 * tests call Print on an object whose wait hook only counts, then look at the file that stands for
 * the device, at the text given to the system printer, or at the dialogs shown. Sale and printer
 * settings are read from the shared modules, so they must be in place before the receipt is made.
 */
#include "SaleFixture.h"

#include "sales/SaleReceipt.h"

#include "data/dtmController.h"
#include "data/dtmStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace pdv::test {
namespace {

// Golden receipts: the exact bytes sent to the printer. PDV_UPDATE_GOLDEN=1
// writes them again after a deliberate change of the layout.
QString goldenPath(const char* name)
{
    // Points into the source tree, not the build folder, so files written in update mode are the
    // ones kept with the tests.
    return QStringLiteral(PDV_SOURCE_DIR "/tests/sales/completion/golden/") + QLatin1String(name) + QStringLiteral(".txt");
}

class SaleReceiptTest : public SaleFixture {
protected:
    void expectGolden(const char* name)
    {
        const QByteArray text = SaleReceipt(modules).Text();
        // readFile gives an empty array for a missing golden file, so an empty receipt would
        // otherwise match it.
        ASSERT_FALSE(text.isEmpty());
        if (qEnvironmentVariableIsSet("PDV_UPDATE_GOLDEN")) {
            // Local to this block, so the file is closed and its contents are on disk before the
            // comparison below reads it. In update mode that comparison therefore passes when the
            // writing worked.
            QFile file(goldenPath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        EXPECT_EQ(text, readFile(goldenPath(name))) << "receipt " << name << ":\n" << text.toStdString();
    }

    // A finished sale to a registered customer, with an item discount, a
    // sale discount, a returned item, two receivables and observations.
    int discountAndReturnSale()
    {
        addCustomer(20, QStringLiteral("JOSÉ DA SILVA"), QVariant());
        EXPECT_TRUE(sql(QStringLiteral("UPDATE CTR_CLIENTES SET TX_ENDERECO = 'RUA A, 1', TX_BAIRRO = 'CENTRO', "
                                       "TX_CIDADE = 'NITERÓI', TX_ESTADO = 'RJ', TX_CNPJ = '123.456.789-09', "
                                       "TX_INDICACAO = 'ANA' WHERE ID_CLIENTE = 20")));
        // The amounts fit together: 1261,50 less 60,00 returned is 1201,50, of which 10 % is
        // 120,15; with 5,00 freight the total is 1086,35. The customer gave 1100,00, so the change
        // is 13,65.
        const int sale = addSale(QStringLiteral("42"), {{"TP_SITUACAO", QStringLiteral("E")},
                                                        {"ID_CLIENTE", 20},
                                                        {"ID_VENDEDOR", 7},
                                                        {"NR_ITENS", 2},
                                                        {"NR_DEVOLUCOES", 1},
                                                        {"VL_SUBTOTAL", 1261.5},
                                                        {"VL_DEVOLUCAO", 60.0},
                                                        {"PR_DESCONTO", 10.0},
                                                        {"VL_DESCONTO", 120.15},
                                                        {"VL_FRETE", 5.0},
                                                        {"VL_TOTAL", 1086.35},
                                                        {"VL_RECEBIDO", 1100.0},
                                                        {"VL_TROCO", 13.65},
                                                        {"TL_OBSERVACOES", QStringLiteral("ENTREGAR APÓS AS 18H\nLIGAR ANTES")}});
        addItem(sale, pen, 3, 2.5, 0, 7.5);
        addItem(sale, shirt, 21, 60, 5, 1197);
        addItem(sale, shirt, -1, 60, 0, -60);
        // 1000,00 and 86,35 make up the total of 1086,35. The later due date is added first, so
        // the order of insertion differs from the order of the dates.
        addReceivable(sale, Card, QDate(2026, 4, 9), 1000.0);
        addReceivable(sale, Cash, QDate(2026, 3, 9), 86.35);
        return sale;
    }

    std::unique_ptr<SaleReceipt> printer()
    {
        auto receipt = std::make_unique<SaleReceipt>(modules);
        // Replaces the pause between copies, so the tests do not stop and can count the copies
        // written.
        receipt->wait = [this] { ++waits; };
        return receipt;
    }

    int waits = 0;
};

TEST_F(SaleReceiptTest, AnItemLineHoldsItsSixColumnsIn43Characters)
{
    const int sale = addSale(QStringLiteral("7"), {{"VL_TOTAL", 7.5}, {"VL_SUBTOTAL", 7.5}});
    addItem(sale, pen, 3, 2.5, 0, 7.5);
    openSale(sale);

    const QStringList lines = SaleReceipt(modules).Lines();
    // Quantity, code, description, unit price, discount and total. The description is cut to its
    // column: "CANETA AZUL ESFEROGRAFICA" is shown as "CANETA AZUL".
    const QString expected = QStringLiteral("  3     17 CANETA AZUL   2,50  0%      7,50");
    // Guards the expected text itself, where a lost blank would be hard to see.
    ASSERT_EQ(expected.size(), 43);
    EXPECT_TRUE(lines.contains(expected)) << lines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SaleReceiptTest, GoldenReceipts)
{
    // The sale and the printer setup are functions, so that they run inside the loop, after the
    // printer has been put back to its usual values.
    struct Case {
        const char* golden;
        std::function<int()> sale;
        std::function<void()> printerSetup;
    };
    const Case cases[] = {
        {"discount_and_return", [this] { return discountAndReturnSale(); },
         [this] { sistema->ReceiptPrinter.cut = QStringLiteral("S"); }},
        {"customer_voucher",
         [this] {
             // The returned shirt leaves a total of -60,00, a credit for the customer, and there
             // are no receivables.
             const int sale = addSale(QStringLiteral("123456"), {{"TP_SITUACAO", QStringLiteral("E")},
                                                                 {"NR_ITENS", 0},
                                                                 {"NR_DEVOLUCOES", 1},
                                                                 {"VL_SUBTOTAL", 0.0},
                                                                 {"VL_DEVOLUCAO", 60.0},
                                                                 {"VL_TOTAL", -60.0}});
             addItem(sale, shirt, -1, 60, 0, -60);
             return sale;
         },
         [] {}},
        {"unfinished",
         [this] {
             // Keeps the waiting status of addSale, unlike the other cases, and uses price table
             // B. With no line feeds the golden file also fixes how the text ends in that setting.
             const int sale = addSale(QStringLiteral("43"), {{"TP_TABELA", QStringLiteral("B")},
                                                            {"NR_ITENS", 1},
                                                            {"VL_SUBTOTAL", 7.5},
                                                            {"VL_TOTAL", 7.5}});
             addItem(sale, pen, 3, 2.5, 0, 7.5);
             addReceivable(sale, Cash, QDate(2026, 3, 9), 7.5);
             return sale;
         },
         [this] { sistema->ReceiptPrinter.lineFeeds = 0; }},
        {"employee_signature",
         [this] {
             addCustomer(21, QStringLiteral("CARLOS PEREIRA"), QVariant());
             // Both the sale and its receivable use the employee form, whose receipt has a golden
             // file of its own.
             const int sale = addSale(QStringLiteral("44"), {{"TP_SITUACAO", QStringLiteral("E")},
                                                            {"ID_CLIENTE", 21},
                                                            {"ID_FORMARECEBIMENTO", Employee},
                                                            {"NR_ITENS", 1},
                                                            {"VL_SUBTOTAL", 60.0},
                                                            {"VL_TOTAL", 60.0}});
             addItem(sale, shirt, 1, 60, 0, 60);
             addReceivable(sale, Employee, QDate(2026, 4, 9), 60.0);
             return sale;
         },
         [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        // A previous case may have changed the cut or the line feeds, so both are set again before
        // the case's own setup.
        sistema->ReceiptPrinter.cut = QStringLiteral("N");
        sistema->ReceiptPrinter.lineFeeds = 2;
        c.printerSetup();
        openSale(c.sale());
        expectGolden(c.golden);
    }
}

TEST_F(SaleReceiptTest, TheTextStartsWithTheInitialisingCodesAndHasNoAccents)
{
    openSale(discountAndReturnSale());
    const QByteArray text = SaleReceipt(modules).Text();
    // Checked as bytes, because the control codes in front of the first line are not visible when
    // a golden file is read.
    EXPECT_TRUE(text.startsWith("\x1b@\x0f-------------------------------------------\r\n"));
    EXPECT_TRUE(text.contains("OBRIGADO PELA PREFERENCIA\r\n"));
    EXPECT_TRUE(text.contains("Itens: 2     Devolvidos: 1\r\n"));
    // The cast matters: where char is signed, an accented byte such as 0x80 is negative and would
    // pass the comparison.
    for (char c : text)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80u);
}

TEST_F(SaleReceiptTest, CopiesFollowTheAnswerToAnotherCopy)
{
    // One question decides about the extra copies: "No" leaves a single copy, and "Yes" with 3
    // copies prints all three without asking again. With one copy set there is no question.
    struct Case {
        int copies;
        std::optional<Dialogs::Answer> answer;
        int written;
    } cases[] = {{1, std::nullopt, 1}, {2, Dialogs::Answer::No, 1}, {2, Dialogs::Answer::Yes, 2}, {3, Dialogs::Answer::Yes, 3}};
    const int sale = addSale(QStringLiteral("45"), {{"VL_TOTAL", 7.5}});
    addItem(sale, pen, 3, 2.5, 0, 7.5);
    openSale(sale);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copies);
        dialogs.clear();
        waits = 0;
        // Removes the output of the previous case, so the comparison at the end sees what this
        // case wrote.
        QFile::remove(sistema->ReceiptPrinter.name);
        sistema->ReceiptPrinter.copies = c.copies;
        if (c.answer)
            dialogs.answer(*c.answer);
        ASSERT_TRUE(printer()->Print());
        EXPECT_EQ(waits, c.written);
        EXPECT_EQ(dialogs.texts(), c.answer ? QStringList{SaleReceipt::AnotherCopyQuestion} : QStringList{});
        // The file holds the text once, however many copies were made, so the number of copies is
        // taken from the wait count.
        EXPECT_EQ(readFile(sistema->ReceiptPrinter.name), SaleReceipt(modules).Text());
    }
    EXPECT_TRUE(QFileInfo::exists(dtmStore::SaleActionLogPath()));
}

TEST_F(SaleReceiptTest, TheSystemPrinterGetsTheTextWithoutControlCodesOnce)
{
    const int sale = addSale(QStringLiteral("46"), {{"VL_TOTAL", 7.5}});
    addItem(sale, pen, 3, 2.5, 0, 7.5);
    openSale(sale);
    sistema->ReceiptPrinter.type = QStringLiteral("W");
    sistema->ReceiptPrinter.copies = 2;
    sistema->ReceiptPrinter.cut = QStringLiteral("S");
    // The settings ask for two copies and a cut, and the answer would allow the second copy. The
    // hook must still be called once, with text free of control codes.
    dialogs.answer(Dialogs::Answer::Yes);
    QStringList printed;
    auto receipt = printer();
    receipt->printOnSystemPrinter = [&](const QString& text) {
        printed << text;
        return true;
    };
    ASSERT_TRUE(receipt->Print());
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed.first().startsWith(QStringLiteral("-----")));
    EXPECT_FALSE(printed.first().contains(QChar(0x1b)));
    EXPECT_TRUE(printed.first().contains(QStringLiteral("QTD CODIGO DESCRICAO")));
    // Type "W" goes to the hook instead of the device, so the file that stands for the printer
    // must not be created.
    EXPECT_FALSE(QFileInfo::exists(sistema->ReceiptPrinter.name));
}

TEST_F(SaleReceiptTest, AProductMissingFromTheListPrintsNothing)
{
    const int sale = addSale(QStringLiteral("47"), {{"VL_TOTAL", 7.5}});
    // The product exists in the database, so the item refers to a real row, but its status "I"
    // keeps it out of the list that the receipt uses.
    const int gone = addProduct(QStringLiteral("99"), QString(), 1.0, {{"TP_SITUACAO", QStringLiteral("I")}});
    addItem(sale, gone, 1, 1, 0, 1);
    openSale(sale);
    EXPECT_FALSE(printer()->Print());
    EXPECT_EQ(dialogs.texts(), QStringList{SaleReceipt::ProductMissingMessage});
    // The missing product has to be found before the device is opened; otherwise part of a receipt
    // could already be printed.
    EXPECT_FALSE(QFileInfo::exists(sistema->ReceiptPrinter.name));
}

TEST_F(SaleReceiptTest, ADeviceThatCannotBeWrittenIsReported)
{
    const int sale = addSale(QStringLiteral("48"), {{"VL_TOTAL", 7.5}});
    addItem(sale, pen, 3, 2.5, 0, 7.5);
    openSale(sale);
    // The folders in this path do not exist and QFile does not create them, so opening the file
    // for writing fails.
    sistema->ReceiptPrinter.name = programFolder.filePath(QStringLiteral("sem/pasta/lp0"));
    EXPECT_FALSE(printer()->Print());
    ASSERT_EQ(dialogs.shown().size(), 1u);
    // The message must contain the path, so that the user can see which device could not be
    // written.
    EXPECT_TRUE(dialogs.lastText().contains(sistema->ReceiptPrinter.name));
}

} // namespace
} // namespace pdv::test
