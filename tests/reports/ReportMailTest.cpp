/*
 * The tests work the mail panel of the report viewer from its button to the delivered message. A
 * test fills in the widgets and clicks send; the panel asks the installed lookup for an account,
 * writes the report as a PDF and passes it to an SMTP server running on this machine. Results are
 * read from the dialogs that were shown, the progress bar, the file on disk and the messages the
 * server received. The lookup has to be installed before the send click.
 */
#include "../gui/GuiFixture.h"
#include "support/mail/LocalSmtpServer.h"

#include "reports/ReportMailPanel.h"
#include "reports/frmVisualizarRelatorio.h"

#include "platform/report/ReportMemoryTable.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

namespace pdv::test {
namespace {

const QString TemplateName = QStringLiteral("Relatório de Vendas");

// The text is bound to the NOME column of the rows table, so the detail band has one name to print
// per row.
ReportLayout listLayout()
{
    ReportLayout layout;
    layout.name = TemplateName;
    ReportElement name;
    name.rect = QRectF(0, 0, 100, 6);
    name.text = QStringLiteral("[NOME]");
    layout.detail.heightMm = 8;
    layout.detail.elements.push_back(name);
    return layout;
}

// Opens the viewer on a table of 40 rows. The viewer is given a pointer to the rows, which as a
// member of the fixture outlive it.
class ReportMailTest : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        for (int i = 1; i <= 40; ++i)
            rows.appendRow({QStringLiteral("Cliente %1").arg(i)});
        viewer = std::make_unique<frmVisualizarRelatorio>(*sistema, layout, &rows);
        viewer->Open();
        panel = viewer->mailPanel();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // panel without checking it.
        ASSERT_NE(panel, nullptr);
    }

    void TearDown() override
    {
        // The viewer was built on the sistema object of the base fixture, so it has to go before
        // the base is torn down.
        viewer.reset();
        GuiFixture::TearDown();
    }

    // The account of a point of sale whose server is this machine's.
    static ReportMailPanel::AccountLookup localAccount(int port)
    {
        // The port is captured by value because the lookup runs later, after this function has
        // returned.
        return [port] {
            MailAccount account;
            account.host = QStringLiteral("127.0.0.1");
            account.port = port;
            account.senderAddress = QStringLiteral("caixa1@loja.com.br");
            account.senderName = QStringLiteral("CAIXA 1");
            return std::optional<MailAccount>(account);
        };
    }

    ReportLayout layout = listLayout();
    ReportMemoryTable rows{{QStringLiteral("NOME")}};
    std::unique_ptr<frmVisualizarRelatorio> viewer;
    ReportMailPanel* panel = nullptr;
};

TEST_F(ReportMailTest, TheButtonShowsAndHidesThePanel)
{
    // A widget counts as visible only when its window is shown too, so without this the panel
    // would stay invisible even after the click.
    showActive(*viewer);
    EXPECT_TRUE(viewer->btnEmail()->isVisible());
    EXPECT_FALSE(panel->isVisible());
    viewer->btnEmail()->click();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->edtAssunto()->text(), TemplateName);
    EXPECT_TRUE(panel->edtNome()->text().isEmpty());
    EXPECT_TRUE(panel->edtEndereco()->text().isEmpty());
    viewer->btnEmail()->click();
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(ReportMailTest, AnEmptyAddressIsRefused)
{
    // A working server and account make sure that it is the address that stops the mail, not a
    // failed connection.
    LocalSmtpServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    panel->setAccountLookup(localAccount(server.port()));
    showActive(*viewer);
    viewer->btnEmail()->click();

    for (const QString& typed : {QString(), QStringLiteral("   ")}) {
        dialogs.clear();
        panel->edtNome()->setText(QStringLiteral("João"));
        panel->edtEndereco()->setText(typed);
        // The focus is moved away first, so finding it in the address box afterwards shows that
        // the refusal put it there.
        panel->memMensagem()->setFocus();
        panel->btnEnviar()->click();
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("Informe o e-mail do destinatário."));
        EXPECT_EQ(dialogs.shown()[0].kind, Dialogs::Kind::Error);
        EXPECT_TRUE(panel->edtEndereco()->hasFocus());
    }
    EXPECT_TRUE(server.received().empty());
    // The address is checked before the PDF is written, so a refusal leaves no file behind.
    EXPECT_FALSE(QFile::exists(ReportMailPanel::PdfPath()));
}

TEST_F(ReportMailTest, TheReportArrivesAsRelatorioPdf)
{
    LocalSmtpServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    panel->setAccountLookup(localAccount(server.port()));
    viewer->btnEmail()->click();
    panel->edtNome()->setText(QStringLiteral("João da Silva"));
    panel->edtEndereco()->setText(QStringLiteral("gerente@loja.com.br"));
    panel->memMensagem()->setPlainText(QStringLiteral("Segue o relatório de março."));
    // The checks below do not wait: the whole delivery has to be over when click() returns.
    panel->btnEnviar()->click();

    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Email enviado pelo OUTLOOK")});
    EXPECT_EQ(panel->pgbEnvio()->value(), 100);
    QFile written(ReportMailPanel::PdfPath());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QFileInfo(written).absolutePath(), QFileInfo(programFolder.path()).absoluteFilePath());
    const QByteArray pdf = written.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));

    const auto received = server.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].subject, TemplateName);
    // The recipient's name is not sent.
    EXPECT_EQ(received[0].to, QStringLiteral("gerente@loja.com.br"));
    EXPECT_EQ(received[0].from, QStringLiteral("CAIXA 1 <caixa1@loja.com.br>"));
    // Compares the beginning only, so line ends added after the text do not matter.
    EXPECT_TRUE(received[0].body.startsWith(QStringLiteral("Segue o relatório de março.")));
    ASSERT_EQ(received[0].attachments.size(), 1u);
    EXPECT_EQ(received[0].attachments[0].name, QStringLiteral("relatorio.pdf"));
    // The attachment must match the written file byte for byte. EXPECT_EQ would print both files
    // in full on a failure.
    EXPECT_TRUE(received[0].attachments[0].data == pdf);
}

// A failed send shows two messages in a fixed order and puts the progress bar back to 0. The same
// panel is used for all the cases, so it must be able to send again after a failure.
TEST_F(ReportMailTest, FailuresShowTheCodeThenTheProblem)
{
    // Starting a server and stopping it yields a port number on which nothing listens any more.
    LocalSmtpServer stopped;
    ASSERT_TRUE(stopped.isRunning()) << stopped.error().toStdString();
    const int closedPort = stopped.port();
    stopped.stop();

    struct Case {
        const char* what;
        ReportMailPanel::AccountLookup lookup;
        int code;
    };
    // The first case installs an empty function, the second a lookup whose account has no host.
    // Both end in code 1, while a refused connection gives 4.
    const Case cases[] = {
        {"no account installed", {}, 1},
        {"an account without a server", [] { return std::optional<MailAccount>(MailAccount{}); }, 1},
        {"nothing listening", localAccount(closedPort), 4},
    };
    viewer->btnEmail()->click();
    panel->edtEndereco()->setText(QStringLiteral("gerente@loja.com.br"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.clear();
        panel->setAccountLookup(c.lookup);
        panel->btnEnviar()->click();
        EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Ocorreu um erro inesperado!\rCódigo: %1").arg(c.code),
                                               QStringLiteral("Problema no envio do Email")}));
        ASSERT_EQ(dialogs.shown().size(), 2u);
        EXPECT_EQ(dialogs.shown()[0].kind, Dialogs::Kind::Error);
        EXPECT_EQ(panel->pgbEnvio()->value(), 0);
    }
}

} // namespace
} // namespace pdv::test
