/*
 * Works the window's mail and reprint buttons with scripted dialogs giving the answers and a local
 * SMTP server taking the mail. A test that needs a note calls issueSaleToCustomer first, which
 * issues the sale and leaves key, keptNote and issuedReceipt to compare with. The mail tests then
 * start the server and store its port through useMailServer. Results are read from outside the
 * window's logic: the messages shown, the mail received, the printer's file and the window's
 * output lines.
 */
#include "NfceWindowFixture.h"

#include "fiscal/NfceStoredNote.h"
#include "support/mail/LocalSmtpServer.h"

#include <QFile>

namespace pdv::test {
namespace {

// A file that cannot be opened gives the same empty bytes as an empty file, so a comparison of two
// contents proves something only when one side is known to hold data.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The window's manual actions on a note issued to the local authority: its
// e-mail to a real SMTP server and the reprint of its kept XML.
class NfceNoteActionsTest : public NfceWindowTest {
protected:
    static inline const QString CustomerAddress = QStringLiteral("maria@cliente.com.br");

    // A cash sale to Maria, authorised, its receipt printed; the user and
    // the customer with their addresses.
    void issueSaleToCustomer()
    {
        // Both addresses must be in place before a mail is tried: the refusal cases show that a
        // missing one stops the window with a message.
        ASSERT_TRUE(sql(QStringLiteral("UPDATE SIS_USUARIOS SET TX_EMAIL_CONTA = ? WHERE ID_USUARIO = ?"),
                        {QStringLiteral("caixa@loja.com.br"), sistema->CurrentUserId}));
        ASSERT_TRUE(sql(QStringLiteral("UPDATE CTR_CLIENTES SET TX_EMAIL = ? WHERE ID_CLIENTE = ?"),
                        {CustomerAddress, int(Person)}));
        ringUp({{"ID_CLIENTE", int(Person)}, {"CD_VENDA", QStringLiteral("777")}},
               {{rice, 2, 5.0, 10.0, {{"TX_UNIDADE", QStringLiteral("UN")}}}}, {{Cash, 10.0}});
        ASSERT_TRUE(issue()) << dialogs.texts().join(u'|').toStdString();
        key = store->tblVendas.value(QStringLiteral("CD_NFE_CHAVE")).toString();
        // The path of the kept note is built from the key, so an empty or cut key ends the test
        // here and not later as a missing file.
        ASSERT_EQ(key.size(), 44);
        keptNote = programFolder.path() + QStringLiteral("/NFe/Emitidas/202612/") + key + QStringLiteral("-nfe.xml");
        issuedReceipt = fileBytes(printerFile());
        ASSERT_FALSE(issuedReceipt.isEmpty());
        // Removed so that a later receipt can be told from this one. If it stayed, the reprint
        // test would pass without anything having been printed.
        ASSERT_TRUE(QFile::remove(printerFile()));
    }

    // The point of sale's account on the local server.
    void useMailServer(int port)
    {
        // There is no WHERE, so the account goes to each point of sale in the table, whichever one
        // the window uses.
        ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PONTOSVENDA SET TX_EMAIL_SMTP = ?, TX_EMAIL_SMTP_PORTA = ?, "
                                       "TX_EMAIL_CONTA = ?"),
                        {QStringLiteral("127.0.0.1"), port, QStringLiteral("nfce@loja.com.br")}));
        // The UPDATE went straight to the database, so the store's own table has to be read again
        // to show the account.
        ASSERT_TRUE(store->tblPontosVenda.refresh());
    }

    // The message boxes shown, input boxes and file dialogs left out.
    QStringList messages() const
    {
        // An answered question does not count, so an empty list means the window had nothing to
        // complain of.
        QStringList texts;
        for (const ScriptedDialogs::Shown& shown : dialogs.shown())
            if (!shown.wasQuestion)
                texts << shown.text;
        return texts;
    }

    // These three are empty until issueSaleToCustomer has run.
    QString key;
    QString keptNote;
    QByteArray issuedReceipt;
};

TEST_F(NfceNoteActionsTest, TheNoteReachesTheCustomerWithItsPdfAndXml)
{
    ASSERT_NO_FATAL_FAILURE(issueSaleToCustomer());
    LocalSmtpServer mailServer;
    ASSERT_TRUE(mailServer.isRunning()) << mailServer.error().toStdString();
    useMailServer(mailServer.port());
    QStringList statuses;
    // Set only after the sale was issued, so the list holds the mailing's statuses alone:
    // SendingEmail, then the empty text once it is over.
    window->statusChanged = [&](NfceStatus s) { statuses << NfceStatusText(s); };

    // Queued before the click, because the window asks for the address while the click is being
    // handled.
    dialogs.type(CustomerAddress);
    window->btnEnviar()->click();

    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
    EXPECT_EQ(statuses, (QStringList{NfceStatusText(NfceStatus::SendingEmail), QString()}));
    const auto received = mailServer.received();
    ASSERT_EQ(received.size(), 1u);
    // 777 is the CD_VENDA the sale was rung up with, so the subject carries the sale's number and
    // not the note's key.
    EXPECT_EQ(received[0].subject, QStringLiteral("NFe 777"));
    EXPECT_TRUE(received[0].to.contains(CustomerAddress)) << received[0].to.toStdString();
    EXPECT_TRUE(received[0].body.startsWith(QStringLiteral("Segue em anexo a NFe emitida.")));
    EXPECT_TRUE(received[0].body.contains(QStringLiteral("EMPRESA DE TESTE LTDA")));
    ASSERT_EQ(received[0].attachments.size(), 2u);
    const QString pdfPath = programFolder.path() + QStringLiteral("/Pdf/") + key + QStringLiteral("-nfe.pdf");
    EXPECT_EQ(received[0].attachments[0].name, key + QStringLiteral("-nfe.pdf"));
    // Also guards the next comparison: with the PDF missing on disk fileBytes is empty, and an
    // empty attachment would equal it.
    EXPECT_TRUE(received[0].attachments[0].data.startsWith("%PDF"));
    EXPECT_TRUE(received[0].attachments[0].data == fileBytes(pdfPath));
    EXPECT_EQ(received[0].attachments[1].name, key + QStringLiteral("-nfe.xml"));
    EXPECT_TRUE(received[0].attachments[1].data == fileBytes(keptNote));
    EXPECT_TRUE(window->output().contains(QStringLiteral("A NFe em PDF e o XML foram enviados para o e-mail ")
                                          + CustomerAddress));
}

TEST_F(NfceNoteActionsTest, AMailThatCannotGoOutIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(issueSaleToCustomer());
    LocalSmtpServer mailServer;
    ASSERT_TRUE(mailServer.isRunning()) << mailServer.error().toStdString();
    useMailServer(mailServer.port());
    // Kept in memory because one case deletes the file, and restore writes it back from here.
    const QByteArray note = fileBytes(keptNote);
    // Changes the key through the store's open sale record, in the order edit, set, post. An
    // invalid QVariant clears the key.
    const auto setKey = [&](const QVariant& value) {
        ASSERT_TRUE(store->tblVendas.edit());
        ASSERT_TRUE(store->tblVendas.field(QStringLiteral("CD_NFE_CHAVE")).setValue(value));
        ASSERT_TRUE(store->tblVendas.post());
    };
    // Each case spoils one thing; the next finds everything as issued.
    const auto restore = [&] {
        // Puts back everything a case may have touched, whichever case ran, except the mail
        // server: nothing starts it again, so the case that stops it has to stay last.
        ASSERT_TRUE(sql(QStringLiteral("UPDATE SIS_USUARIOS SET TX_EMAIL_CONTA = 'caixa@loja.com.br'")));
        ASSERT_TRUE(sql(QStringLiteral("UPDATE CTR_CLIENTES SET TX_EMAIL = ?"), {CustomerAddress}));
        setKey(key);
        QFile file(keptNote);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(note);
    };

    // The first three are stopped before an address is asked for, the last two only after a good
    // one was typed. The address with a line break carries a second SMTP command behind it and
    // must be refused before it gets to the server.
    const struct {
        const char* name;
        std::function<void()> spoil;
        std::optional<QString> typed;  // nullopt: no input box expected
        QString shown;
    } cases[] = {
        {"user without account", [&] { sql(QStringLiteral("UPDATE SIS_USUARIOS SET TX_EMAIL_CONTA = NULL")); },
         std::nullopt, QStringLiteral("Não existem uma conta de e-mail configurada para este USUÁRIO.")},
        {"customer without address", [&] { sql(QStringLiteral("UPDATE CTR_CLIENTES SET TX_EMAIL = '  '")); },
         std::nullopt, QStringLiteral("Não existem uma conta de e-mail configurada para este CLIENTE.")},
        {"sale without note", [&] { setKey(QVariant()); }, std::nullopt,
         QStringLiteral("Esta venda não tem NFCe emitida para enviar.")},
        {"typed address with a line break", [] {}, QStringLiteral("a@b.com\r\nRCPT TO:<x@y.com>"),
         QStringLiteral("O endereço de e-mail \"a@b.com")},
        {"kept note missing", [&] { QFile::remove(keptNote); }, CustomerAddress,
         QStringLiteral("A NFe da venda não foi encontrada: ")},
        {"server down", [&] { mailServer.stop(); }, CustomerAddress,
         QStringLiteral("Não foi possível enviar a NFe por e-mail (erro 4).")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the messages of the case before, so the count of one below belongs to this case.
        dialogs.clear();
        c.spoil();
        if (c.typed)
            dialogs.type(*c.typed);
        window->btnEnviarClick();
        ASSERT_EQ(messages().size(), 1) << messages().join(u'|').toStdString();
        // Only the start is compared, as a message may go on with a path or the rest of the
        // address.
        EXPECT_TRUE(messages().first().startsWith(c.shown)) << messages().first().toStdString();
        ASSERT_NO_FATAL_FAILURE(restore());
    }
    // Checked once at the end: the loop clears neither the output nor the received mail, so a mail
    // that slipped out in an earlier case would still be found.
    EXPECT_FALSE(window->output().join(u'\n').contains(QStringLiteral("foram enviados")));
    EXPECT_TRUE(mailServer.received().empty());
}

TEST_F(NfceNoteActionsTest, AKeptNoteIsReprintedAsIssued)
{
    ASSERT_NO_FATAL_FAILURE(issueSaleToCustomer());
    const QString protocol = store->tblVendas.value(QStringLiteral("CD_NFE_PROTOCOLO")).toString();

    dialogs.pick(keptNote);
    window->btnImprimir()->click();

    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
    // Byte for byte, so the reprint may add neither a mark of a second copy nor a new printing
    // time.
    EXPECT_TRUE(fileBytes(printerFile()) == issuedReceipt);
    EXPECT_EQ(window->output().last(), QStringLiteral("Protocolo: ") + protocol);
}

TEST_F(NfceNoteActionsTest, AFileThatIsNoNoteIsNotPrinted)
{
    const QString path = programFolder.path() + QStringLiteral("/outro-nfe.xml");
    const struct {
        const char* name;
        QByteArray content;  // empty: no file at all
        QString shown;
    } cases[] = {
        {"no file", {}, QStringLiteral("Não foi possível ler o arquivo")},
        {"not xml", "<nfeProc><NFe>", QStringLiteral("O arquivo não é um XML válido")},
        {"other xml", "<retConsSitNFe><cStat>217</cStat></retConsSitNFe>", QStringLiteral("O arquivo não contém uma NFe.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the content of an earlier case would remain, and a case that expects no
        // file would find one.
        QFile::remove(path);
        if (!c.content.isEmpty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        dialogs.clear();
        dialogs.pick(path);
        window->btnImprimirClick();
        ASSERT_EQ(messages().size(), 1);
        EXPECT_TRUE(messages().first().startsWith(c.shown)) << messages().first().toStdString();
        // No sale is issued in this test, so a printer file could only come from printing the
        // refused file.
        EXPECT_FALSE(QFile::exists(printerFile()));
    }
}

} // namespace
} // namespace pdv::test
