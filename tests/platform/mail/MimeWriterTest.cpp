#include "platform/mail/MailAccount.h"
#include "platform/mail/MailMessage.h"
#include "platform/mail/MimeWriter.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

namespace pdv {
namespace {

// Decodes what encodeText wrote: plain text, or "=?UTF-8?B?...?=" words
// separated by folding.
QString decodeWords(const QByteArray& header)
{
    if (!header.startsWith("=?"))
        return QString::fromLatin1(header);
    QByteArray bytes;
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?="));
    auto it = word.globalMatch(QString::fromLatin1(header));
    while (it.hasNext())
        bytes += QByteArray::fromBase64(it.next().captured(1).toLatin1());
    return QString::fromUtf8(bytes);
}

TEST(MimeWriterTest, HeaderTextsAreAsciiFoldedAndDecodeBack)
{
    struct Case {
        const char* what;
        QString text;
        bool staysPlain;
        QString decoded;
    };
    const QString longAccented = QString(QStringLiteral("Relatório de Vendas com Ação e Promoção ")).repeated(4);
    const Case cases[] = {
        {"plain ASCII", QStringLiteral("Resumo Fiscal"), true, QStringLiteral("Resumo Fiscal")},
        {"accents", QStringLiteral("Relatório Fiscal Resumido"), false, QStringLiteral("Relatório Fiscal Resumido")},
        {"long accented text", longAccented, false, longAccented},
        {"emoji across a word end", QString(QStringLiteral("ação 😀 ")).repeated(12), false,
         QString(QStringLiteral("ação 😀 ")).repeated(12)},
        {"line breaks cannot start a header", QStringLiteral("Oi\r\nBcc: x@y.com"), true,
         QStringLiteral("Oi Bcc: x@y.com")},
        {"text that looks encoded", QStringLiteral("=?UTF-8?B?abc?="), false, QStringLiteral("=?UTF-8?B?abc?=")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray header = MimeWriter::encodeText(c.text);
        EXPECT_EQ(header.startsWith("=?UTF-8?B?"), !c.staysPlain);
        EXPECT_EQ(decodeWords(header), c.decoded);
        EXPECT_FALSE(QByteArray(header).replace("\r\n ", "").contains('\n'));
        for (const QByteArray& line : header.split('\n')) {
            EXPECT_LE(line.trimmed().size(), 75) << line.constData();
            for (const char ch : line)
                EXPECT_TRUE(ch >= 0x20 || ch == '\r') << line.constData();
        }
    }
}

TEST(MimeWriterTest, Mailboxes)
{
    const std::pair<MailAddress, QByteArray> cases[] = {
        {{QStringLiteral("loja@exemplo.com.br"), {}}, "<loja@exemplo.com.br>"},
        {{QStringLiteral("loja@exemplo.com.br"), QStringLiteral("CAIXA 1")}, "CAIXA 1 <loja@exemplo.com.br>"},
        {{QStringLiteral("a@b.com"), QStringLiteral("Silva, João")}, "=?UTF-8?B?U2lsdmEsIEpvw6Nv?= <a@b.com>"},
        {{QStringLiteral("a@b.com"), QStringLiteral("Loja \"Centro\", Sul")}, "\"Loja \\\"Centro\\\", Sul\" <a@b.com>"},
    };
    for (const auto& [mailbox, expected] : cases)
        EXPECT_EQ(MimeWriter::formatMailbox(mailbox), expected) << expected.constData();
}

TEST(MimeWriterTest, UuencodedBlocks)
{
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"Cat", "begin 644 x.bin\r\n#0V%T\r\n`\r\nend\r\n"},
        {"", "begin 644 x.bin\r\n`\r\nend\r\n"},
        {QByteArray(3, '\0'), "begin 644 x.bin\r\n#````\r\n`\r\nend\r\n"},
    };
    for (const auto& [data, expected] : cases)
        EXPECT_EQ(MimeWriter::uuencode(QStringLiteral("x.bin"), data), expected);
    // 45 bytes a line: 100 bytes take three lines before the closing ones.
    EXPECT_EQ(MimeWriter::uuencode(QStringLiteral("x.bin"), QByteArray(100, 'a')).count("\r\n"), 6);
}

TEST(MimeWriterTest, MessageHeadersAndParts)
{
    MailMessage message;
    message.from = {QStringLiteral("loja@exemplo.com.br"), QStringLiteral("CAIXA 1")};
    message.to = {{QStringLiteral("cliente@exemplo.com.br"), {}}};
    message.subject = QStringLiteral("Relatório");
    message.body = QStringLiteral("Olá");
    const QDateTime date(QDate(2026, 12, 15), QTime(10, 30, 0), Qt::OffsetFromUTC, -3 * 3600);

    const QByteArray plain = MimeWriter::write(message, date, "id@exemplo.com.br");
    EXPECT_TRUE(plain.startsWith("Date: Tue, 15 Dec 2026 10:30:00 -0300\r\n")) << plain.constData();
    EXPECT_TRUE(plain.contains("\r\nMessage-ID: <id@exemplo.com.br>\r\n"));
    EXPECT_TRUE(plain.contains("\r\nContent-Type: text/plain; charset=UTF-8\r\n"));
    EXPECT_FALSE(plain.contains("multipart"));
    EXPECT_FALSE(plain.contains("\r\nCc:"));
    EXPECT_FALSE(QByteArray(plain).replace("\r\n", "").contains('\n'));

    message.attachments.push_back({QStringLiteral("relatorio.pdf"), QByteArray(5000, 'x'), {}});
    const QByteArray mixed = MimeWriter::write(message, date, "id@exemplo.com.br");
    EXPECT_TRUE(mixed.contains("Content-Type: multipart/mixed;"));
    EXPECT_TRUE(mixed.contains("Content-Type: application/pdf;"));
    for (const QByteArray& line : mixed.split('\n'))
        EXPECT_LE(line.size(), 78);
}

TEST(MailMessageTest, AttachFileDropsWhatIsNotAReadableFile)
{
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("nota.xml")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<NFe/>");
    file.close();

    MailMessage message;
    EXPECT_TRUE(message.attachFile(file.fileName()));
    EXPECT_FALSE(message.attachFile(folder.filePath(QStringLiteral("nao-existe.pdf"))));
    EXPECT_FALSE(message.attachFile(folder.path()));
    ASSERT_EQ(message.attachments.size(), 1u);
    EXPECT_EQ(message.attachments[0].fileName, QStringLiteral("nota.xml"));
    EXPECT_EQ(message.attachments[0].data, QByteArray("<NFe/>"));
}

TEST(MailAddressTest, OnlyPlainAddressesAreValid)
{
    const std::pair<const char*, bool> cases[] = {
        {"cliente@exemplo.com.br", true},  {"a.b+c@d.com", true},       {"", false},
        {"semarroba", false},              {"@exemplo.com", false},     {"a@", false},
        {"a@b@c.com", false},              {"a b@c.com", false},        {"a@c.com\r\nRCPT TO:<x@y>", false},
        {"<a@c.com>", false},              {"a@c.com,b@c.com", false},
    };
    for (const auto& [address, valid] : cases)
        EXPECT_EQ(MailAddress::isValid(QString::fromUtf8(address)), valid) << address;
}

TEST(MailAccountTest, SecurityByPortAndHost)
{
    using S = MailAccount::Security;
    struct Case {
        const char* host;
        int port;
        S configured;
        S effective;
    };
    const Case cases[] = {
        {"smtp.exemplo.com", 465, S::Auto, S::ImplicitTls},
        {"smtp.exemplo.com", 587, S::Auto, S::StartTls},
        {"smtp.exemplo.com", 25, S::Auto, S::StartTls},
        {"localhost", 25, S::Auto, S::StartTlsIfOffered},
        {"127.0.0.1", 2525, S::Auto, S::StartTlsIfOffered},
        {"::1", 25, S::Auto, S::StartTlsIfOffered},
        {"127.0.0.1", 587, S::Auto, S::StartTls},
        {"127.example.com", 25, S::Auto, S::StartTls},
        {"smtp.exemplo.com", 25, S::StartTlsIfOffered, S::StartTlsIfOffered},
        {"localhost", 25, S::StartTls, S::StartTls},
    };
    for (const Case& c : cases) {
        MailAccount account;
        account.host = QString::fromLatin1(c.host);
        account.port = c.port;
        account.security = c.configured;
        EXPECT_EQ(account.effectiveSecurity(), c.effective) << c.host << ":" << c.port;
    }
    for (const auto& [text, port] : {std::pair{"587", 587}, std::pair{"", 25}, std::pair{"abc", 25},
                                     std::pair{" 465 ", 465}, std::pair{"70000", 25}})
        EXPECT_EQ(MailAccount::portFrom(QString::fromLatin1(text), 25), port) << text;
}

} // namespace
} // namespace pdv
