/*
 * Drives the fiscal summary window from the click to the delivered mail, with notes issued to a
 * local authority and a local SMTP server receiving. SetUp points the workstation at that server
 * and writes the accountant's settings; a test then issues sales, opens the window and sends or
 * previews. The results are read from the month's folder, its copy, the sale's columns, the
 * dialogs and the received mails. Other tests make the mail, the copy or the backup fail, and one
 * reprints and mails a note after it was archived.
 */
#include "SupervisionFixture.h"

#include "fiscal/KeptNoteFinder.h"
#include "fiscal/relResumoFiscalNovo.h"
#include "support/mail/LocalSmtpServer.h"

#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportLayout.h"
#include "platform/settings/Paths.h"

#include <QDateEdit>
#include <QDirIterator>

#include <unistd.h>

namespace pdv::test {
namespace {

const QString Accountant = QStringLiteral("contador@escritorio.com.br");
const QString Copy = QStringLiteral("copia@escritorio.com.br");

// "Transmitir Relatório Fiscal" over notes issued to the local authority,
// mailing through a real SMTP server.
class FiscalSummaryTest : public SupervisionFixture {
protected:
    void SetUp() override
    {
        SupervisionFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so without
        // this check the lines below would run on a half-built fixture.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(mailServer.isRunning()) << mailServer.error().toStdString();
        ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PONTOSVENDA SET TX_EMAIL_SMTP = ?, TX_EMAIL_SMTP_PORTA = ?, "
                                       "TX_EMAIL_CONTA = ?"),
                        {QStringLiteral("127.0.0.1"), mailServer.port(), QStringLiteral("nfce@loja.com.br")}));
        // The UPDATE went past the open table, which needs a refresh to show the new mail columns.
        ASSERT_TRUE(store->tblPontosVenda.refresh());
        // A prefix and not a folder: the month is appended to it, giving
        // ".../contabilidade/xml-202612".
        copyPrefix = programFolder.path() + QStringLiteral("/contabilidade/xml-");
        writeSettings(copyPrefix);
    }

    // Call it before openWindow() when a test needs another copy target. The three values go in
    // with one arg() call, so a percent sign in a path is not taken for a placeholder.
    void writeSettings(const QString& copyTo)
    {
        ASSERT_TRUE(writeFile(Paths::ProgramIniPath(), QStringLiteral("[Fiscal]\r\nNome=Escritório Contábil\r\nEmail=%1\r\n"
                                                                      "EmailCC=%2\r\nCopiarPara=%3\r\n")
                                                           .arg(Accountant, Copy, copyTo)
                                                           .toUtf8()));
    }

    std::unique_ptr<relResumoFiscalNovo> openWindow(const QDate& start = QDate(2026, 12, 1),
                                                    const QDate& end = QDate(2026, 12, 31))
    {
        auto summary = std::make_unique<relResumoFiscalNovo>(modules, *service);
        summary->archive().setConfirmationPacing(2, QuickPause);
        summary->dtpDataInicial()->setDate(start);
        summary->dtpDataFinal()->setDate(end);
        return summary;
    }

    // "Enviar" until it ended; whether the mail went.
    bool send(relResumoFiscalNovo& summary)
    {
        // Empty until the signal arrives, which keeps "not ended yet" apart from "ended without
        // sending". The connection is made before the click so that an early end is not missed.
        // After 60 seconds without a signal the expectation fails and the result is false.
        std::optional<bool> sent;
        QObject::connect(&summary, &relResumoFiscalNovo::sendFinished, [&](bool ok) { sent = ok; });
        summary.btnEnviar()->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return sent.has_value(); }, 60000));
        return sent.value_or(false);
    }

    // Every file under `folder`, relative to it.
    static QStringList filesUnder(const QString& folder)
    {
        QStringList files;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(folder).relativeFilePath(it.next());
        // QDirIterator promises no order, so the list is sorted to be comparable. Relative paths
        // let the month's folder and its copy be checked against the same list.
        files.sort();
        return files;
    }

    QString pdf(const QString& name) const { return programFolder.path() + u'/' + name + QStringLiteral(".pdf"); }

    LocalSmtpServer mailServer;
    QString copyPrefix;
};

// Four notes take the four ways through the sorting: one left as issued, one whose sale lost its
// protocol, one issued with production off, and one cancelled at the authority.
TEST_F(FiscalSummaryTest, TheMonthIsSortedCopiedAndMailedToTheAccountant)
{
    const Issued tied = issueSale(QStringLiteral("00401"), 10.0);
    const Issued unconfirmed = issueSale(QStringLiteral("00402"), 6.5);
    setProduction(false);
    const Issued homologation = issueSale(QStringLiteral("00403"), 2.0);
    setProduction(true);
    const Issued cancelled = issueSale(QStringLiteral("00404"), 3.0);
    ASSERT_FALSE(HasFailure());
    // Both sales lose their protocol, but only one note is cancelled at the authority, and that
    // decides between Autorizadas and Falhas. The Issued values keep the original protocol,
    // against which the restored column is checked later.
    ASSERT_NO_FATAL_FAILURE(loseProtocol(unconfirmed));
    ASSERT_NO_FATAL_FAILURE(cancelAtAuthority(cancelled));
    ASSERT_NO_FATAL_FAILURE(loseProtocol(cancelled));
    const auto name = [](const Issued& note) { return QFileInfo(note.kept).fileName(); };
    auto summary = openWindow();

    ASSERT_TRUE(send(*summary)) << dialogs.texts().join(u'|').toStdString();

    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Email enviado com sucesso")});
    EXPECT_EQ(summary->result(), QDialog::Accepted);
    // Every note gets a copy in Backup, four files in all. The two authorised ones are also in
    // Autorizadas and the cancelled one in Falhas, which makes seven; the homologation note is in
    // Backup alone.
    const QStringList sorted{
        QStringLiteral("Autorizadas/") + name(tied),        QStringLiteral("Autorizadas/") + name(unconfirmed),
        QStringLiteral("Backup/") + name(tied),             QStringLiteral("Backup/") + name(unconfirmed),
        QStringLiteral("Backup/") + name(homologation),     QStringLiteral("Backup/") + name(cancelled),
        QStringLiteral("Falhas/") + name(cancelled)};
    QStringList expected = sorted;
    // File names come from the issued notes, so their order is not known beforehand and has to be
    // sorted the way filesUnder() does.
    expected.sort();
    EXPECT_EQ(filesUnder(monthFolder()), expected);
    // filesUnder() lists files only, so an empty folder needs its own check.
    EXPECT_TRUE(QDir(monthFolder() + QStringLiteral("/Desvinculadas")).exists());
    EXPECT_EQ(filesUnder(copyPrefix + QStringLiteral("202612")), expected);

    const struct {
        const char* name;
        Issued note;
        // Only sales whose note went to Autorizadas get "S" in `xml`. The homologation sale keeps
        // its protocol and key without it, and the cancelled one has both cleared. A null QString
        // equals an empty one here.
        QString protocol, key, kind, xml;
    } sales[] = {
        {"tied by protocol", tied, tied.protocol, tied.key, QStringLiteral("C"), QStringLiteral("S")},
        {"confirmed and tied by number", unconfirmed, unconfirmed.protocol, unconfirmed.key, QStringLiteral("C"),
         QStringLiteral("S")},
        {"homologation", homologation, homologation.protocol, homologation.key, QStringLiteral("C"), QString()},
        {"cancelled", cancelled, QString(), QString(), QStringLiteral("C"), QString()},
    };
    for (const auto& s : sales) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(saleColumn(s.note.id, "CD_NFE_PROTOCOLO"), s.protocol);
        EXPECT_EQ(saleColumn(s.note.id, "CD_NFE_CHAVE"), s.key);
        EXPECT_EQ(saleColumn(s.note.id, "TP_VENDA"), s.kind);
        EXPECT_EQ(saleColumn(s.note.id, "TP_NFE_XML"), s.xml);
    }
    // The protocol found again must be in the archived file too, not just on the sale.
    EXPECT_TRUE(readFile(monthFolder() + QStringLiteral("/Autorizadas/") + name(unconfirmed))
                    .contains("<nProt>" + unconfirmed.protocol.toLatin1() + "</nProt>"));

    const auto received = mailServer.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].subject, QStringLiteral("Resumo Fiscal"));
    // Only the start is compared, because the multipart boundary follows the type.
    EXPECT_TRUE(received[0].contentType.startsWith(QStringLiteral("multipart/mixed"))) << received[0].contentType.toStdString();
    EXPECT_TRUE(received[0].rcptTo.contains(Accountant) && received[0].rcptTo.contains(Copy))
        << received[0].rcptTo.toStdString();
    ASSERT_EQ(received[0].attachments.size(), 2u);
    EXPECT_EQ(received[0].attachments[0].name, QStringLiteral("Relatório Fiscal Resumido.pdf"));
    EXPECT_EQ(received[0].attachments[1].name, QStringLiteral("Relatório Fiscal Detalhado.pdf"));
    for (const auto& attachment : received[0].attachments)
        EXPECT_TRUE(attachment.data.startsWith("%PDF"));
    // The PDFs in the program folder are removed once the mail went; a failed mail leaves them
    // there.
    EXPECT_FALSE(QFile::exists(pdf(QStringLiteral("Relatório Fiscal Resumido"))));
    EXPECT_FALSE(QFile::exists(pdf(QStringLiteral("Relatório Fiscal Detalhado"))));

    // A second run finds nothing to sort and still sends.
    dialogs.clear();
    auto again = openWindow();
    ASSERT_TRUE(send(*again));
    EXPECT_EQ(again->archive().processed(), 0);
    EXPECT_EQ(filesUnder(monthFolder()), expected);
    // The server keeps the first run's mail, so the second brings the count to two.
    EXPECT_EQ(mailServer.received().size(), 2u);
}

TEST_F(FiscalSummaryTest, VisualizarShowsTheSummaryReportAndSortsNothing)
{
    const Issued note = issueSale(QStringLiteral("00901"), 10.0);
    ASSERT_FALSE(HasFailure());
    auto summary = openWindow();
    QString shown;
    // Stays -1 if showReport is never called, while a report without a data source would give 0.
    int rows = -1;
    summary->showReport = [&](const ReportLayout& layout, const ReportDataSource* source) {
        shown = layout.name;
        rows = source ? source->rowCount() : 0;
    };

    summary->btnVisualizar()->click();

    EXPECT_EQ(shown, QStringLiteral("Relatório Fiscal Resumido"));
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(summary->result(), QDialog::Accepted);
    // The note is still at the path where issuing left it, so the preview moved nothing.
    EXPECT_TRUE(QFile::exists(note.kept));
    EXPECT_TRUE(mailServer.received().empty());
}

// No sales in November means no report rows, so no PDF is made or attached, yet the sending counts
// as successful.
TEST_F(FiscalSummaryTest, ARangeWithoutSalesSendsTheMailWithoutAttachments)
{
    auto summary = openWindow(QDate(2026, 11, 1), QDate(2026, 11, 30));

    ASSERT_TRUE(send(*summary)) << dialogs.texts().join(u'|').toStdString();

    const auto received = mailServer.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(received[0].attachments.empty());
    EXPECT_FALSE(QFile::exists(pdf(QStringLiteral("Relatório Fiscal Resumido"))));
    EXPECT_FALSE(QFile::exists(pdf(QStringLiteral("Relatório Fiscal Detalhado"))));
}

TEST_F(FiscalSummaryTest, AFailedMailKeepsThePdfsAndTheWindow)
{
    issueSale(QStringLiteral("00501"), 10.0);
    ASSERT_FALSE(HasFailure());
    // The workstation's settings still name this server's port, so the connection fails when the
    // mail is sent.
    mailServer.stop();
    auto summary = openWindow();

    EXPECT_FALSE(send(*summary));

    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Falha ao enviar email")});
    // Zero is the dialog's result before it is accepted, so the window was not closed as done.
    // With isBusy() false as well, it is ready for another try.
    EXPECT_EQ(summary->result(), 0);
    EXPECT_FALSE(summary->isBusy());
    EXPECT_TRUE(QFile::exists(pdf(QStringLiteral("Relatório Fiscal Resumido"))));
    EXPECT_TRUE(QFile::exists(pdf(QStringLiteral("Relatório Fiscal Detalhado"))));
}

TEST_F(FiscalSummaryTest, AFailedCopyWarnsAndTheMailStillGoes)
{
    issueSale(QStringLiteral("00601"), 10.0);
    ASSERT_FALSE(HasFailure());
    // The copy's folder would have to be made inside a plain file.
    const QString blocked = programFolder.path() + QStringLiteral("/bloqueado");
    ASSERT_TRUE(writeFile(blocked, "not a folder"));
    // Replaces the settings from SetUp, before the window is opened.
    writeSettings(blocked + QStringLiteral("/xml-"));
    auto summary = openWindow();

    ASSERT_TRUE(send(*summary));

    // The order matters: the copy's warning comes first and the mail's success after it, so the
    // failed copy did not end the run.
    ASSERT_EQ(dialogs.texts().size(), 2) << dialogs.texts().join(u'|').toStdString();
    EXPECT_TRUE(dialogs.texts()[0].startsWith(QStringLiteral("Não foi possível copiar os arquivos XML para")));
    EXPECT_EQ(dialogs.texts()[1], QStringLiteral("Email enviado com sucesso"));
    EXPECT_EQ(mailServer.received().size(), 1u);
}

TEST_F(FiscalSummaryTest, ABackupThatCannotBeWrittenLosesNoNote)
{
    const Issued note = issueSale(QStringLiteral("00701"), 10.0);
    ASSERT_FALSE(HasFailure());
    const QByteArray kept = readFile(note.kept);
    // A plain file where the backup folder should be refuses the write for
    // root too; a read-only backup folder does for anyone else.
    const struct {
        const char* name;
        // Root writes to a folder regardless of its permission bits, so this case would refuse
        // nothing there and is passed over.
        bool onlyWithoutRoot;
        std::function<void(const QString&)> refuse;
        std::function<void(const QString&)> undo;
    } cases[] = {
        {"backup folder is a file", false, [&](const QString& backup) { writeFile(backup, "x"); },
         [](const QString& backup) { QFile::remove(backup); }},
        {"backup folder read-only", true,
         [](const QString& backup) {
             QDir().mkpath(backup);
             // Read and execute without write lets the folder be entered and listed, but no file
             // can be created in it.
             QFile::setPermissions(backup, QFile::ReadOwner | QFile::ExeOwner);
         },
         [](const QString& backup) {
             // Write permission has to come back first, or files inside could not be deleted.
             QFile::setPermissions(backup, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
             QDir(backup).removeRecursively();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.onlyWithoutRoot && geteuid() == 0)
            continue;
        dialogs.clear();
        const QString backup = monthFolder() + QStringLiteral("/Backup");
        c.refuse(backup);
        auto summary = openWindow();

        // The result is left unchecked, since this test is about the note and the first warning,
        // not the mail.
        send(*summary);

        EXPECT_EQ(readFile(note.kept), kept) << "the note stays where it was";
        EXPECT_EQ(summary->archive().processed(), 0);
        ASSERT_FALSE(dialogs.texts().isEmpty());
        EXPECT_TRUE(dialogs.texts()[0].startsWith(QStringLiteral("Alguns arquivos XML não puderam ser arquivados")))
            << dialogs.texts().join(u'|').toStdString();
        // Frees the name for the next case: mkpath() could not make the folder while a plain file
        // held it.
        c.undo(backup);
    }
}

TEST_F(FiscalSummaryTest, AnArchivedNoteCanStillBeReprintedAndMailed)
{
    ASSERT_TRUE(sql(QStringLiteral("UPDATE SIS_USUARIOS SET TX_EMAIL_CONTA = ? WHERE ID_USUARIO = ?"),
                    {QStringLiteral("caixa@loja.com.br"), sistema->CurrentUserId}));
    ASSERT_TRUE(sql(QStringLiteral("UPDATE CTR_CLIENTES SET TX_EMAIL = ? WHERE ID_CLIENTE = ?"),
                    {QStringLiteral("maria@cliente.com.br"), int(Person)}));
    ringUp({{"ID_CLIENTE", int(Person)}, {"CD_NFCE", QStringLiteral("00801")}, {"CD_VENDA", QStringLiteral("801")}},
           {{rice, 1, 9.0, 9.0, {{"TX_UNIDADE", QStringLiteral("UN")}}}}, {{Cash, 9.0}});
    ASSERT_TRUE(issue()) << dialogs.texts().join(u'|').toStdString();
    const QString key = store->tblVendas.value(QStringLiteral("CD_NFE_CHAVE")).toString();
    // Taken before the summary runs, so that the table can be placed on this sale again
    // afterwards.
    const QVariant saleId = store->tblVendas.value(QStringLiteral("ID_VENDA"));
    // Drops what issuing printed, so that a file with content at the end can only come from later
    // printing.
    QFile::remove(printerFile());
    auto summary = openWindow();
    ASSERT_TRUE(send(*summary));
    const QString archived = monthFolder() + QStringLiteral("/Autorizadas/") + key + QStringLiteral("-nfe.xml");
    ASSERT_TRUE(QFile::exists(archived));
    ASSERT_FALSE(QFile::exists(monthFolder() + u'/' + key + QStringLiteral("-nfe.xml")));
    // The sorted month also holds a Backup copy, and the finder has to return the one in
    // Autorizadas.
    EXPECT_EQ(KeptNoteFinder(programFolder.path() + u'/').find(key, QDate(2026, 12, 15)), archived);
    ASSERT_TRUE(store->tblVendas.locate(QStringLiteral("ID_VENDA"), {saleId}));
    dialogs.clear();

    // Answers are queued ahead of the click that opens the dialog: the address for the mail here,
    // the archived file for the reprint below.
    dialogs.type(QStringLiteral("maria@cliente.com.br"));
    window->btnEnviar()->click();
    dialogs.pick(archived);
    window->btnImprimir()->click();

    EXPECT_TRUE(dialogs.texts().filter(QStringLiteral("não foi encontrada")).isEmpty())
        << dialogs.texts().join(u'|').toStdString();
    const auto received = mailServer.received();
    // Index 0 is the summary's mail and index 1 the customer's, whose second attachment must match
    // the archived XML byte for byte.
    ASSERT_EQ(received.size(), 2u);
    ASSERT_EQ(received[1].attachments.size(), 2u);
    EXPECT_EQ(received[1].attachments[1].data, readFile(archived));
    EXPECT_FALSE(readFile(printerFile()).isEmpty());
}

} // namespace
} // namespace pdv::test
