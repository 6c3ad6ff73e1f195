#pragma once

#include "MailMessage.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace pdv {

// The bytes of a message as it goes to the server (RFC 5322 with MIME):
// CRLF line ends, no line longer than 998 bytes, every header in ASCII.
//
// - Texts in headers (subject, display names) that are not plain ASCII are
//   written as RFC 2047 encoded words in UTF-8 ("=?UTF-8?B?...?="), folded
//   so that each word stays within 75 characters; a line break in them
//   becomes a blank, so no text can add a header of its own.
// - The body is text/plain in UTF-8, base64 encoded. With attachments in
//   Base64 the message is multipart/mixed: the text first, then each
//   attachment as a base64 part with its file name (RFC 2231 for names
//   outside ASCII).
// - With UUEncode attachments the message is one text/plain part in 8 bits
//   with a "begin 644 name" ... "end" block per attachment after the text.
class MimeWriter {
public:
    // `date` goes to the Date header; `messageId` is the Message-ID without
    // its angle brackets.
    static QByteArray write(const MailMessage& message, const QDateTime& date, const QByteArray& messageId);

    // A header text, plain when it is printable ASCII, otherwise encoded
    // words separated by folding (CRLF and a blank).
    static QByteArray encodeText(const QString& text);
    // "Name <address>", the name quoted or encoded as needed; the bare
    // address without a name.
    static QByteArray formatMailbox(const MailAddress& mailbox);
    // The uuencoded block of one file, "begin 644 name" to "end", CRLF ends.
    static QByteArray uuencode(const QString& fileName, const QByteArray& data);
};

} // namespace pdv
