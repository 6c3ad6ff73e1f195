/*
 * Reprints a finished sale from the main window by its typed code, with the receipt printer
 * pointed at a file so that the output can be read back. Answers to the question are queued before
 * the action runs, and the dialogs shown are compared as a whole list afterwards. Every test ends
 * by checking that the shared sales dataset is back on its sale-entry statement.
 */
#include "../../shell/ShellFixture.h"

#include "sales/SaleReceipt.h"

namespace pdv::test {
namespace {

// "Reimprimir Venda" of the main window, on the demo shop after the login.
class ReprintSaleTest : public ShellFixture {
protected:
    const QString Prompt = QStringLiteral("Insira o código da venda.");

    void SetUp() override
    {
        ShellFixture::SetUp();
        window->runLoginSequence();
        ASSERT_TRUE(store->tblVendas.isActive());
        // A path in the program folder serves as the printer name; printed() reads the same path.
        sistema->ReceiptPrinter.name = programFolder.filePath(QStringLiteral("lp0"));
        sistema->ReceiptPrinter.type = QStringLiteral("M");
        sistema->ReceiptPrinter.copies = 1;
        const QVariant product =
            value(QStringLiteral("SELECT FIRST 1 ID_PRODUTO FROM STR_PRODUTOS WHERE TP_SITUACAO = 'A' ORDER BY ID_PRODUTO"));
        ASSERT_FALSE(product.isNull());
        ASSERT_TRUE(sql(QStringLiteral("INSERT INTO STR_VENDAS (ID_VENDA, CD_VENDA, TP_SITUACAO, VL_TOTAL) "
                                       "VALUES (9001, '00077', 'E', 10)")));
        ASSERT_TRUE(sql(QStringLiteral("INSERT INTO STR_VENDAS_PRODUTOS (ID_ITEM, ID_VENDA, ID_PRODUTO, NR_QUANTIDADE, "
                                       "VL_UNITARIO, VL_TOTAL) VALUES (9001, 9001, ?, 1, 10, 10)"),
                        {product}));
        // Drops whatever dialogs the login left, since the tests compare complete lists.
        dialogs.clear();
    }

    // A file that cannot be opened counts as no output, which is how the tests see that nothing
    // was printed.
    QByteArray printed() const
    {
        QFile file(sistema->ReceiptPrinter.name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The dataset must be open but empty: the reprinted sale may not stay loaded in it.
    void expectEntryStatementBack()
    {
        EXPECT_EQ(store->tblVendas.sql(), dtmStore::SaleEntrySql);
        EXPECT_TRUE(store->tblVendas.isActive());
        EXPECT_TRUE(store->tblVendas.isEmpty());
    }
};

TEST_F(ReprintSaleTest, TheTypedSaleIsPrintedAndTheSaleEntryStatementComesBack)
{
    dialogs.type(QStringLiteral("00077"));
    window->findChild<QAction*>(QStringLiteral("mnuReimprimirVenda"))->trigger();

    EXPECT_EQ(dialogs.texts(), QStringList{Prompt});
    const QByteArray text = printed();
    EXPECT_TRUE(text.contains("   00077\r\n")) << text.toStdString();
    EXPECT_FALSE(text.contains("N A O   F I N A L I Z A D A"));
    expectEntryStatementBack();
}

TEST_F(ReprintSaleTest, ACodeThatNamesNoSaleIsReportedAndNothingIsPrinted)
{
    // The quoted codes would match every sale, or break the statement, if joined into the SQL
    // text; they must be treated as unknown codes like 99999.
    for (const QString& code : {QStringLiteral("99999"), QStringLiteral("x' OR '1'='1"), QStringLiteral("'")}) {
        SCOPED_TRACE(code.toStdString());
        dialogs.clear();
        dialogs.type(code);
        window->reprintSale();
        EXPECT_EQ(dialogs.texts(), (QStringList{Prompt, QStringLiteral("Venda não encontrada")}));
        EXPECT_TRUE(printed().isEmpty());
        expectEntryStatementBack();
    }
}

TEST_F(ReprintSaleTest, CancellingTheQuestionDoesNothing)
{
    // No value stands for a cancelled question, as opposed to a typed code.
    dialogs.type(std::nullopt);
    window->reprintSale();
    EXPECT_EQ(dialogs.texts(), QStringList{Prompt});
    EXPECT_TRUE(printed().isEmpty());
    expectEntryStatementBack();
}

} // namespace
} // namespace pdv::test
