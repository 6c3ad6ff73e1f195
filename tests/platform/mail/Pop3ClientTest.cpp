#include "platform/mail/MailReader.h"
#include "platform/mail/MimeWriter.h"
#include "platform/mail/Pop3Client.h"

#include "support/RequiredPart.h"
#include "support/mail/LocalPop3Server.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace pdv {
namespace {

MailAccount account(int port, const QString& password = QStringLiteral("segredo-loja"))
{
    MailAccount a;
    a.host = QStringLiteral("127.0.0.1");
    a.port = port;
    a.user = QStringLiteral("loja");
    a.password = password;
    return a;
}

QByteArray message(const QString& subject, const QByteArray& attachment)
{
    MailMessage m;
    m.from = {QStringLiteral("matriz@orvalis.test"), QStringLiteral("Matriz")};
    m.to.push_back({QStringLiteral("loja@orvalis.test"), {}});
    m.subject = subject;
    m.body = QStringLiteral("Dados da matriz");
    m.attachments.push_back({QStringLiteral("dados_store.zip"), attachment, {}});
    return MimeWriter::write(m, QDateTime(QDate(2026, 12, 15), QTime(8, 0)), "1@orvalis.test");
}

class Pop3ClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<test::LocalPop3Server>(QStringLiteral("loja"), QStringLiteral("segredo-loja"));
        PDV_REQUIRE_PART(server->isRunning(), "a local POP3 server (dovecot-pop3d): " << server->error().toStdString());
    }
    std::unique_ptr<test::LocalPop3Server> server;
};

TEST_F(Pop3ClientTest, ListsRetrievesInOrderAndDeletesAtTheEndOfTheSession)
{
    server->deliver(message(QStringLiteral("primeira"), QByteArray("um\0dois", 7)));
    server->deliver(message(QStringLiteral("segunda"), QByteArray(70000, 'x')));

    Pop3Client client(account(server->port()));
    ASSERT_TRUE(client.connect().ok()) << server->log().toStdString();
    ASSERT_EQ(client.messageCount(), 2);
    const QByteArray expected[] = {QByteArray("um\0dois", 7), QByteArray(70000, 'x')};
    for (int number = 1; number <= 2; ++number) {
        QByteArray raw;
        ASSERT_TRUE(client.retrieve(number, &raw).ok());
        const auto files = MailReader::attachments(raw);
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].fileName, QStringLiteral("dados_store.zip"));
        EXPECT_EQ(files[0].data, expected[number - 1]);
        ASSERT_TRUE(client.remove(number).ok());
    }
    // Marked, not yet gone: the server deletes at QUIT.
    EXPECT_EQ(server->messages(), 2);
    client.disconnect();
    EXPECT_EQ(server->messages(), 0);
}

TEST_F(Pop3ClientTest, RefusalsComeBackAsCodesAndThePasswordIsNotInTheDetail)
{
    server->deliver(message(QStringLiteral("x"), "y"));
    Pop3Client wrong(account(server->port(), QStringLiteral("senha-errada-123")));
    const MailStatus refused = wrong.connect();
    EXPECT_EQ(refused.code(), MailStatus::Code::LoginFailed) << refused.detail().toStdString();
    EXPECT_FALSE(refused.detail().contains(QStringLiteral("senha-errada-123")));
    EXPECT_FALSE(wrong.isConnected());

    Pop3Client nobody(account(1)); // nothing listens on port 1
    EXPECT_EQ(nobody.connect().code(), MailStatus::Code::CouldNotConnect);

    Pop3Client client(account(server->port()));
    ASSERT_TRUE(client.connect().ok());
    QByteArray raw;
    EXPECT_FALSE(client.retrieve(5, &raw).ok()); // no such message
    client.disconnect();
    EXPECT_EQ(server->messages(), 1);
}

TEST(MailReaderTest, ReadsAttachmentsInEveryFormTheyArrive)
{
    MailMessage uu;
    uu.to.push_back({QStringLiteral("a@b.test"), {}});
    uu.from = {QStringLiteral("c@d.test"), {}};
    uu.body = QStringLiteral("Movimento");
    uu.attachmentEncoding = MailMessage::AttachmentEncoding::UUEncode;
    QByteArray binary;
    for (int i = 0; i < 1000; ++i)
        binary += char(i * 7);
    uu.attachments.push_back({QStringLiteral("dados_pdv.zip"), binary, {}});
    uu.attachments.push_back({QStringLiteral("outro.txt"), QByteArray("abc"), {}});
    const auto fromUu = MailReader::attachments(MimeWriter::write(uu, QDateTime::currentDateTime(), "x@d.test"));
    ASSERT_EQ(fromUu.size(), 2u);
    EXPECT_EQ(fromUu[0].fileName, QStringLiteral("dados_pdv.zip"));
    EXPECT_EQ(fromUu[0].data, binary);
    EXPECT_EQ(fromUu[1].data, QByteArray("abc"));

    const QByteArray handWritten =
        "From: matriz@x.test\r\nContent-Type: multipart/mixed; boundary=\"AA\"\r\n\r\n"
        "--AA\r\nContent-Type: text/plain\r\n\r\ncorpo\r\n"
        "--AA\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: quoted-printable\r\n"
        "Content-Disposition: attachment; filename*=UTF-8''relat%C3%B3rio.dat\r\n\r\na=3Db=\r\nc\r\n"
        "--AA\r\nContent-Type: application/zip; name=\"=?UTF-8?B?ZGFkb3Nfc3RvcmUuemlw?=\"\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\nUEsFBg==\r\n--AA--\r\n";
    const auto fromMime = MailReader::attachments(handWritten);
    ASSERT_EQ(fromMime.size(), 2u);
    EXPECT_EQ(fromMime[0].fileName, QStringLiteral("relatório.dat"));
    EXPECT_EQ(fromMime[0].data, QByteArray("a=bc"));
    EXPECT_EQ(fromMime[1].fileName, QStringLiteral("dados_store.zip"));
    EXPECT_EQ(fromMime[1].data, QByteArray("PK\x05\x06"));
}

TEST(MailReaderTest, AttachmentNamesKeepOnlyTheirLastComponent)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("dados_store.zip"), QStringLiteral("dados_store.zip")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("passwd")},
        {QStringLiteral("C:\\temp\\dados.zip"), QStringLiteral("dados.zip")},
        {QStringLiteral("/tmp/x/"), QString()},
        {QStringLiteral(".."), QString()},
        {QStringLiteral("a\nb"), QString()},
        {QString(), QString()},
    };
    for (const auto& [name, safe] : cases) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(SafeAttachmentName(name), safe);
    }
}

} // namespace
} // namespace pdv
