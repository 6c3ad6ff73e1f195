#include "MailReader.h"

#include <QMap>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

namespace pdv {

namespace {

constexpr int MaxDepth = 8;

struct Part {
    QMap<QByteArray, QByteArray> headers; // lower-case names, unfolded values
    QByteArray body;
};

Part splitPart(const QByteArray& bytes)
{
    Part part;
    qsizetype end = bytes.indexOf("\r\n\r\n");
    qsizetype skip = 4;
    const qsizetype lfEnd = bytes.indexOf("\n\n");
    if (end < 0 || (lfEnd >= 0 && lfEnd < end)) {
        end = lfEnd;
        skip = 2;
    }
    const QByteArray head = end < 0 ? bytes : bytes.left(end);
    part.body = end < 0 ? QByteArray() : bytes.mid(end + skip);
    QByteArray name;
    for (QByteArray line : head.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty() && (line[0] == ' ' || line[0] == '\t')) {
            if (!name.isEmpty())
                part.headers[name] += " " + line.trimmed();
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        name = line.left(colon).trimmed().toLower();
        part.headers[name] = line.mid(colon + 1).trimmed();
    }
    return part;
}

// The value and the parameters of a structured header ("type; a=b; c=\"d\"").
QByteArray headerParameter(const QByteArray& header, const QByteArray& wanted)
{
    const QList<QByteArray> items = header.split(';');
    QByteArray extended;
    for (qsizetype i = 1; i < items.size(); ++i) {
        const QByteArray item = items[i].trimmed();
        const qsizetype eq = item.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray key = item.left(eq).trimmed().toLower();
        QByteArray value = item.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        if (key == wanted)
            return value;
        if (key == wanted + "*" || key.startsWith(wanted + "*0"))
            extended += value;
    }
    if (!extended.isEmpty()) {
        // RFC 2231: charset'language'percent-encoded.
        const QList<QByteArray> pieces = extended.split('\'');
        return QByteArray::fromPercentEncoding(pieces.size() >= 3 ? pieces[2] : extended);
    }
    return {};
}

QString decodeWords(const QByteArray& text)
{
    if (!text.contains("=?")) {
        // A bare name (or an RFC 2231 one, already percent-decoded): UTF-8
        // when it is valid UTF-8, Latin-1 otherwise.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString decoded = utf8.decode(text);
        return utf8.hasError() ? QString::fromLatin1(text) : decoded;
    }
    static const QRegularExpression word(QStringLiteral("=\\?([^?]+)\\?([bBqQ])\\?([^?]*)\\?="));
    const QString source = QString::fromLatin1(text);
    QString out;
    qsizetype last = 0;
    auto it = word.globalMatch(source);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString between = source.mid(last, m.capturedStart() - last);
        if (!between.trimmed().isEmpty() || last == 0)
            out += between;
        QByteArray payload = m.captured(3).toLatin1();
        QByteArray bytes;
        if (m.captured(2).toUpper() == QLatin1String("B")) {
            bytes = QByteArray::fromBase64(payload);
        } else {
            payload.replace('_', ' ');
            bytes = QByteArray::fromPercentEncoding(payload, '=');
        }
        QStringDecoder decoder(m.captured(1).toLatin1().constData());
        out += decoder.isValid() ? decoder.decode(bytes) : QString::fromLatin1(bytes);
        last = m.capturedEnd();
    }
    out += source.mid(last);
    return out;
}

QByteArray decodeQuotedPrintable(const QByteArray& body)
{
    QByteArray out;
    out.reserve(body.size());
    for (qsizetype i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c != '=') {
            out += c;
            continue;
        }
        if (i + 1 < body.size() && (body[i + 1] == '\r' || body[i + 1] == '\n')) {
            i += (body[i + 1] == '\r' && i + 2 < body.size() && body[i + 2] == '\n') ? 2 : 1;
            continue;
        }
        if (i + 2 < body.size()) {
            bool ok = false;
            const int value = body.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out += char(value);
                i += 2;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QByteArray decodeBody(const Part& part)
{
    const QByteArray encoding = part.headers.value("content-transfer-encoding").trimmed().toLower();
    if (encoding == "base64")
        return QByteArray::fromBase64(part.body);
    if (encoding == "quoted-printable")
        return decodeQuotedPrintable(part.body);
    return part.body;
}

void collect(const QByteArray& bytes, int depth, std::vector<MailAttachment>& out)
{
    const Part part = splitPart(bytes);
    const QByteArray contentType = part.headers.value("content-type", "text/plain");
    const QByteArray type = contentType.split(';').first().trimmed().toLower();
    if (type.startsWith("multipart/") && depth < MaxDepth) {
        const QByteArray boundary = headerParameter(contentType, "boundary");
        if (boundary.isEmpty())
            return;
        const QByteArray delimiter = "--" + boundary;
        qsizetype pos = part.body.indexOf(delimiter);
        while (pos >= 0) {
            qsizetype start = pos + delimiter.size();
            if (part.body.mid(start, 2) == "--")
                break; // closing delimiter
            const qsizetype lineEnd = part.body.indexOf('\n', start);
            if (lineEnd < 0)
                break;
            start = lineEnd + 1;
            qsizetype next = part.body.indexOf("\n" + delimiter, start);
            const QByteArray inner = part.body.mid(start, next < 0 ? -1 : next - start);
            QByteArray trimmed = inner;
            if (trimmed.endsWith('\r'))
                trimmed.chop(1);
            collect(trimmed, depth + 1, out);
            pos = next < 0 ? -1 : next + 1;
        }
        return;
    }
    QByteArray name = headerParameter(part.headers.value("content-disposition"), "filename");
    if (name.isEmpty())
        name = headerParameter(contentType, "name");
    const QByteArray data = decodeBody(part);
    if (!name.isEmpty()) {
        out.push_back({decodeWords(name), data, type});
        return;
    }
    if (type.startsWith("text/")) {
        for (MailAttachment& file : MailReader::uudecode(data))
            out.push_back(std::move(file));
    }
}

} // namespace

std::vector<MailAttachment> MailReader::attachments(const QByteArray& message)
{
    std::vector<MailAttachment> out;
    collect(message, 0, out);
    return out;
}

std::vector<MailAttachment> MailReader::uudecode(const QByteArray& text)
{
    std::vector<MailAttachment> out;
    const QList<QByteArray> lines = text.split('\n');
    static const QRegularExpression begin(QStringLiteral("^begin [0-7]{3,4} (.+)$"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        const auto m = begin.match(QString::fromLatin1(line));
        if (!m.hasMatch())
            continue;
        MailAttachment file;
        file.fileName = m.captured(1).trimmed();
        bool ended = false;
        for (++i; i < lines.size(); ++i) {
            QByteArray row = lines[i];
            if (row.endsWith('\r'))
                row.chop(1);
            if (row == "end") {
                ended = true;
                break;
            }
            if (row.isEmpty())
                continue;
            const int length = (row[0] - 32) & 63;
            QByteArray bytes;
            for (qsizetype j = 1; j + 3 < row.size() + 3 && bytes.size() < length; j += 4) {
                const auto at = [&](qsizetype k) { return k < row.size() ? (row[k] - 32) & 63 : 0; };
                const int a = at(j), b = at(j + 1), c = at(j + 2), d = at(j + 3);
                bytes += char((a << 2) | (b >> 4));
                bytes += char(((b & 15) << 4) | (c >> 2));
                bytes += char(((c & 3) << 6) | d);
            }
            file.data += bytes.left(length);
        }
        if (ended)
            out.push_back(std::move(file));
    }
    return out;
}

QString SafeAttachmentName(const QString& name)
{
    QString last = name;
    last.replace(QLatin1Char('\\'), QLatin1Char('/'));
    last = last.section(QLatin1Char('/'), -1).trimmed();
    for (const QChar c : last)
        if (c.unicode() < 32 || c.unicode() == 127)
            return {};
    if (last.isEmpty() || last == QLatin1String(".") || last == QLatin1String(".."))
        return {};
    return last;
}

} // namespace pdv
