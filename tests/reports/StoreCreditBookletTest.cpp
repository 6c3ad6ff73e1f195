/*
 * Prepares a sale to a customer, then checks the store-credit booklet and the mailing of reports
 * from outcomes outside the code under test. Three of the tests post receivables to that sale and
 * turn them into report rows, which end up as a PDF read back as text, as pages in the modal
 * viewer, or as an attachment received by a local SMTP server. The mail settings are written by
 * SQL to the point-of-sale table, so its dataset has to be refreshed before an account is taken
 * from it.
 */
#include "../data/StoreFixture.h"
#include "support/mail/LocalSmtpServer.h"

#include "reports/PointOfSaleMailAccount.h"
#include "reports/ReportMailPanel.h"
#include "reports/ReportPreview.h"
#include "reports/frmVisualizarRelatorio.h"
#include "sales/StoreCreditBooklet.h"

#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPdfWriter.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QTimer>

namespace pdv::test {
namespace {

class StoreCreditBookletTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        configure();
        addPointOfSale();
        addCustomer(5, QStringLiteral("MARIA DA CONCEIÇÃO"), 55);
        // Set while the customer dataset is still closed, so that opening it reads this code. It
        // differs from the id 5, so a count of "000123" in the output cannot be met by the id.
        ASSERT_TRUE(sql(QStringLiteral("UPDATE CTR_CLIENTES SET CD_CLIENTE = '000123' WHERE ID_CLIENTE = 5")));
        ASSERT_TRUE(controller->tblClientes.open());
        openForSales();
        ASSERT_TRUE(sales().append());
        ASSERT_TRUE(sales().field(QStringLiteral("ID_CLIENTE")).setValue(5));
        // Same day as DT_EMISSAO in addReceivable, so the sale and its receivables agree on
        // 14/12/2026.
        ASSERT_TRUE(sales().field(QStringLiteral("DT_VENDA")).setValue(QDateTime(QDate(2026, 12, 14), QTime())));
        ASSERT_TRUE(sales().post());
    }

    Dataset& sales() { return store->tblVendas; }

    // Posts through the dataset rather than by SQL, with the fixture's sale as the current one. A
    // failed assertion leaves only this helper, not the calling test.
    void addReceivable(const QString& document, int instalment, const QDate& due, double value)
    {
        Dataset& r = store->tblVendasRecebimentos;
        ASSERT_TRUE(r.append());
        ASSERT_TRUE(r.field(QStringLiteral("CD_DEBITO")).setValue(document));
        ASSERT_TRUE(r.field(QStringLiteral("NR_PARCELA")).setValue(instalment));
        // Fixed at 3 even when a test adds a single receivable; instalment 1 therefore prints as
        // "1/3".
        ASSERT_TRUE(r.field(QStringLiteral("NR_PARCELAS")).setValue(3));
        ASSERT_TRUE(r.field(QStringLiteral("DT_EMISSAO")).setValue(QDateTime(QDate(2026, 12, 14), QTime())));
        ASSERT_TRUE(r.field(QStringLiteral("DT_VENCIMENTO")).setValue(QDateTime(due, QTime())));
        ASSERT_TRUE(r.field(QStringLiteral("VL_DOCUMENTO")).setFloat(value));
        ASSERT_TRUE(r.post());
    }

    // The text of a PDF as pdftotext lays it out.
    static QString pdfText(const QString& path)
    {
        // Needs pdftotext on the PATH; the final "-" sends the text to standard output. If the
        // tool cannot start, the wait fails and the result is empty. EXPECT is used because ASSERT
        // cannot leave a function that returns a value.
        QProcess tool;
        tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        EXPECT_TRUE(tool.waitForFinished(30000));
        return QString::fromUtf8(tool.readAllStandardOutput());
    }
};

TEST_F(StoreCreditBookletTest, OneCouponAndItsStubPerReceivable)
{
    // Appended out of order: the booklet follows the due dates.
    addReceivable(QStringLiteral("0042-2"), 2, QDate(2027, 2, 14), 1234.5);
    addReceivable(QStringLiteral("0042-1"), 1, QDate(2027, 1, 14), 1234.5);
    // One cent more than the others, so the last coupon's value can be counted apart from theirs.
    addReceivable(QStringLiteral("0042-3"), 3, QDate(2027, 3, 14), 1234.51);
    ASSERT_TRUE(store->tblVendasRecebimentos.refresh());

    // Kept in a local because the engine gets only a raw pointer to the rows.
    const auto rows = StoreCreditBooklet::Rows(modules);
    ASSERT_EQ(rows->rowCount(), 3);
    const ReportLayout layout = StoreCreditBooklet::Layout();
    const ReportRun run = ReportEngine(layout, rows.get()).run();
    ASSERT_TRUE(run.status.ok) << run.status.message.toStdString();
    ASSERT_EQ(run.pages.size(), 1u);
    const QString path = programFolder.filePath(QStringLiteral("carne.pdf"));
    ASSERT_TRUE(ReportPdfWriter::write(run.pages, path, layout.name).ok);

    const QString text = pdfText(path);
    ASSERT_FALSE(text.isEmpty()) << "pdftotext gave nothing";
    // The customer's code and name stand on the coupon but not on the stub: three receivables give
    // 3, not 6.
    EXPECT_EQ(text.count(QStringLiteral("000123")), 3) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("MARIA DA CONCEIÇÃO")), 3);
    EXPECT_EQ(text.count(QStringLiteral("14/12/2026")), 3); // issue date, on the coupon only
    struct Coupon {
        const char* document;
        const char* instalment;
        const char* due;
        const char* value;
    };
    const Coupon coupons[] = {{"0042-1", "1/3", "14/01/2027", "1.234,50"},
                              {"0042-2", "2/3", "14/02/2027", "1.234,50"},
                              {"0042-3", "3/3", "14/03/2027", "1.234,51"}};
    // Starting at -1 accepts a first match at position 0 and still rejects a missing document, for
    // which indexOf also returns -1.
    qsizetype lastAt = -1;
    for (const Coupon& c : coupons) {
        SCOPED_TRACE(c.document);
        // Coupon and stub each show it.
        EXPECT_EQ(text.count(QString::fromUtf8(c.document)), 2);
        EXPECT_EQ(text.count(QString::fromUtf8(c.instalment)), 2);
        EXPECT_EQ(text.count(QString::fromUtf8(c.due)), 2);
        const qsizetype at = text.indexOf(QString::fromUtf8(c.document));
        EXPECT_GT(at, lastAt);
        lastAt = at;
    }
    // Counted outside the loop because two coupons share this value: 2 coupons with 2 places each
    // give 4, and the single 1.234,51 gives 2.
    EXPECT_EQ(text.count(QStringLiteral("1.234,50")), 4);
    EXPECT_EQ(text.count(QStringLiteral("1.234,51")), 2);
    for (const char* caption : {"Código", "Nome", "Emissão"})
        EXPECT_EQ(text.count(QString::fromUtf8(caption)), 3) << caption;
    // These captions are on both coupon and stub, so 3 receivables give 6, against 3 for the
    // coupon-only captions above.
    for (const char* caption : {"Documento", "Vencimento", "Valor Prestação"})
        EXPECT_EQ(text.count(QString::fromUtf8(caption)), 6) << caption;
    // Substring counting finds the 6 standalone captions and the 6 inside "Valor Prestação".
    EXPECT_EQ(text.count(QStringLiteral("Prestação")), 12); // alone and in "Valor Prestação"
}

TEST_F(StoreCreditBookletTest, PreviewedInTheReportViewer)
{
    addReceivable(QStringLiteral("0050-1"), 1, QDate(2027, 1, 10), 99.9);
    QString title;
    QStringList texts;
    QTimer poll;
    int polls = 0;
    // ShowStoreCreditBooklet blocks in the viewer's modal loop, so the viewer can only be
    // inspected from a timer that fires inside that loop. The timer must be running before the
    // call.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* viewer = qobject_cast<frmVisualizarRelatorio*>(QApplication::activeModalWidget());
        if (viewer && viewer->preview()->pageCount() > 0) {
            // Copied out before the viewer is rejected, since the expectations run after it has
            // closed.
            title = viewer->windowTitle();
            texts = viewer->preview()->currentPageData()->texts();
            viewer->reject();
        } else if (++polls > 500 && viewer) {
            // Gives up after about 5 seconds (500 polls of 10 ms). The viewer is closed with title
            // and texts still empty, so the test fails instead of hanging.
            viewer->reject();
        }
    });
    poll.start(10);
    ShowStoreCreditBooklet(modules);
    poll.stop();

    EXPECT_EQ(title, QStringLiteral("Carnê de Crediário"));
    EXPECT_TRUE(texts.contains(QStringLiteral("0050-1"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("MARIA DA CONCEIÇÃO")));
    // Looked up by the title the viewer really showed; exactly one row may carry it.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM SIS_RELATORIOS WHERE TX_RELATORIO = ?"), {title}).toInt(), 1);
}

TEST_F(StoreCreditBookletTest, MailAccountOfThePointOfSale)
{
    struct Case {
        const char* what;
        Columns columns;
        MailAccount expected;
    };
    // The second case shows the fallbacks: a null port becomes 25, a null sender address takes the
    // user name, and a null password becomes an empty string. The sender name is in neither column
    // list, so it stays "CAIXA 1" in both.
    const Case cases[] = {
        {"every field",
         {{"TX_EMAIL_SMTP", QStringLiteral("smtp.loja.com.br")}, {"TX_EMAIL_SMTP_PORTA", 465},
          {"TX_EMAIL_USUARIO", QStringLiteral("caixa1")}, {"TX_EMAIL_SENHA", QStringLiteral("s3gr3d0")},
          {"TX_EMAIL_CONTA", QStringLiteral("caixa1@loja.com.br")}},
         {QStringLiteral("smtp.loja.com.br"), 465, QStringLiteral("caixa1"), QStringLiteral("s3gr3d0"),
          QStringLiteral("caixa1@loja.com.br"), QStringLiteral("CAIXA 1"), MailAccount::Security::Auto}},
        {"no port, no sender address",
         {{"TX_EMAIL_SMTP", QStringLiteral("smtp.loja.com.br")}, {"TX_EMAIL_SMTP_PORTA", QVariant()},
          {"TX_EMAIL_USUARIO", QStringLiteral("caixa1@loja.com.br")}, {"TX_EMAIL_SENHA", QVariant()},
          {"TX_EMAIL_CONTA", QVariant()}},
         {QStringLiteral("smtp.loja.com.br"), 25, QStringLiteral("caixa1@loja.com.br"), QString(),
          QStringLiteral("caixa1@loja.com.br"), QStringLiteral("CAIXA 1"), MailAccount::Security::Auto}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases write the same five columns, nulls included, so nothing from the first
        // survives into the second. A column name cannot be a bound parameter, hence the arg();
        // the value is bound.
        for (const auto& [name, v] : c.columns)
            ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PONTOSVENDA SET %1 = ?").arg(QString::fromLatin1(name)), {v}));
        ASSERT_TRUE(store->tblPontosVenda.refresh());
        const MailAccount a = PointOfSaleMailAccount(store->tblPontosVenda);
        EXPECT_EQ(a.host, c.expected.host);
        EXPECT_EQ(a.port, c.expected.port);
        EXPECT_EQ(a.user, c.expected.user);
        EXPECT_EQ(a.password, c.expected.password);
        EXPECT_EQ(a.senderAddress, c.expected.senderAddress);
        EXPECT_EQ(a.senderName, c.expected.senderName);
        EXPECT_TRUE(a.isConfigured());
    }
    // The table still holds the last case's complete settings, but a closed dataset must give an
    // account that is not configured.
    store->tblPontosVenda.close();
    EXPECT_FALSE(PointOfSaleMailAccount(store->tblPontosVenda).isConfigured());
}

TEST_F(StoreCreditBookletTest, ReportsAreMailedThroughThePointOfSale)
{
    // The credentials must match TX_EMAIL_USUARIO and TX_EMAIL_SENHA in the update below.
    LocalSmtpServer server(QStringLiteral("caixa1:s3gr3d0"));
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PONTOSVENDA SET TX_EMAIL_SMTP = '127.0.0.1', TX_EMAIL_SMTP_PORTA = ?, "
                                   "TX_EMAIL_USUARIO = 'caixa1', TX_EMAIL_SENHA = 's3gr3d0', "
                                   "TX_EMAIL_CONTA = 'caixa1@loja.com.br'"),
                    {server.port()}));
    ASSERT_TRUE(store->tblPontosVenda.refresh());
    addReceivable(QStringLiteral("0060-1"), 1, QDate(2027, 1, 10), 50);
    const auto rows = StoreCreditBooklet::Rows(modules);

    // Hands over a pointer to the dataset that outlasts this call. It is reset to null below,
    // after the viewer is gone, so later tests do not inherit this fixture's dataset.
    UsePointOfSaleMailAccountForReports(&store->tblPontosVenda);
    {
        frmVisualizarRelatorio viewer(*sistema, StoreCreditBooklet::Layout(), rows.get());
        viewer.Open();
        viewer.mailPanel()->edtEndereco()->setText(QStringLiteral("maria@exemplo.com.br"));
        // Nothing waits after the click, so the mail must have been handed to the server by the
        // time it returns.
        viewer.mailPanel()->btnEnviar()->click();
    }
    UsePointOfSaleMailAccountForReports(nullptr);

    // Comparing the whole list also rules out any additional dialog, such as an error. The text
    // names OUTLOOK even though the mail goes by SMTP.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Email enviado pelo OUTLOOK")});
    const auto received = server.received();
    ASSERT_EQ(received.size(), 1u);
    // Built from the account's sender name and address, not from its login user.
    EXPECT_EQ(received[0].from, QStringLiteral("CAIXA 1 <caixa1@loja.com.br>"));
    EXPECT_EQ(received[0].subject, QStringLiteral("Carnê de Crediário"));
    ASSERT_EQ(received[0].attachments.size(), 1u);
    EXPECT_TRUE(received[0].attachments[0].data.startsWith("%PDF"));
}

} // namespace
} // namespace pdv::test
