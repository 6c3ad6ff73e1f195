/*
 * Takes fiscal sales through the sale screen and its note service against a tax authority the test
 * controls, which can be stopped or given replies in advance. The fixture installs a certificate,
 * sets the point of sale's defaults and posts an empty sale. A test then rings up goods and
 * presses the finishing button, and any issuing goes on while the event loop turns. The outcome is
 * read from the stored sale, the note files, the printer file, the dialogs and the waiting texts.
 * A retry presses the same button on the same screen, so records add up unless a test clears them.
 */
#include "NfceWindowFixture.h"
#include "support/PaintCounter.h"

#include "fiscal/CertificadoValido.h"
#include "fiscal/NfceContingency.h"
#include "fiscal/NfceStatusMessage.h"
#include "platform/print/EscPosCodePage.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/Paths.h"
#include "platform/ui/PanelStatusBar.h"
#include "sales/movVendasPdv.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>

namespace pdv::test {
namespace {

// A fiscal sale from the first key to the closed screen: the cashier rings
// it up on the sale screen with the keyboard, launches the receivables and
// finishes it; the NFC-e service made at start-up issues it to the local
// tax authority with the workstation's installed certificate.
class FiscalSaleEndToEndTest : public NfceWindowTest {
protected:
    void SetUp() override
    {
        NfceWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        installCertificate();
        // A failed ASSERT in installCertificate() only leaves that function, so the set-up has to
        // stop itself.
        if (HasFatalFailure())
            return;
        // The cash date, 15 December 2026, and the two accounts are the same values that
        // startSale() writes into the sale.
        ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PONTOSVENDA SET TP_VENDA_BALCAO = 'S', TP_VENDA_CUPOM = 'S', "
                                       "TP_VENDA_INICIO = 'B', TP_TABELA_PADRAO = 'A', TP_TABELA_A = 'S', ID_CONTA_CREDITO = 1, "
                                       "ID_CONTA_RECEITA = 2, ID_CENTROCUSTO = 1, ID_ESTOQUE = 1, DT_CAIXA = ?"),
                        {QDateTime(QDate(2026, 12, 15), QTime(0, 0))}));
        // The SQL went past the open dataset, which has to be read again before anything relies on
        // the new defaults.
        ASSERT_TRUE(store->tblPontosVenda.refresh());
        startSale();
    }

    void TearDown() override
    {
        // The screen was built on the base fixture's modules and service, so it has to go before
        // the base takes those down.
        screen.reset();
        NfceWindowTest::TearDown();
    }

    // The shared test certificate copied into the program's certificate
    // store, its serial in "sistema.ini" and its password the
    // installation's, as a technician leaves a fiscal workstation.
    void installCertificate()
    {
        const TestCertificateSet& certificates = TestCertificateSet::shared();
        ASSERT_TRUE(QDir().mkpath(CertificateStoreFolder()));
        // QFile::copy() does not overwrite, so this fails if the store already holds a file of
        // that name.
        ASSERT_TRUE(QFile::copy(certificates.modernFile, CertificateStoreFolder() + QStringLiteral("/empresa.pfx")));
        // The serial belongs to the very file just copied. With any other, the store would be
        // asked for a certificate it does not hold.
        ASSERT_TRUE(IniFile(Paths::ProgramIniPath())
                        .writeString(QStringLiteral("Certificado"), QStringLiteral("Numero"), certificates.modern.serialNumber)
                        .ok());
        // Read whole, changed in one field and set again, which keeps the installation's other
        // settings as they were.
        InstallationSettings installation = sistema->installation();
        installation.certificatePassword = certificates.password;
        sistema->setInstallation(installation);
        // Checked now, so that a wrong file, serial or password shows up as a failed set-up and
        // not later as a sale that cannot be issued.
        ASSERT_TRUE(CertificadoValido(certificates.password));
    }

    // "Iniciar Venda": a counter sale with the point of sale's defaults.
    void startSale()
    {
        Dataset& sale = store->tblVendas;
        ASSERT_TRUE(sale.append());
        // The sale starts as 'B'. The tests expect 'C' in the stored row once it has been finished
        // with "Emitir Cupom" chosen.
        sale.field(QStringLiteral("TP_VENDA")).setString(QStringLiteral("B"));
        sale.field(QStringLiteral("TP_TABELA")).setString(QStringLiteral("A"));
        sale.field(QStringLiteral("ID_CONTA_CREDITO")).setInteger(1);
        sale.field(QStringLiteral("ID_CONTA_RECEITA")).setInteger(2);
        sale.field(QStringLiteral("DT_CAIXA")).setDateTime(QDateTime(QDate(2026, 12, 15), QTime(0, 0)));
        ASSERT_TRUE(sale.post());
        // Read after the post, when the row has been written. The tests' queries find the sale by
        // this key.
        saleKey = sale.value(QStringLiteral("ID_VENDA"));
    }

    void openScreen()
    {
        screen = std::make_unique<movVendasPdv>(modules, *service);
        // What the cashier reads while the note is out: the screen's own
        // waiting message, as it stands after the screen took each step.
        const auto readWaiting = [this] {
            // There may be no message object yet, or a hidden one. Both are recorded as an empty
            // text, so a step without a visible message still shows in the list.
            const frmStatusNfce* status = screen->waitingMessage();
            waitMessages << (status && status->isVisible() ? status->text() : QString());
        };
        // Qt calls slots in the order they were connected, so any that the screen connected in its
        // constructor run before this one. With the screen as context, both connections end when
        // it is destroyed.
        QObject::connect(service.get(), &NfceService::issueStarted, screen.get(), readWaiting);
        QObject::connect(service.get(), &NfceService::issueProgress, screen.get(), readWaiting);
        screen->show();
        screen->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
        settle();
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    void key(Qt::Key k)
    {
        QTest::keyClick(screen->focusWidget() ? screen->focusWidget() : screen.get(), k);
        settle();
    }

    // Picks the line of `id` with the arrow keys, as the cashier does.
    static void choose(QComboBox* box, int id)
    {
        // The line is found by the id stored with it, not by its text. findData() gives -1 when no
        // line carries that id.
        const int index = box->findData(id);
        ASSERT_GE(index, 0) << box->objectName().toStdString() << " lacks " << id;
        box->setFocus(Qt::OtherFocusReason);
        while (box->currentIndex() != index) {
            const int before = box->currentIndex();
            QTest::keyClick(box, box->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
            ASSERT_NE(box->currentIndex(), before) << box->objectName().toStdString();
        }
        settle();
    }

    // F11 to "Emitir Cupom", two bags of rice scanned with F6 and Enter,
    // paid in cash at once.
    void ringUpOnTheScreen()
    {
        openScreen();
        key(Qt::Key_F11);
        // Confirms the mode before any product is entered, since the rest of the sale depends on
        // it.
        ASSERT_EQ(screen->stbStatus()->panelText(movVendasPdv::ModePanel), QStringLiteral("Emitir Cupom"));
        key(Qt::Key_F6);
        ASSERT_EQ(screen->focusWidget(), screen->edtProduto());
        // The quantity is in place before the code is typed, because Return in the product field
        // adds the line.
        screen->edtQuantidade()->setText(QStringLiteral("2"));
        QTest::keyClicks(screen->edtProduto(), QStringLiteral("000123"));
        key(Qt::Key_Return);
        ASSERT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM STR_VENDAS_PRODUTOS WHERE ID_VENDA = ?"), {saleKey}).toInt(), 1)
            << dialogs.texts().join(u'|').toStdString();
        key(Qt::Key_F7);
        ASSERT_EQ(screen->focusWidget(), screen->cbxFormaRecebimento());
        choose(screen->cbxFormaRecebimento(), Cash);
        choose(screen->cbxPrazoRecebimento(), AtOnce);
        QTest::mouseClick(screen->btnLancarRecebimentos(), Qt::LeftButton);
        settle();
        // Counted in the dataset, which shows that the click really launched the receivable before
        // a test goes on to finish the sale.
        ASSERT_EQ(store->tblVendasRecebimentos.recordCount(), 1) << dialogs.texts().join(u'|').toStdString();
    }

    // "Finalizar Venda", then the event loop until the note is back.
    void finish()
    {
        // The click only starts the issue. isIssuing() turns false when it is over, whether the
        // note was accepted or not, so each test has to judge the outcome itself.
        QTest::mouseClick(screen->btnFinalizar(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !screen->isIssuing(); }, 60000));
        settle();
    }

    // Reads the row from the database, not from the screen's dataset. Positions in the list: 0
    // situation, 1 protocol, 2 receipt number, 3 access key, 4 note number, 5 type of sale.
    QVariantList storedSale()
    {
        QVariantList row;
        for (const char* column : {"TP_SITUACAO", "CD_NFE_PROTOCOLO", "CD_NFE_RECIBO", "CD_NFE_CHAVE", "CD_NFCE", "TP_VENDA"})
            row << value(QStringLiteral("SELECT %1 FROM STR_VENDAS WHERE ID_VENDA = ?").arg(QString::fromLatin1(column)),
                         {saleKey});
        return row;
    }

    // Gives all that the printer file holds, and nothing when no file was written.
    QByteArray printed() const
    {
        QFile file(printerFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Expected texts are encoded as the printer gets them. In code page 860 a "ç" is the single
    // byte 87 hex, where UTF-8 has the two bytes C3 A7, so a plain UTF-8 search would miss it.
    static QByteArray receiptText(const QString& text) { return EscPosText::encode(text, EscPosCodePage::Pc860); }

    // The month folder is fixed text, so a note filed under any month but December 2026 counts as
    // not kept.
    QString keptNote(const QString& key) const
    {
        return programFolder.path() + QStringLiteral("/NFe/Emitidas/202612/") + key + QStringLiteral("-nfe.xml");
    }

    // Both conditions are needed: a cancelled screen is hidden too, but its result is not
    // Accepted.
    bool screenClosed() const { return !screen->isVisible() && screen->result() == QDialog::Accepted; }

    std::unique_ptr<movVendasPdv> screen;
    QVariant saleKey;
    // Grows over the whole test and is not cleared between two attempts.
    QStringList waitMessages;
};

TEST_F(FiscalSaleEndToEndTest, AnAuthorisedSaleEndsWithItsProtocolItsKeptNoteAndItsReceipt)
{
    ringUpOnTheScreen();
    // An ASSERT that fails inside ringUpOnTheScreen() does not end the test, and finishing a
    // half-made sale would only add misleading failures.
    if (HasFatalFailure())
        return;
    finish();

    EXPECT_TRUE(screenClosed()) << dialogs.texts().join(u'|').toStdString();
    // Layout 4.00 is authorised at once (indSinc 1): no receipt to query.
    EXPECT_EQ(waitMessages, (QStringList{QStringLiteral("Gerando Cupom Fiscal, aguarde..."),
                                         QStringLiteral("Verificando Status do servico..."),
                                         QStringLiteral("Enviando dados da NFe...")}));
    // The message object outlives the issue and is only hidden. It is null when no issue ever
    // started, as the test of the fiscal checks shows.
    ASSERT_NE(screen->waitingMessage(), nullptr);
    EXPECT_FALSE(screen->waitingMessage()->isVisible());

    const QVariantList row = storedSale();
    EXPECT_EQ(row[0].toString(), QStringLiteral("E"));
    const QString protocol = row[1].toString();
    EXPECT_FALSE(protocol.isEmpty());
    EXPECT_TRUE(row[2].toString().isEmpty()); // no receipt number when answered at once
    const QString key = row[3].toString();
    ASSERT_EQ(key.size(), 44);
    EXPECT_FALSE(row[4].toString().isEmpty());
    EXPECT_EQ(row[5].toString(), QStringLiteral("C"));
    // Asks the authority's own records as well, so the sale's row cannot claim an authorisation
    // that was never given.
    EXPECT_EQ(server->authority().noteSituation(key), QStringLiteral("100"));

    QFile kept(keptNote(key));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << kept.fileName().toStdString();
    const QByteArray xml = kept.readAll();
    EXPECT_TRUE(xml.contains("<nfeProc"));
    EXPECT_TRUE(xml.contains("<nProt>" + protocol.toLatin1() + "</nProt>"));

    EXPECT_TRUE(printed().contains(receiptText(QStringLiteral("Protocolo de autorização: ") + protocol)));
    EXPECT_TRUE(logged(QStringLiteral("Emitiu Nota")));
}

TEST_F(FiscalSaleEndToEndTest, WithTheAuthorityDownTheSaleStillFinishesOffline)
{
    ringUpOnTheScreen();
    if (HasFatalFailure())
        return;
    // Stopped only after the goods are rung up, so the finishing step is where its absence is met.
    server->stop();
    finish();

    EXPECT_TRUE(screenClosed()) << dialogs.texts().join(u'|').toStdString();
    const QVariantList row = storedSale();
    EXPECT_EQ(row[0].toString(), QStringLiteral("E"));
    // No authority answered, so there is neither a protocol nor a receipt number, and yet the sale
    // counts as finished.
    EXPECT_TRUE(row[1].isNull());
    EXPECT_TRUE(row[2].isNull());

    const QStringList pending = QDir(NfceContingency::pendingFolder(programFolder.path() + u'/')).entryList(QDir::Files);
    ASSERT_EQ(pending.size(), 1);
    // The file name is the key followed by an ending of 8 characters, so 52 characters give a key
    // of 44. The next line proves that the part cut off really was that ending.
    const QString key = pending.first().chopped(int(QStringLiteral("-nfe.xml").size()));
    EXPECT_EQ(pending.first(), key + QStringLiteral("-nfe.xml"));
    // The sale may or may not carry the key at this point, but a key that differs from the pending
    // file's is wrong.
    EXPECT_TRUE(row[3].isNull() || row[3].toString() == key);
    EXPECT_FALSE(QFile::exists(keptNote(key)));

    // The notice in the printer's own code page, not in UTF-8.
    const QByteArray receipt = printed();
    EXPECT_TRUE(receipt.contains(receiptText(QStringLiteral("EMITIDA EM CONTINGÊNCIA"))));
    // The "Ê" tells the two encodings apart, being one byte in the printer's code page and two in
    // UTF-8.
    EXPECT_FALSE(receipt.contains(QStringLiteral("CONTINGÊNCIA").toUtf8()));
    EXPECT_TRUE(window->ExisteContingencia());
}

TEST_F(FiscalSaleEndToEndTest, ARejectedNoteLeavesTheSaleOpenAndTheRetryReusesItsNumber)
{
    ringUpOnTheScreen();
    if (HasFatalFailure())
        return;
    // Queued replies are used in the order of the requests. A default one leaves the answer to the
    // authority itself, and here it makes the rejection fall on the lot and not on the status
    // query.
    server->queue(SefazReply{});  // the status query
    server->queue(SefazReply::reject(539, QStringLiteral("Rejeicao: Duplicidade de NF-e, com diferenca na Chave de Acesso")));
    finish();

    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(screen->btnFinalizar()->text(), QStringLiteral("Falha, tente novamente"));
    EXPECT_TRUE(screen->btnFinalizar()->isEnabled());
    const QVariantList refused = storedSale();
    EXPECT_NE(refused[0].toString(), QStringLiteral("E"));
    EXPECT_TRUE(refused[1].isNull());
    // The number is stored although the note was refused. It is kept here to be compared with the
    // one the retry uses.
    const QString number = refused[4].toString();
    ASSERT_FALSE(number.isEmpty());
    EXPECT_EQ(refused[5].toString(), QStringLiteral("C"));
    EXPECT_TRUE(logged(QStringLiteral("Falha NFCe")));
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().first().startsWith(QStringLiteral("539"))) << dialogs.texts().first().toStdString();
    // Not even the folder for issued notes may appear when nothing was authorised.
    EXPECT_FALSE(QDir(programFolder.path() + QStringLiteral("/NFe/Emitidas")).exists());
    dialogs.clear();

    // The queue is used up, so this time the authority judges the note by itself.
    finish();

    EXPECT_TRUE(screenClosed()) << dialogs.texts().join(u'|').toStdString();
    const QVariantList row = storedSale();
    EXPECT_EQ(row[0].toString(), QStringLiteral("E"));
    EXPECT_EQ(row[4].toString(), number);
    EXPECT_FALSE(row[1].toString().isEmpty());
    EXPECT_EQ(server->authority().noteSituation(row[3].toString()), QStringLiteral("100"));
    // One opening message for each attempt, since the list was not cleared in between.
    EXPECT_EQ(waitMessages.count(QStringLiteral("Gerando Cupom Fiscal, aguarde...")), 2);
}

TEST_F(FiscalSaleEndToEndTest, ANoteWithoutAnAnswerSaysItWaitsAndTheRetryTakesItsProtocolWithoutSendingItAgain)
{
    ringUpOnTheScreen();
    if (HasFatalFailure())
        return;
    // An authoriser that takes the lot and answers with a receipt.
    server->authority().setSynchronousService(SefazAuthority::Synchronous::ReceiptInstead);
    // The status query and the lot get the authority's own answers, and then the answers to the
    // receipt queries are lost. The authority has judged the note by then, but the shop holds only
    // its receipt.
    server->queue(SefazReply{});  // the status query
    server->queue(SefazReply{});  // the lot, received and judged
    for (int query = 0; query < 20; ++query)
        server->queue(SefazReply::answerLost());  // every receipt query
    finish();

    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(screen->btnFinalizar()->text(), QStringLiteral("Falha, tente novamente"));
    const QVariantList waiting = storedSale();
    EXPECT_NE(waiting[0].toString(), QStringLiteral("E"));
    EXPECT_TRUE(waiting[1].isNull());
    // Key and number must already be stored while the answer is outstanding, because the retry
    // asks about the note by them.
    const QString key = waiting[3].toString();
    ASSERT_EQ(key.size(), 44);
    const QString number = waiting[4].toString();
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().first().startsWith(
        QStringLiteral("A NFC-e nº %1 foi enviada à SEFAZ, mas a resposta não chegou: a nota aguarda resposta. "
                       "Tente novamente: ela será consultada antes de qualquer novo envio, e não será emitida "
                       "duas vezes.")
            .arg(number)))
        << dialogs.texts().first().toStdString();
    dialogs.clear();
    // Marks where the first attempt's requests end. With 5 made so far, mid(5) below starts at the
    // sixth, which is the retry's first.
    const int requestsBefore = int(server->requests().size());

    finish();

    EXPECT_TRUE(screenClosed()) << dialogs.texts().join(u'|').toStdString();
    const QVariantList row = storedSale();
    EXPECT_EQ(row[0].toString(), QStringLiteral("E"));
    EXPECT_FALSE(row[1].toString().isEmpty());
    // Filled here, unlike in a sale authorised at once, because this authority answered the lot
    // with a receipt.
    EXPECT_FALSE(row[2].toString().isEmpty());
    EXPECT_EQ(row[3].toString(), key);
    EXPECT_EQ(row[4].toString(), number);
    QStringList asked;
    for (const SefazRequest& request : server->requests().mid(requestsBefore))
        asked << request.path;
    // The retry makes this one request and no other: no status query and, above all, no second
    // lot.
    EXPECT_EQ(asked, QStringList{QStringLiteral("/NfeConsultaProtocolo")});
    // The authority's count confirms that the lost answer did not lead to a second note with the
    // same number.
    EXPECT_EQ(server->authority().authorisedNotesNumbered(number.toInt()), 1);
    QFile printed(printerFile());
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(printed.readAll().contains(row[1].toString().toLatin1()));
}

TEST_F(FiscalSaleEndToEndTest, ASaleRefusedByTheFiscalChecksShowsOnlyTheRefusalAndAsksNothingOfTheAuthority)
{
    // Changed in the database and read again before the product is rung up, so that the sale meets
    // the altered tax code.
    ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PRODUTOS SET CD_SITUACAO_TRIBUTARIA = '099' WHERE ID_PRODUTO = ?"), {rice}));
    ASSERT_TRUE(store->tblProdutos.refresh());
    ringUpOnTheScreen();
    if (HasFatalFailure())
        return;
    const qsizetype requests = server->requests().size();

    // Clicked directly and not through finish(): the refusal comes before any issue starts, so
    // there is nothing to wait for.
    QTest::mouseClick(screen->btnFinalizar(), Qt::LeftButton);
    settle();

    EXPECT_FALSE(screen->isIssuing());
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Produto \"000123\" com CST terminando com dois ultimos dígitos inválidos.")});
    // No wait: the cashier is not told of an issue that never started.
    EXPECT_TRUE(waitMessages.isEmpty()) << waitMessages.join(u'|').toStdString();
    EXPECT_EQ(screen->waitingMessage(), nullptr);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(screen->btnFinalizar()->text(), QStringLiteral("Falha, tente novamente"));
    EXPECT_EQ(server->requests().size(), requests);
    const QVariantList row = storedSale();
    EXPECT_NE(row[0].toString(), QStringLiteral("E"));
    // The sale already has its number and its type 'C' when the checks refuse it.
    EXPECT_FALSE(row[4].toString().isEmpty());
    EXPECT_EQ(row[5].toString(), QStringLiteral("C"));
}

TEST_F(FiscalSaleEndToEndTest, WhileTheAuthorityTakesTwentySecondsTheScreenPaintsAndIgnoresTheCashier)
{
    // Longer than the 20 seconds of delay below, so the late answer counts as slow and not as
    // lost. It has to be set before the issue starts.
    service->settings().webService.https.timeoutSeconds = 60;
    ringUpOnTheScreen();
    if (HasFatalFailure())
        return;
    server->queue(SefazReply{});  // the status query
    server->queue(SefazReply::delayed(std::chrono::seconds(20)));  // the lot

    // finish() would wait for the end, and this test needs the time in between.
    QTest::mouseClick(screen->btnFinalizar(), Qt::LeftButton);
    ASSERT_TRUE(screen->isIssuing());
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return waitMessages.contains(QStringLiteral("Enviando dados da NFe...")); }, 15000))
        << waitMessages.join(u'|').toStdString();

    // The lot is at the authority: the user-interface thread is free.
    PaintCounter painted;
    // The filter is declared after the fixture's screen and so is destroyed first; Qt drops a
    // destroyed filter by itself.
    screen->installEventFilter(&painted);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(50);
    // update() only queues a paint, and the timer too needs the event loop. A thread blocked on
    // the network would deliver neither.
    screen->update();
    EXPECT_TRUE(QTest::qWaitFor([&] { return painted.paints > 0 && ticks >= 3; }, 5000));
    EXPECT_TRUE(screen->isIssuing()) << "the authority answered early: nothing was waited on";

    // Gathers what the cashier's input could change: mode, both entry fields, the button's text,
    // the number of product lines and whether the screen is visible.
    const auto snapshot = [this] {
        return QStringList{screen->stbStatus()->panelText(movVendasPdv::ModePanel), screen->edtProduto()->text(),
                           screen->edtQuantidade()->text(), screen->btnFinalizar()->text(),
                           QString::number(store->tblVendasProdutos.recordCount()),
                           QString::number(screen->isVisible())};
    };
    const QStringList before = snapshot();
    // The cashier, tired of waiting: another mode, a product, Escape,
    // "Manter Aguardando", "Finalizar Venda" again, the window's close.
    QWidget* focused = screen->focusWidget() ? screen->focusWidget() : screen.get();
    for (Qt::Key k : {Qt::Key_F11, Qt::Key_F6, Qt::Key_F12, Qt::Key_Escape})
        QTest::keyClick(focused, k);
    QTest::keyClicks(screen->edtProduto(), QStringLiteral("000124"));
    QTest::keyClick(screen->edtProduto(), Qt::Key_Return);
    QTest::mouseClick(screen->btnManter(), Qt::LeftButton);
    QTest::mouseClick(screen->btnFinalizar(), Qt::LeftButton);
    screen->close();
    // Lets queued reactions to the keys, clicks and close happen before the comparison, which
    // could otherwise pass too early.
    settle();

    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(screen->isIssuing());
    EXPECT_TRUE(screen->waitingMessage() && screen->waitingMessage()->isVisible());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();

    // Covers what is left of the 20 seconds, after which the sale must end as any other does.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !screen->isIssuing(); }, 60000));
    settle();
    EXPECT_TRUE(screenClosed()) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(storedSale()[0].toString(), QStringLiteral("E"));
    // Still the one line rung up at the start: the product typed during the wait left none behind,
    // not even after the issue ended.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM STR_VENDAS_PRODUTOS WHERE ID_VENDA = ?"), {saleKey}).toInt(), 1);
}

} // namespace
} // namespace pdv::test
