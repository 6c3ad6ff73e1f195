#pragma once

#include "MailMessage.h"

#include <QByteArray>
#include <vector>

namespace pdv {

// The attachments of a received message (RFC 5322 with MIME), in the order
// they appear: the parts of multipart messages (at any depth) that carry a
// file name, decoded from base64, quoted-printable or as they are, and the
// "begin ... end" uuencoded blocks inside text parts or a plain body.
//
// Names are as the sender wrote them (RFC 2047 and RFC 2231 forms
// decoded): a caller that stores a file must make the name safe first
// (SafeAttachmentName).
class MailReader {
public:
    static std::vector<MailAttachment> attachments(const QByteArray& message);
    // Decodes the uuencoded blocks of a text; each block is one attachment.
    static std::vector<MailAttachment> uudecode(const QByteArray& text);
};

// The last component of a received attachment name (either separator), or
// an empty text when nothing usable is left ("", ".", "..", control
// characters).
QString SafeAttachmentName(const QString& name);

} // namespace pdv
