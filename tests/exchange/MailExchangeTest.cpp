/*
 * Sends a day's data and receives the head office's archives through mail servers running on this
 * machine. The tests write the server's address, port and account into point of sale 1 with
 * setMail, choose kind 2 in the window and start the work, so the server has to be running before
 * its port can be stored. For receiving, storeArchive and mailWith build the messages the head
 * office would send. The outcome is read from what the server holds, from the database, the
 * window's log and the captured program log, where passwords must not appear.
 */
#include "ExchangeFixture.h"

#include "exchange/ExchangeKindBox.h"
#include "exchange/ExchangeMail.h"
#include "exchange/frmEnviarDados.h"
#include "exchange/frmReceberDados.h"

#include "platform/mail/MimeWriter.h"
#include "platform/mail/SmtpSender.h"
#include "platform/ui/PanelStatusBar.h"

#include "support/RequiredPart.h"
#include "support/mail/LocalPop3Server.h"
#include "support/mail/LocalSmtpServer.h"

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QPlainTextEdit>

namespace pdv::test {
namespace {

const QDate Day(2026, 11, 20);

// Every message the program logs while it lives.
class LogCapture {
public:
    // Qt takes a plain function as message handler, so the lines are kept in a static list. Each
    // new capture empties it, which means that two captures must not overlap. While one is active,
    // messages are collected and not passed on to the earlier handler.
    LogCapture() { s_lines.clear(); m_previous = qInstallMessageHandler(&LogCapture::handle); }
    // Without this, messages logged after the capture would still go into the list.
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    static QString text() { return s_lines.join(QLatin1Char('\n')); }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        // The category goes in front of the message, so a search covers both. The pointer can be
        // null, and an empty text takes its place.
        s_lines << QString::fromLatin1(context.category ? context.category : "") + QLatin1Char(' ') + message;
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

class MailExchangeTest : public ExchangeFixture {
protected:
    // A placeholder can stand for a value but not for a column name, so the name is put into the
    // statement as text and has to be a fixed name from the test. The refresh matters because the
    // mail settings are read from the store's open table.
    void setMail(const char* column, const QVariant& v)
    {
        ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PONTOSVENDA SET %1 = ? WHERE ID_PONTOVENDA = 1").arg(QLatin1String(column)), {v}));
        ASSERT_TRUE(store->tblPontosVenda.refresh());
    }

    // "dados_store.zip" holding historico.dat with `rows` (id, text).
    QByteArray storeArchive(const std::vector<std::pair<int, QString>>& rows)
    {
        QTemporaryDir dir;
        std::vector<QStringList> lines{{"ID_HISTORICO", "TX_DESCRICAO"}};
        for (const auto& [id, text] : rows)
            lines.push_back({QString::number(id), text});
        // writeText scrambles the content, so the archive holds the file as the import expects it.
        writeText(dir.filePath(QStringLiteral("historico.dat")), lines);
        const QString archive = dir.filePath(QStringLiteral("dados_store.zip"));
        EXPECT_TRUE(ZipArchive::add(archive, {dir.filePath(QStringLiteral("historico.dat"))}));
        // The bytes are read into memory here because the folder and the archive in it are deleted
        // when the function returns.
        return readAll(archive);
    }

    // Builds a complete message as raw bytes, ready for the mailbox. The encoding is chosen by the
    // caller, so that both Base64 parts and uuencoded text can be tried on the receiving side.
    static QByteArray mailWith(const std::vector<MailAttachment>& files, MailMessage::AttachmentEncoding encoding)
    {
        MailMessage m;
        m.from = {QStringLiteral("matriz@orvalis.test"), QStringLiteral("Matriz")};
        m.to.push_back({QStringLiteral("pdv01@loja.test"), {}});
        m.subject = QStringLiteral("DADOS DA MATRIZ");
        m.body = QStringLiteral("Arquivos do dia");
        m.attachments = files;
        m.attachmentEncoding = encoding;
        return MimeWriter::write(m, QDateTime(QDate(2026, 12, 15), QTime(7, 0)), "m@orvalis.test");
    }

    // Asks the database and not store->tblHistorico, so the answer does not depend on whether the
    // open list was read again.
    QString historico(int id)
    {
        return value(QStringLiteral("SELECT TX_DESCRICAO FROM STR_HISTORICO WHERE ID_HISTORICO = ?"), {id}).toString();
    }

    // Can be called again to change the account of the same server; the last test does so to set a
    // wrong password.
    void usePop3(const LocalPop3Server& server, const QString& password = QStringLiteral("segredo-pop"))
    {
        setMail("TX_EMAIL_POP", QStringLiteral("127.0.0.1"));
        setMail("TX_EMAIL_POP_PORTA", QString::number(server.port()));
        setMail("TX_EMAIL_USUARIO", QStringLiteral("loja"));
        setMail("TX_EMAIL_SENHA", password);
    }
};

// Two messages go out: one sent directly with an archive whose bytes are known, and one sent by
// the window for a whole day. The first shows that the encoding loses nothing, the second that the
// window's own archive is complete.
TEST_F(MailExchangeTest, TheDayGoesByMailAsAUuencodedArchive)
{
    LocalSmtpServer server(QStringLiteral("pdv01:segredo-smtp"));
    PDV_REQUIRE_PART(server.isRunning(), "a local SMTP server (python3-aiosmtpd): " << server.error().toStdString());
    setMail("TX_EMAIL_SMTP", QStringLiteral("127.0.0.1"));
    setMail("TX_EMAIL_SMTP_PORTA", QString::number(server.port()));
    setMail("TX_EMAIL_USUARIO", QStringLiteral("pdv01"));
    setMail("TX_EMAIL_SENHA", QStringLiteral("segredo-smtp"));
    setMail("TX_EMAIL_CONTA", QStringLiteral("pdv01@loja.test"));
    setMail("TX_EMAIL_DESTINO", QStringLiteral("matriz@orvalis.test"));
    // Gives the exported day a sale; its date has to be the one set in the window below.
    ASSERT_TRUE(insert(QStringLiteral("STR_VENDAS"), {{"ID_VENDA", 501}, {"TP_SITUACAO", QStringLiteral("E")},
                                                     {"DT_VENDA", Day.startOfDay()}}));

    // The archive as it leaves: byte for byte what the head office decodes.
    QTemporaryDir dir;
    // The content is of no interest here, just its bytes: they are compared with what the server
    // decoded.
    const QByteArray archive = storeArchive({{1, QStringLiteral("X")}});
    writeAll(dir.filePath(QStringLiteral("dados_pdv.zip")), archive);
    const MailMessage message = ExchangeMail::exportMessage(store->tblPontosVenda, QStringLiteral("20/11/2026"),
                                                            dir.filePath(QStringLiteral("dados_pdv.zip")));
    ASSERT_TRUE(SmtpSender(ExchangeMail::outgoing(store->tblPontosVenda)).send(message).ok());

    {
        frmEnviarDados window(modules);
        window.rgpTipoEnvio()->setIndex(2);
        window.dteData()->setDate(Day);
        ASSERT_TRUE(window.ExportDay());
        const QStringList log = window.logLines();
        // The last six lines are taken because the earlier ones depend on which files the day
        // produces.
        EXPECT_EQ(log.mid(log.size() - 6),
                  (QStringList{QStringLiteral("Compactando os arquivos"), QString(),
                               QStringLiteral("Enviando e-mail para matriz@orvalis.test"),
                               QStringLiteral("E-mail enviado com sucesso."), QString(), QStringLiteral("Fim da Exportação")}));
        EXPECT_FALSE(window.mmoLog()->toPlainText().contains(QStringLiteral("segredo-smtp")));
    }
    // The working folder is removed once the mail is out.
    EXPECT_FALSE(QDir(programFolder.filePath(QStringLiteral("temp"))).exists());
    EXPECT_EQ(frmEnviarDados(modules).rgpTipoEnvio()->index(), 2) << "the choice is remembered";

    const auto received = server.received();
    // Must hold before the entries 0 and 1 are used below; they are in the order of sending, the
    // direct message first.
    ASSERT_EQ(received.size(), 2u);
    for (const auto& mail : received) {
        EXPECT_EQ(mail.subject, QStringLiteral("ENVIO DE DADOS"));
        EXPECT_TRUE(mail.from.contains(QStringLiteral("pdv01@loja.test")));
        EXPECT_TRUE(mail.to.contains(QStringLiteral("matriz@orvalis.test")));
        // The recipient carries the name of the point of sale beside the head office's address.
        EXPECT_TRUE(mail.to.contains(QStringLiteral("PDV 01 - CAIXA")));
        EXPECT_TRUE(mail.body.startsWith(QStringLiteral("Movimento PDV 01 - CAIXA - 20/11/2026")));
        EXPECT_TRUE(mail.attachments.empty()) << "uuencoded, not MIME parts";
        ASSERT_EQ(mail.uuencoded.size(), 1u);
        EXPECT_EQ(mail.uuencoded[0].name, QStringLiteral("dados_pdv.zip"));
    }
    EXPECT_EQ(received[0].uuencoded[0].data, archive);
    const QString sent = dir.filePath(QStringLiteral("sent.zip"));
    writeAll(sent, received[1].uuencoded[0].data);
    QString report;
    // Asked for this late so that the checks above still run on a machine without the command.
    PDV_REQUIRE_PART(QFile::exists(QStringLiteral("/usr/bin/unzip")), "the unzip command (package unzip)");
    // A second program tests the archive, so a mistake shared by the writing and reading sides of
    // ZipArchive would not go unnoticed.
    EXPECT_TRUE(unzipTests(sent, &report)) << report.toStdString();
    QTemporaryDir unpacked;
    const auto files = unpack(sent, unpacked.path());
    EXPECT_EQ(files.count(QStringLiteral("vendas.dat")), 1u);
}

// A mail that fails does not make the export fail: ExportDay still returns true. The reason goes
// to the window's log and to the program log, without the password and without a dialog.
TEST_F(MailExchangeTest, AMailThatCannotGoIsLoggedAndTheTemporaryFolderRemoved)
{
    setMail("TX_EMAIL_SMTP", QStringLiteral("127.0.0.1"));
    setMail("TX_EMAIL_SMTP_PORTA", QStringLiteral("1")); // nothing listens there
    setMail("TX_EMAIL_USUARIO", QStringLiteral("pdv01"));
    setMail("TX_EMAIL_SENHA", QStringLiteral("segredo-smtp-9"));
    setMail("TX_EMAIL_CONTA", QStringLiteral("pdv01@loja.test"));
    setMail("TX_EMAIL_DESTINO", QStringLiteral("matriz@orvalis.test"));
    frmEnviarDados window(modules);
    window.rgpTipoEnvio()->setIndex(2);
    window.dteData()->setDate(Day);
    // Begins after the window is set up, so that the lines checked are those of the export itself.
    LogCapture logged;
    ASSERT_TRUE(window.ExportDay());
    EXPECT_TRUE(logged.text().contains(QStringLiteral("export mail not sent"))) << logged.text().toStdString();
    EXPECT_FALSE(logged.text().contains(QStringLiteral("segredo-smtp-9")));
    EXPECT_FALSE(window.mmoLog()->toPlainText().contains(QStringLiteral("segredo-smtp-9")));
    EXPECT_TRUE(window.logLines().contains(
        QStringLiteral("Erro no envio: não foi possível conectar ao servidor de e-mails (erro 4)")));
    EXPECT_TRUE(dialogs.shown().empty());
    // The working folder goes away after a failure just as after a success.
    EXPECT_FALSE(QDir(programFolder.filePath(QStringLiteral("temp"))).exists());
}

// Both messages carry record 77 with different texts, so "SEGUNDO" at the end proves that they
// were read in order of arrival. Record 78 comes in the first one alone and must remain, since
// this table keeps records that a later file does not send.
TEST_F(MailExchangeTest, EveryMessageOfTheMailboxIsImportedInOrderAndDeleted)
{
    LocalPop3Server server(QStringLiteral("loja"), QStringLiteral("segredo-pop"));
    PDV_REQUIRE_PART(server.isRunning(), "a local POP3 server (dovecot-pop3d): " << server.error().toStdString());
    // An extra text file stands before the archive, so the import has to find the archive among
    // the attachments.
    server.deliver(mailWith({{QStringLiteral("leiame.txt"), "leia", {}},
                             {QStringLiteral("dados_store.zip"), storeArchive({{77, QStringLiteral("PRIMEIRO")}, {78, QStringLiteral("UM")}}), {}}},
                            MailMessage::AttachmentEncoding::Base64));
    // Sent uuencoded, unlike the first, so one run covers both ways of attaching.
    server.deliver(mailWith({{QStringLiteral("dados_store.zip"), storeArchive({{77, QStringLiteral("SEGUNDO")}}), {}}},
                            MailMessage::AttachmentEncoding::UUEncode));
    usePop3(server);
    // Opened before the import, so that finding record 77 in it later shows that the window
    // refreshed it.
    ASSERT_TRUE(store->tblHistorico.open());

    frmReceberDados window(modules);
    window.rgpTipo()->setIndex(2);
    ASSERT_TRUE(window.ReceiveData()) << server.log().toStdString();

    EXPECT_EQ(historico(77), QStringLiteral("SEGUNDO"));
    EXPECT_EQ(historico(78), QStringLiteral("UM"));
    // Messages are removed from the server once they are imported.
    EXPECT_EQ(server.messages(), 0);
    EXPECT_TRUE(store->tblHistorico.locate(QStringLiteral("ID_HISTORICO"), 77)) << "the open list was read again";
    EXPECT_EQ(store->tblHistorico.field(QStringLiteral("TX_DESCRICAO")).asString(), QStringLiteral("SEGUNDO"));
    const QStringList log = window.logLines();
    // The count is 2 although three files are attached in all.
    EXPECT_EQ(log.mid(0, 4), (QStringList{QStringLiteral("Conectado ao servidor."), QString(),
                                          QStringLiteral("Arquivos no servidor: 2"), QString()}));
    // Each archive is a complete folder import of its own and ends with its own closing line.
    EXPECT_EQ(log.count(QStringLiteral("Fim da importação.")), 2);
    EXPECT_FALSE(window.mmoLog()->toPlainText().contains(QStringLiteral("segredo-pop")));
    EXPECT_EQ(window.stbStatus()->panelText(0), QStringLiteral("Desconectado"));
    // After receiving, the working folder stays, holding the files of the last message. leiame.txt
    // belonged to the first and is gone with it.
    EXPECT_TRUE(QFile::exists(programFolder.filePath(QStringLiteral("temp/dados_store.zip"))));
    EXPECT_FALSE(QFile::exists(programFolder.filePath(QStringLiteral("temp/leiame.txt"))))
        << "each message starts from a fresh folder";
}

// Three messages arrive: a good one, one cut in half and another good one. The import deletes the
// first, stops at the second and does not touch the third, so 3 - 1 = 2 stay on the server.
TEST_F(MailExchangeTest, AnArchiveThatCannotBeExtractedEndsTheImportAndStaysOnTheServer)
{
    LocalPop3Server server(QStringLiteral("loja"), QStringLiteral("segredo-pop"));
    PDV_REQUIRE_PART(server.isRunning(), "a local POP3 server (dovecot-pop3d): " << server.error().toStdString());
    const QByteArray good = storeArchive({{77, QStringLiteral("BOM")}});
    server.deliver(mailWith({{QStringLiteral("dados_store.zip"), good, {}}}, MailMessage::AttachmentEncoding::Base64));
    // A zip archive keeps its directory at the end, so half of the bytes cannot be opened as an
    // archive.
    server.deliver(mailWith({{QStringLiteral("dados_store.zip"), good.left(good.size() / 2), {}}},
                            MailMessage::AttachmentEncoding::Base64));
    server.deliver(mailWith({{QStringLiteral("dados_store.zip"), storeArchive({{77, QStringLiteral("DEPOIS")}}), {}}},
                            MailMessage::AttachmentEncoding::Base64));
    usePop3(server);

    frmReceberDados window(modules);
    window.rgpTipo()->setIndex(2);
    window.ReceiveData();
    // "DEPOIS" here would mean that the import had gone on past the damaged message.
    EXPECT_EQ(historico(77), QStringLiteral("BOM"));
    EXPECT_TRUE(window.logLines().contains(QStringLiteral("Ocorreu um erro ao descompactar o arquivo de dados.")));
    EXPECT_EQ(server.messages(), 2) << "the first is deleted; the cut one and the one after it wait";
}

// An empty mailbox is a normal result and returns true with a line in the window. A refused login
// returns false, leaves the window's log empty and shows up in the status bar and the program log.
// Neither opens a dialog.
TEST_F(MailExchangeTest, AnEmptyMailboxAndAWrongPasswordEndQuietly)
{
    LocalPop3Server server(QStringLiteral("loja"), QStringLiteral("segredo-pop"));
    PDV_REQUIRE_PART(server.isRunning(), "a local POP3 server (dovecot-pop3d): " << server.error().toStdString());
    usePop3(server);
    {
        frmReceberDados window(modules);
        window.rgpTipo()->setIndex(2);
        EXPECT_TRUE(window.ReceiveData());
        EXPECT_EQ(window.logLines(), (QStringList{QStringLiteral("Conectado ao servidor."), QString(),
                                                   QStringLiteral("Não existem arquivos de dados no servidor."), QString()}));
    }
    // The server keeps running with its old password; just the setting of the point of sale
    // changes, so the login is refused.
    usePop3(server, QStringLiteral("senha-errada"));
    LogCapture logged;
    frmReceberDados window(modules);
    window.rgpTipo()->setIndex(2);
    EXPECT_FALSE(window.ReceiveData());
    EXPECT_TRUE(logged.text().contains(QStringLiteral("mailbox not reached"))) << logged.text().toStdString();
    EXPECT_FALSE(logged.text().contains(QStringLiteral("senha-errada")));
    EXPECT_TRUE(window.logLines().isEmpty());
    // The user gets the general text for a connection that failed, even though the server itself
    // was reachable.
    EXPECT_EQ(window.stbStatus()->panelText(0), QStringLiteral("Não foi possível conectar ao servidor de e-mails"));
    EXPECT_TRUE(dialogs.shown().empty());
}

} // namespace
} // namespace pdv::test
