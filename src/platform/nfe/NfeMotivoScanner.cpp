#include "platform/nfe/NfeMotivoScanner.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace pdv {

namespace {

// An escaped document inside a text node: worth a second look only when it
// mentions the element at all.
bool looksLikeEmbeddedAnswer(const QString& text)
{
    return text.contains(u'<') && text.contains(QLatin1String("xMotivo"));
}

QString unescape(QString text)
{
    static const QRegularExpression numeric(QStringLiteral("&#(x[0-9A-Fa-f]+|[0-9]+);"));
    QString result;
    qsizetype last = 0;
    auto it = numeric.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        result += QStringView(text).mid(last, match.capturedStart() - last);
        const QString code = match.captured(1);
        bool ok = false;
        const uint value = code.startsWith(u'x') ? code.mid(1).toUInt(&ok, 16) : code.toUInt(&ok, 10);
        result += ok ? QString::fromUcs4(reinterpret_cast<const char32_t*>(&value), 1) : match.captured(0);
        last = match.capturedEnd();
    }
    result += QStringView(text).mid(last);
    result.replace(QLatin1String("&lt;"), QLatin1String("<"));
    result.replace(QLatin1String("&gt;"), QLatin1String(">"));
    result.replace(QLatin1String("&quot;"), QLatin1String("\""));
    result.replace(QLatin1String("&apos;"), QLatin1String("'"));
    result.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return result;
}

// Tag by tag, for text that is not a well-formed document. cStat pairs with
// the reason when it comes right before it with nothing but other simple
// elements between, which is how every answer group is laid out.
QList<NfeMotivo> scanTags(const QString& text)
{
    static const QRegularExpression element(QStringLiteral(
        "<(?:[A-Za-z_][\\w.-]*:)?(cStat|xMotivo)(?:\\s[^>]*)?>([^<]*)</(?:[A-Za-z_][\\w.-]*:)?\\1\\s*>"));
    QList<NfeMotivo> result;
    QString pendingStatus;
    auto it = element.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        const QString value = unescape(match.captured(2)).trimmed();
        if (match.captured(1) == QLatin1String("cStat")) {
            pendingStatus = value;
        } else {
            result.append({pendingStatus, value});
            pendingStatus.clear();
        }
    }
    return result;
}

QList<NfeMotivo> scanText(const QString& text);

// A stream read of a well-formed document into `result`; false, leaving
// `result` alone, when the text is not one.
bool scanDocument(const QString& text, QList<NfeMotivo>& result)
{
    QXmlStreamReader reader(text);
    // One status slot per open element: a cStat belongs to the group that
    // holds it and is paired with the reason of that same group.
    QList<QString> statusByDepth{QString()};
    QList<NfeMotivo> found;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = reader.name();
            if (name == u"cStat" || name == u"xMotivo") {
                const QString value = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                if (reader.hasError())
                    break;
                if (name == u"cStat")
                    statusByDepth.last() = value;
                else
                    found.append({statusByDepth.last(), value});
                continue;
            }
            statusByDepth.append(QString());
        } else if (token == QXmlStreamReader::EndElement) {
            if (statusByDepth.size() > 1)
                statusByDepth.removeLast();
        } else if (token == QXmlStreamReader::Characters && !reader.isWhitespace()) {
            const QString inner = reader.text().toString();
            if (looksLikeEmbeddedAnswer(inner))
                found += scanText(inner);
        }
    }
    if (reader.hasError())
        return false;
    result = found;
    return true;
}

QList<NfeMotivo> scanText(const QString& text)
{
    QList<NfeMotivo> result;
    if (scanDocument(text, result))
        return result;
    // Not well-formed: read tag by tag; when no reason shows, it may sit in
    // an escaped embedded document, whose tags appear once unescaped.
    result = scanTags(text);
    if (result.isEmpty() && text.contains(QLatin1String("&lt;")))
        result = scanTags(unescape(text));
    return result;
}

} // namespace

QList<NfeMotivo> NfeMotivoScanner::scan(const QByteArray& answer)
{
    return scanText(QString::fromUtf8(answer));
}

QStringList NfeMotivoScanner::motivos(const QByteArray& answer)
{
    QStringList result;
    for (const NfeMotivo& motivo : scan(answer))
        result.append(motivo.xMotivo);
    return result;
}

} // namespace pdv
