#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace pdv {

// A mailbox: the address and, optionally, the name shown beside it.
struct MailAddress {
    QString address;
    QString name;

    // A plain address "local@domain" as a server takes it in MAIL FROM and
    // RCPT TO: one "@" with text on both sides, no blanks, no control
    // characters, no angle brackets. A typed address that is not valid must
    // never reach the server, where a line break would end the command.
    static bool isValid(const QString& address);
};

// A file carried by the message, under the name the recipient sees.
struct MailAttachment {
    QString fileName;
    QByteArray data;
    QByteArray contentType; // empty: chosen from the file name's extension
};

// A message with a plain-text body and attachments. A value: building one
// sends nothing (SmtpSender sends, MimeWriter gives its bytes).
class MailMessage {
public:
    // How attachments travel. Base64 parts of a multipart/mixed message are
    // what every mail program reads; UUEncode appends "begin 644 name"
    // blocks to the text, for a peer that reads only that form.
    enum class AttachmentEncoding { Base64, UUEncode };

    MailAddress from;
    std::vector<MailAddress> to;
    std::vector<MailAddress> cc;
    QString subject;
    QString body;
    std::vector<MailAttachment> attachments;
    AttachmentEncoding attachmentEncoding = AttachmentEncoding::Base64;

    // Attaches the file at `path` under its own file name. A path that is
    // not a readable file is dropped: false, and nothing is attached.
    bool attachFile(const QString& path);
    // The addresses the server must deliver to: `to`, then `cc`.
    QStringList recipients() const;
};

} // namespace pdv
