/*
 * Builds the bytes of a mail message: the headers come first, then one of three bodies chosen by
 * the attachment encoding and by whether there are attachments. Header texts pass through one step
 * that turns line breaks into blanks and a second that picks plain, quoted or encoded form. Body
 * text and file data are cut into lines that already end in CRLF, so the pieces can be joined
 * directly. No state is kept between calls: the date and the message id come from the caller, and
 * only the multipart boundary is made here.
 */
#include "MimeWriter.h"

#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QUuid>

#include <algorithm>
#include <cstdlib>

namespace pdv {
namespace {

const QByteArray kCrlf = QByteArrayLiteral("\r\n");

// Line breaks in a header text would start a header of their own.
QString singleLine(const QString& text)
{
    // The pair is replaced first so that it gives one blank: "a\r\nb" becomes "a b", not "a" and
    // "b" two blanks apart.
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

// True for an empty text as well. Tabs and other control characters fail, so a name that holds one
// is encoded like a name outside ASCII.
bool isPrintableAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

// Characters a display name may carry without quotes (RFC 5322 atext and
// the blanks between words).
bool isPlainPhrase(const QString& text)
{
    // The full stop and the comma are not in this set, so "Sales, North" or "Dept. 4" goes on to
    // the quoted form in formatMailbox.
    static const QString specials = QStringLiteral("!#$%&'*+-/=?^_`{|}~ ");
    // isLetterOrNumber accepts accented letters too; the 0x80 bound keeps them out, which is what
    // lets formatMailbox convert the name with toLatin1 without loss.
    for (const QChar c : text)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && !specials.contains(c))
            return false;
    return true;
}

// Cuts the base64 text into lines of 76 characters, 57 data bytes each. Empty data gives no line
// at all.
QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray lines;
    // Room for the text and its line ends: 100 bytes give 136 characters, and 136 + 1 * 2 + 2 =
    // 140 is just what the lines of 76 and 60 take with their CRLFs.
    lines.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    for (qsizetype at = 0; at < encoded.size(); at += 76)
        lines += encoded.mid(at, 76) + kCrlf;
    return lines;
}

// Every line break as CRLF, as SMTP requires.
QByteArray crlfText(const QString& text)
{
    // All breaks become "\n" before any becomes CRLF; replacing "\n" directly would turn an
    // existing "\r\n" into "\r\r\n". The break added at the end lets a boundary or a uuencoded
    // block follow on a line of its own. An empty text stays empty.
    QString normal = text;
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QByteArray bytes = normal.toUtf8();
    bytes.replace('\n', kCrlf);
    if (!bytes.isEmpty() && !bytes.endsWith(kCrlf))
        bytes += kCrlf;
    return bytes;
}

QByteArray quoted(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    // Backslashes go first: the step for quotes adds backslashes of its own, which would otherwise
    // be doubled.
    bytes.replace('\\', "\\\\");
    bytes.replace('"', "\\\"");
    return '"' + bytes + '"';
}

// RFC 2231 value: UTF-8, percent-encoded outside attr-char.
QByteArray extendedValue(const QString& text)
{
    // Letters, digits, "-", ".", "_" and "~" stay as they are without being listed. "é 1.txt"
    // becomes UTF-8''%C3%A9%201.txt.
    return "UTF-8''" + text.toUtf8().toPercentEncoding("!#$&+^`|~", {}, '%');
}

QByteArray contentTypeFor(const MailAttachment& attachment)
{
    // A type set on the attachment is used unchanged. Otherwise the extension alone decides, so
    // the data is not examined and a name without a known extension gets application/octet-stream.
    if (!attachment.contentType.isEmpty())
        return attachment.contentType;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(attachment.fileName, QMimeDatabase::MatchExtension);
    return type.isValid() && !type.isDefault() ? type.name().toLatin1() : QByteArrayLiteral("application/octet-stream");
}

QByteArray attachmentPart(const MailAttachment& attachment)
{
    // The name goes into two headers, so its line breaks are removed once, before either form is
    // chosen.
    const QString name = singleLine(attachment.fileName);
    QByteArray part = "Content-Type: " + contentTypeFor(attachment) + ";" + kCrlf;
    if (isPrintableAscii(name)) {
        part += " name=" + quoted(name) + kCrlf;
        part += "Content-Disposition: attachment;" + kCrlf + " filename=" + quoted(name) + kCrlf;
    } else {
        // Readers that predate RFC 2231 take the encoded word of "name".
        part += " name=\"" + MimeWriter::encodeText(name) + "\"" + kCrlf;
        part += "Content-Disposition: attachment;" + kCrlf + " filename*=" + extendedValue(name) + kCrlf;
    }
    // The first CRLF ends this header, the second is the blank line that separates the part's
    // headers from its data.
    part += "Content-Transfer-Encoding: base64" + kCrlf + kCrlf;
    part += base64Lines(attachment.data);
    return part;
}

// Writes the value as it is given: callers encode it first, and a folded value must already have a
// blank after each inner CRLF.
QByteArray header(const char* name, const QByteArray& value)
{
    return QByteArray(name) + ": " + value + kCrlf;
}

// Folds after each comma, so a long list of recipients is spread over several lines. An empty list
// would give an empty value; write() leaves the header out in that case.
QByteArray mailboxList(const std::vector<MailAddress>& list)
{
    QByteArray value;
    for (const MailAddress& mailbox : list) {
        if (!value.isEmpty())
            value += "," + kCrlf + " ";
        value += MimeWriter::formatMailbox(mailbox);
    }
    return value;
}

// "Tue, 15 Dec 2026 10:30:00 -0300": English names whatever the locale.
QByteArray dateValue(const QDateTime& date)
{
    // The sign is taken from the whole offset and the digits from its absolute value. -10800
    // seconds are -180 minutes, "-0300"; -1800 seconds give "-0030", where the hours alone would
    // have lost the sign.
    const int minutes = date.offsetFromUtc() / 60;
    const QString zone = QString::asprintf("%c%02d%02d", minutes < 0 ? '-' : '+', std::abs(minutes) / 60,
                                           std::abs(minutes) % 60);
    return (QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")) + zone).toLatin1();
}

// Takes a value from 0 to 63. A full line's count of 45 gives 0x20 + 45 = 0x4D, "M".
char uuChar(int sixBits)
{
    // A zero is written as "`" rather than a blank, which mail relays may
    // strip at the end of a line.
    return sixBits == 0 ? '`' : static_cast<char>(0x20 + sixBits);
}

} // namespace

QByteArray MimeWriter::encodeText(const QString& text)
{
    const QString line = singleLine(text);
    // A plain text that contains "=?" is encoded too, since a reader could take it for an encoded
    // word. The limit of 900 leaves room for the header's name within a line of 998 bytes.
    if (isPrintableAscii(line) && !line.contains(QLatin1String("=?")) && line.size() < 900)
        return line.toLatin1();

    // "=?UTF-8?B?" and "?=" take 12 of the 75 characters of a word: 63 are
    // left, 60 in whole base64 quads, which carry 45 bytes. Words end
    // between characters, never inside one.
    constexpr int maxBytes = 45;
    QByteArray encoded;
    QByteArray chunk;
    // Closes the current word. The fold goes between words only, and readers drop the white space
    // between adjacent encoded words, so it adds nothing to the text.
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!encoded.isEmpty())
            encoded += kCrlf + " ";
        encoded += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        // A surrogate pair is converted as one character of four bytes; its halves could not be
        // converted separately. Eleven such characters fill 44 bytes, and the twelfth would make
        // 48, so it starts a new word.
        qsizetype length = 1;
        if (line.at(i).isHighSurrogate() && i + 1 < line.size())
            length = 2;
        const QByteArray bytes = line.mid(i, length).toUtf8();
        if (chunk.size() + bytes.size() > maxBytes)
            flush();
        chunk += bytes;
        i += length - 1;
    }
    flush();
    return encoded;
}

QByteArray MimeWriter::formatMailbox(const MailAddress& mailbox)
{
    const QByteArray address = "<" + mailbox.address.trimmed().toLatin1() + ">";
    // Trimming comes after the line breaks have become blanks, so a name made of nothing else
    // counts as no name.
    const QString name = singleLine(mailbox.name).trimmed();
    if (name.isEmpty())
        return address;
    // The forms are tried from the simplest to the most general: bare words, a quoted string,
    // encoded words.
    if (isPlainPhrase(name))
        return name.toLatin1() + " " + address;
    if (isPrintableAscii(name))
        return quoted(name) + " " + address;
    return encodeText(name) + " " + address;
}

QByteArray MimeWriter::uuencode(const QString& fileName, const QByteArray& data)
{
    // Only the last path component is written, so the sender's directories do not go out with the
    // file.
    QByteArray block = "begin 644 " + singleLine(QFileInfo(fileName).fileName()).toUtf8() + kCrlf;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    for (qsizetype at = 0; at < data.size(); at += 45) {
        const int count = static_cast<int>(std::min<qsizetype>(45, data.size() - at));
        // The line opens with its count of real bytes, which tells the reader how much of the last
        // group is padding.
        QByteArray line(1, uuChar(count));
        for (int i = 0; i < count; i += 3) {
            // Three bytes become four characters of six bits; missing bytes count as zero. "Cat"
            // is 0x43 0x61 0x74, which splits into 16, 54, 5 and 52 and gives "0V%T", or "#0V%T"
            // with the count of 3 in front.
            const unsigned b0 = bytes[at + i];
            const unsigned b1 = i + 1 < count ? bytes[at + i + 1] : 0;
            const unsigned b2 = i + 2 < count ? bytes[at + i + 2] : 0;
            line += uuChar(b0 >> 2);
            line += uuChar(((b0 << 4) | (b1 >> 4)) & 0x3F);
            line += uuChar(((b1 << 2) | (b2 >> 6)) & 0x3F);
            line += uuChar(b2 & 0x3F);
        }
        block += line + kCrlf;
    }
    // A line with a count of zero ends the data, also when the file is empty.
    block += "`" + kCrlf + "end" + kCrlf;
    return block;
}

QByteArray MimeWriter::write(const MailMessage& message, const QDateTime& date, const QByteArray& messageId)
{
    QByteArray out;
    out += header("Date", dateValue(date));
    out += header("From", formatMailbox(message.from));
    if (!message.to.empty())
        out += header("To", mailboxList(message.to));
    if (!message.cc.empty())
        out += header("Cc", mailboxList(message.cc));
    out += header("Subject", encodeText(message.subject));
    out += header("Message-ID", "<" + messageId + ">");
    out += header("MIME-Version", "1.0");

    // Here the whole message is one text part, so its headers are written once and the blocks
    // simply follow the body, each after a blank line.
    if (message.attachmentEncoding == MailMessage::AttachmentEncoding::UUEncode) {
        out += header("Content-Type", "text/plain; charset=UTF-8");
        out += header("Content-Transfer-Encoding", "8bit");
        out += kCrlf + crlfText(message.body);
        for (const MailAttachment& attachment : message.attachments)
            out += kCrlf + uuencode(attachment.fileName, attachment.data);
        return out;
    }

    // Carries its own headers and blank line because it has two uses: without attachments they
    // complete the message's headers, otherwise they belong to the first part.
    const QByteArray textPart = "Content-Type: text/plain; charset=UTF-8" + kCrlf
                                + "Content-Transfer-Encoding: base64" + kCrlf + kCrlf
                                + base64Lines(crlfText(message.body));
    if (message.attachments.empty())
        return out + textPart;

    // Base64 never yields "_", so no encoded line can equal the boundary.
    const QByteArray boundary = "=_pdv_" + QUuid::createUuid().toByteArray(QUuid::Id128);
    out += header("Content-Type", "multipart/mixed;" + kCrlf + " boundary=\"" + boundary + "\"");
    // Text before the first boundary is ignored by MIME readers; one that does not know MIME shows
    // it.
    out += kCrlf + "This is a multi-part message in MIME format." + kCrlf;
    out += "--" + boundary + kCrlf + textPart;
    for (const MailAttachment& attachment : message.attachments)
        out += "--" + boundary + kCrlf + attachmentPart(attachment);
    // The two hyphens after the boundary mark the end of the last part.
    out += "--" + boundary + "--" + kCrlf;
    return out;
}

} // namespace pdv
