#include "ShellFixture.h"

#include "shell/PrinterTestPage.h"

namespace pdv::test {
namespace {

class PrinterTestPageTest : public ShellFixture {
protected:
    PrinterTestPageTest() { withDemoShop = false; }

    QByteArray printed() const
    {
        QFile file(sistema->ReceiptPrinter.name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<nada>");
    }
};

TEST_F(PrinterTestPageTest, ThePageReachesTheDeviceByteForByte)
{
    const QByteArray rule = QByteArray(39, '=') + "\r\n";
    const struct {
        int lineFeeds;
        const char* cut;
        int emptyLinesAtEnd;
        bool cutLine;
    } cases[] = {
        {9, "N", 10, false}, {9, "S", 10, true}, {0, "N", 1, false}, {-1, "N", 0, false}, {-5, "S", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lineFeeds) + c.cut);
        sistema->ReceiptPrinter.name = programFolder.path() + QStringLiteral("/lp0");
        sistema->ReceiptPrinter.lineFeeds = c.lineFeeds;
        sistema->ReceiptPrinter.cut = QLatin1String(c.cut);

        window->findChild<QAction*>(QStringLiteral("mnuTestarImpressora"))->trigger();

        QByteArray expected = rule + "\r\n"
                              "    S I S T E M A  T A R M E L U X\r\n"
                              "\r\n"
                              "===       TESTE DA IMPRESSORA       ===\r\n"
                              "\r\n"
                              "IMPRESSORA: "
                              + sistema->ReceiptPrinter.name.toUtf8() + "\r\n"
                              "AVANCO: " + QByteArray::number(c.lineFeeds) + " LINHAS\r\n"
                              "CORTE: " + (c.cutLine ? "SIM" : "NAO") + "\r\n"
                              "\r\n"
                              + rule;
        for (int i = 0; i < c.emptyLinesAtEnd; ++i)
            expected += "\r\n";
        if (c.cutLine)
            expected += "\x1bw\r\n";
        EXPECT_EQ(printed(), expected);
        EXPECT_TRUE(dialogs.texts().isEmpty());
    }
}

TEST_F(PrinterTestPageTest, APrinterThatCannotBeWrittenIsReported)
{
    sistema->ReceiptPrinter.name = programFolder.path() + QStringLiteral("/sem-pasta/lp0");

    window->testPrinter();

    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Falha na impressão!")});
    EXPECT_FALSE(QFile::exists(sistema->ReceiptPrinter.name));
}

} // namespace
} // namespace pdv::test
