/*
 * Runs the verification window against a local authority and checks how it reconciles the note XML
 * files of a month folder with the rows of STR_VENDAS. Sales are issued first, then one side is
 * altered: a file removed, a protocol changed or lost. The window is opened after that, the
 * verification is run through its button, and the outcome is read from the lists, the grid, the
 * copy folders and the database.
 */
#include "SupervisionFixture.h"

#include "fiscal/frmVerificarNotasEmitidas.h"

#include "platform/archive/BiffWorksheet.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>

namespace pdv::test {
namespace {

// "Verificar Notas Emitidas" over notes issued to the local authority.
class NoteVerificationTest : public SupervisionFixture {
protected:
    // Both dates are the day the lists later show for the issued notes, so the period is a single
    // day. Pacing, period and folder are set here because the tests click the button straight
    // afterwards.
    std::unique_ptr<frmVerificarNotasEmitidas> openWindow()
    {
        auto verification = std::make_unique<frmVerificarNotasEmitidas>(modules, *service);
        verification->verification().setConfirmationPacing(2, QuickPause);
        verification->dtpInicio()->setDate(QDate(2026, 12, 15));
        verification->dtpFim()->setDate(QDate(2026, 12, 15));
        verification->selectFolder(monthFolder());
        return verification;
    }

    void verify(frmVerificarNotasEmitidas& verification)
    {
        bool done = false;
        QObject::connect(&verification, &frmVerificarNotasEmitidas::verificationFinished, [&] { done = true; });
        verification.btnVerificar()->click();
        // qWaitFor keeps the event loop running while it polls, for at most 60 seconds.
        // ASSERT_TRUE leaves just this helper, so after a timeout the calling test goes on,
        // already marked as failed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
    }

    // The grid's column `column` of every row.
    static QStringList gridColumn(const frmVerificarNotasEmitidas& verification, int column)
    {
        QStringList cells;
        for (int row = 0; row < verification.grdVendas()->rowCount(); ++row)
            cells << verification.grdVendas()->item(row, column)->text();
        return cells;
    }
};

TEST_F(NoteVerificationTest, NotesAndSalesAreReconciledBothWaysAndTheVerifiedSalesExported)
{
    const Issued first = issueSale(QStringLiteral("00101"), 10.0);
    const Issued second = issueSale(QStringLiteral("00102"), 20.5);
    const Issued unknown = issueSale(QStringLiteral("00103"), 7.25);
    const Issued deleted = issueSale(QStringLiteral("00104"), 3.0);
    // issueSale returns a value, so a failed assertion inside it cannot end the test; this check
    // does, before the data is altered.
    ASSERT_FALSE(HasFailure());
    // No sale carries the third note's protocol any more; the fourth
    // sale's XML is gone.
    ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_VENDAS SET CD_NFE_PROTOCOLO = '999999999999999' WHERE ID_VENDA = ?"),
                    {unknown.id}));
    ASSERT_TRUE(QFile::remove(deleted.kept));
    // Makes VL_VENDA differ from VL_TOTAL by 1, which shows the column a result uses: the sales
    // total below stays 30,50 while the second sale is exported as 21,50.
    ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_VENDAS SET VL_VENDA = VL_TOTAL + 1")));
    // A file that only looks like a note is passed over.
    ASSERT_TRUE(writeFile(monthFolder() + QStringLiteral("/leia-me.txt"), "<tpAmb>1 nProt"));
    auto verification = openWindow();

    verify(*verification);

    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    // One block for the one note that has a file but no matching sale. Its number loses the
    // leading zeros, 00103 becoming 103. The deleted note is absent because there is no file to
    // read.
    EXPECT_EQ(verification->lstNaoEncontrados()->toPlainText().split(u'\n'),
              (QStringList{unknown.protocol, unknown.key, QStringLiteral("103"), QStringLiteral("7,25"),
                           QStringLiteral("2026-12-15"), QStringLiteral("----------------------------")}));
    // Sales matched by a file: 10,00 + 20,50 = 30,50. The three files add 7,25 and give 37,75. The
    // four sales holding a protocol, the altered one included, give 40,75. The difference is 40,75
    // - 30,50 = 10,25.
    EXPECT_EQ(verification->memResumo()->toPlainText(),
              QStringLiteral("Total Vendas:\n  30,50\nTotal XML:\n  37,75\nTotal Protocolo:\n  40,75\nDiferença:\n  10,25"));
    EXPECT_EQ(verification->lblGrade()->text(), QStringLiteral("Notas emitidas sem arquivo XML"));
    // The third sale is listed although its file exists, because the file carries a protocol the
    // sale no longer has.
    EXPECT_EQ(gridColumn(*verification, 5), (QStringList{QStringLiteral("999999999999999"), deleted.protocol}));
    for (const Issued& note : {first, second, unknown})
        EXPECT_TRUE(QFile::exists(monthFolder() + QStringLiteral("/nProt/") + QFileInfo(note.kept).fileName()));
    EXPECT_TRUE(QFile::exists(first.kept)) << "the verification only copies";

    // Chosen without an extension: the export appends .xls, which the read below relies on.
    const QString sheet = programFolder.path() + QStringLiteral("/conferidas");
    dialogs.pick(sheet);
    verification->btnExportar()->click();

    EXPECT_EQ(verification->lblGrade()->text(), QStringLiteral("Notas emitidas com XML"));
    EXPECT_EQ(gridColumn(*verification, 3), (QStringList{QStringLiteral("00101"), QStringLiteral("00102")}));
    QString error;
    const auto read = BiffWorksheetReader::read(readFile(sheet + QStringLiteral(".xls")), &error);
    ASSERT_TRUE(read) << error.toStdString();
    ASSERT_EQ(read->rows.size(), 3u);
    EXPECT_EQ(read->rows[1][3].toString(), QStringLiteral("00101"));
    EXPECT_DOUBLE_EQ(read->rows[2][2].toDouble(), 21.5);
    EXPECT_EQ(read->rows[2][4].toString(), second.protocol);

    // A second verification starts its marks afresh and adds to the lists.
    verify(*verification);
    // The key is now listed twice, yet the second total is again 30,50 and not 61,00: the text is
    // appended while the sums restart.
    EXPECT_EQ(verification->lstNaoEncontrados()->toPlainText().count(unknown.key), 2);
    EXPECT_EQ(verification->memResumo()->toPlainText().count(QStringLiteral("Total Vendas:\n  30,50")), 2);
}

TEST_F(NoteVerificationTest, NotesWithoutProtocolAreSettledByWhatTheAuthorityAnswers)
{
    const Issued authorised = issueSale(QStringLiteral("00201"), 12.0);
    const Issued cancelled = issueSale(QStringLiteral("00202"), 8.0);
    const Issued unknownKey = issueSale(QStringLiteral("00203"), 5.0);
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(cancelAtAuthority(cancelled));
    for (const Issued& note : {authorised, cancelled, unknownKey})
        ASSERT_NO_FATAL_FAILURE(loseProtocol(note));
    // A note the authority never saw: its key changed.
    QString otherKey = unknownKey.key;
    // Changes one digit and keeps the length: a 4 becomes 5 and a 9 becomes 1. File name and
    // content must both get the new key, or the two would disagree.
    otherKey[30] = otherKey[30] == u'9' ? u'1' : QChar(otherKey[30].unicode() + 1);
    const QString unknownFile = monthFolder() + u'/' + otherKey + QStringLiteral("-nfe.xml");
    ASSERT_TRUE(writeFile(unknownFile, readFile(unknownKey.kept).replace(unknownKey.key.toLatin1(), otherKey.toLatin1())));
    ASSERT_TRUE(QFile::remove(unknownKey.kept));
    auto verification = openWindow();

    verify(*verification);

    const struct {
        const char* name;
        Issued note;
        QString file;
        QString folder;        // where its copy went
        bool saleGetsProtocol;
    } cases[] = {
        {"authorised", authorised, authorised.kept, QStringLiteral("Autorizados"), true},
        {"cancelled", cancelled, cancelled.kept, QStringLiteral("Falhas"), false},
        {"unknown to the authority", unknownKey, unknownFile, QStringLiteral("Falhas"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QFileInfo(c.file).fileName();
        // Both folders are checked for each note, so a copy in the wrong folder fails the test
        // just as a missing one does.
        for (const QString& folder : {QStringLiteral("Autorizados"), QStringLiteral("Falhas")})
            EXPECT_EQ(QFile::exists(monthFolder() + u'/' + folder + u'/' + name), folder == c.folder) << folder.toStdString();
        EXPECT_EQ(saleColumn(c.note.id, "CD_NFE_PROTOCOLO"), c.saleGetsProtocol ? c.note.protocol : QString());
        EXPECT_EQ(saleColumn(c.note.id, "CD_NFE_CHAVE"), c.saleGetsProtocol ? c.note.key : QString());
        EXPECT_TRUE(QFile::exists(c.file)) << "left in place";
    }
    // The confirmed copy carries the protocol, so it can be printed and
    // mailed as an authorised note.
    const QByteArray confirmed =
        readFile(monthFolder() + QStringLiteral("/Autorizados/") + QFileInfo(authorised.kept).fileName());
    EXPECT_TRUE(confirmed.contains("<nProt>" + authorised.protocol.toLatin1() + "</nProt>"));
    EXPECT_EQ(saleColumn(authorised.id, "CD_NFE_RECIBO"), QString());
    // Of the three notes, the sums take in the authorised 12,00; the cancelled 8,00 and the
    // unknown 5,00 stay out.
    EXPECT_TRUE(verification->memResumo()->toPlainText().startsWith(
        QStringLiteral("Total Vendas:\n  12,00\nTotal XML:\n  12,00\nTotal Protocolo:\n  12,00")))
        << verification->memResumo()->toPlainText().toStdString();
}

TEST_F(NoteVerificationTest, AnAbsentAuthorityLeavesTheNoteAsItWas)
{
    const Issued note = issueSale(QStringLiteral("00301"), 4.0);
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(loseProtocol(note));
    // Stopped after the note exists, so that it is the verification's query that goes unanswered.
    server->stop();
    auto verification = openWindow();

    verify(*verification);

    // No answer is not a refusal: the note is filed neither as authorised nor as failed, and a
    // later run can ask again.
    EXPECT_FALSE(QDir(monthFolder() + QStringLiteral("/Falhas")).exists());
    EXPECT_FALSE(QDir(monthFolder() + QStringLiteral("/Autorizados")).exists());
    EXPECT_EQ(saleColumn(note.id, "CD_NFE_PROTOCOLO"), QString());
    EXPECT_EQ(verification->edtStatus()->text(), QStringLiteral("1 nota(s) sem protocolo não puderam ser consultadas."));
}

} // namespace
} // namespace pdv::test
