#include "support/mail/LocalSmtpServer.h"

#include "platform/mail/SmtpSender.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace pdv {
namespace {

using test::LocalSmtpServer;
using Code = MailStatus::Code;

// Bytes of every value, as a PDF carries them (binary, line ends of both
// kinds, a "." at a line start that SMTP must escape).
QByteArray binaryContent()
{
    QByteArray data("%PDF-1.4\r\n.\r\n.hidden\n");
    for (int i = 0; i < 20000; ++i)
        data.append(static_cast<char>(QRandomGenerator::global()->bounded(256)));
    return data;
}

class SmtpSenderTest : public ::testing::Test {
protected:
    MailAccount account(int port) const
    {
        MailAccount a;
        a.host = QStringLiteral("127.0.0.1");
        a.port = port;
        a.senderAddress = QStringLiteral("caixa1@loja.com.br");
        a.senderName = QStringLiteral("CAIXA 1 - São José");
        return a;
    }

    MailMessage message() const
    {
        MailMessage m;
        m.to = {{QStringLiteral("cliente@exemplo.com.br"), QStringLiteral("João da Silva")}};
        m.subject = QStringLiteral("Relatório de Vendas - Promoção");
        m.body = QStringLiteral("Olá,\nsegue o relatório.\n\nAtenciosamente");
        return m;
    }

    QString writeFile(const QString& name, const QByteArray& data)
    {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return file.fileName();
    }

    QTemporaryDir folder;
};

TEST_F(SmtpSenderTest, MessageArrivesWithTextsAndAttachmentsIntact)
{
    LocalSmtpServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    const QByteArray pdf = binaryContent();
    const QByteArray xml = QStringLiteral("<nfe>ação</nfe>").toUtf8();

    MailMessage m = message();
    m.cc = {{QStringLiteral("copia@loja.com.br"), {}}};
    ASSERT_TRUE(m.attachFile(writeFile(QStringLiteral("relatorio.pdf"), pdf)));
    ASSERT_TRUE(m.attachFile(writeFile(QStringLiteral("Relatório Fiscal Resumido.xml"), xml)));
    EXPECT_FALSE(m.attachFile(folder.filePath(QStringLiteral("ausente.pdf"))));

    qint64 lastSent = 0;
    qint64 total = 0;
    const MailStatus status = SmtpSender(account(server.port())).send(m, [&](qint64 sent, qint64 all) {
        lastSent = sent;
        total = all;
        return true;
    });
    ASSERT_TRUE(status.ok()) << status.detail().toStdString();
    EXPECT_GT(total, pdf.size());
    EXPECT_EQ(lastSent, total);

    const auto received = server.received();
    ASSERT_EQ(received.size(), 1u);
    const LocalSmtpServer::Received& r = received[0];
    EXPECT_EQ(r.subject, QStringLiteral("Relatório de Vendas - Promoção"));
    EXPECT_EQ(r.from, QStringLiteral("CAIXA 1 - São José <caixa1@loja.com.br>"));
    EXPECT_EQ(r.to, QStringLiteral("João da Silva <cliente@exemplo.com.br>"));
    EXPECT_EQ(r.cc, QStringLiteral("copia@loja.com.br"));
    EXPECT_EQ(r.mailFrom, QStringLiteral("caixa1@loja.com.br"));
    EXPECT_EQ(r.rcptTo, QStringLiteral("cliente@exemplo.com.br, copia@loja.com.br"));
    EXPECT_EQ(r.contentType, QStringLiteral("multipart/mixed"));
    // Text travels with CRLF line ends, as MIME text must.
    EXPECT_EQ(QString(r.body).remove(QLatin1Char('\r')), QStringLiteral("Olá,\nsegue o relatório.\n\nAtenciosamente\n"));
    ASSERT_EQ(r.attachments.size(), 2u);
    EXPECT_EQ(r.attachments[0].name, QStringLiteral("relatorio.pdf"));
    EXPECT_EQ(r.attachments[0].type, QStringLiteral("application/pdf"));
    EXPECT_TRUE(r.attachments[0].data == pdf);
    EXPECT_EQ(r.attachments[1].name, QStringLiteral("Relatório Fiscal Resumido.xml"));
    EXPECT_TRUE(r.attachments[1].data == xml);
}

TEST_F(SmtpSenderTest, UuencodedAttachmentsFollowTheText)
{
    LocalSmtpServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    const QByteArray zip = binaryContent();
    MailMessage m = message();
    m.attachmentEncoding = MailMessage::AttachmentEncoding::UUEncode;
    ASSERT_TRUE(m.attachFile(writeFile(QStringLiteral("dados_pdv.zip"), zip)));

    const MailStatus status = SmtpSender(account(server.port())).send(m);
    ASSERT_TRUE(status.ok()) << status.detail().toStdString();
    const auto received = server.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].contentType, QStringLiteral("text/plain"));
    EXPECT_TRUE(QString(received[0].body).remove(QLatin1Char('\r')).startsWith(QStringLiteral("Olá,\nsegue o relatório.\n")));
    ASSERT_EQ(received[0].uuencoded.size(), 1u);
    EXPECT_EQ(received[0].uuencoded[0].name, QStringLiteral("dados_pdv.zip"));
    EXPECT_TRUE(received[0].uuencoded[0].data == zip);
}

TEST_F(SmtpSenderTest, LoginAndProtectionOfTheConnection)
{
    LocalSmtpServer server(QStringLiteral("caixa1:s3gr3d0"));
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    struct Case {
        const char* what;
        const char* user;
        const char* password;
        MailAccount::Security security;
        Code expected;
    };
    const Case cases[] = {
        {"right login", "caixa1", "s3gr3d0", MailAccount::Security::Auto, Code::Ok},
        {"wrong password", "caixa1", "errada", MailAccount::Security::Auto, Code::LoginFailed},
        // A server without STARTTLS gets neither the password nor the message.
        {"STARTTLS required", "caixa1", "s3gr3d0", MailAccount::Security::StartTls, Code::TlsFailed},
        {"no login where one is required", "", "", MailAccount::Security::Auto, Code::Refused},
    };
    int delivered = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MailAccount a = account(server.port());
        a.user = QString::fromLatin1(c.user);
        a.password = QString::fromLatin1(c.password);
        a.security = c.security;
        const MailStatus status = SmtpSender(a).send(message());
        EXPECT_EQ(status.code(), c.expected) << status.detail().toStdString();
        EXPECT_FALSE(status.detail().contains(QLatin1String("s3gr3d0")));
        delivered += status.ok() ? 1 : 0;
    }
    EXPECT_EQ(server.received().size(), static_cast<size_t>(delivered));
}

TEST_F(SmtpSenderTest, FailuresAreReportedAsValues)
{
    LocalSmtpServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    const int port = server.port();

    struct Case {
        const char* what;
        std::function<void(MailAccount&, MailMessage&)> change;
        Code expected;
    };
    const Case cases[] = {
        {"no server", [](MailAccount& a, MailMessage&) { a.host.clear(); }, Code::NotConfigured},
        {"no sender", [](MailAccount& a, MailMessage&) { a.senderAddress.clear(); }, Code::NotConfigured},
        {"no recipient", [](MailAccount&, MailMessage& m) { m.to.clear(); }, Code::NoRecipient},
        {"typed address with a command",
         [](MailAccount&, MailMessage& m) { m.to[0].address = QStringLiteral("a@b.com>\r\nRCPT TO:<c@d.com"); },
         Code::InvalidAddress},
        {"nothing listening", [](MailAccount& a, MailMessage&) { a.port = 1; }, Code::CouldNotConnect},
        {"name not resolved", [](MailAccount& a, MailMessage&) { a.host = QStringLiteral("nao-existe.invalid"); },
         Code::CouldNotConnect},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MailAccount a = account(port);
        MailMessage m = message();
        c.change(a, m);
        const MailStatus status = SmtpSender(a).send(m);
        EXPECT_EQ(status.code(), c.expected) << status.detail().toStdString();
        EXPECT_FALSE(status.detail().isEmpty());
    }

    // Stopped by the progress handler: nothing is delivered.
    const MailStatus stopped =
        SmtpSender(account(port)).send(message(), [](qint64, qint64) { return false; });
    EXPECT_EQ(stopped.code(), Code::Cancelled);
    EXPECT_TRUE(server.received().empty());

    // A server that went away.
    server.stop();
    EXPECT_EQ(SmtpSender(account(port)).send(message()).code(), Code::CouldNotConnect);
}

} // namespace
} // namespace pdv
