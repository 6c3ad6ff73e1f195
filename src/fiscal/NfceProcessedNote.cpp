/*
 * Wraps the signed XML and the authority's answer in the envelope that is kept, and builds the
 * path it is kept under. The parts are joined as text, so the signed content is not parsed and
 * written out again, which could break its signature. Nothing here touches the disk: writing the
 * file and having its folder ready are left to the caller.
 */
#include "fiscal/NfceProcessedNote.h"

namespace pdv {

namespace {

// The element without the XML declaration that may precede it.
QByteArray withoutDeclaration(const QByteArray& xml)
{
    QByteArray text = xml.trimmed();
    if (text.startsWith("<?xml")) {
        const qsizetype end = text.indexOf("?>");
        // A declaration is allowed only at the start of a document, so one left inside the
        // envelope would make it malformed. One that is never closed yields an empty part.
        text = end < 0 ? QByteArray() : text.mid(end + 2).trimmed();
    }
    return text;
}

} // namespace

QByteArray NfceProcessedNote(const QByteArray& signedNfe, const QByteArray& protNFe, const QString& layoutVersion)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")
        + "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"" + layoutVersion.toUtf8() + "\">"
        + withoutDeclaration(signedNfe) + withoutDeclaration(protNFe) + "</nfeProc>";
}

QString NfceIssuedNotePath(const QString& programFolder, const QDate& issued, const QString& accessKey)
{
    return programFolder + QStringLiteral("NFe/Emitidas/") + issued.toString(QStringLiteral("yyyyMM"))
        + QLatin1Char('/') + accessKey + QStringLiteral("-nfe.xml");
}

QByteArray NfceProcessedEvent(const QByteArray& signedEvent, const QByteArray& retEvento)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")
        + "<procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">"
        + withoutDeclaration(signedEvent) + withoutDeclaration(retEvento) + "</procEventoNFe>";
}

QString NfceEventPath(const QString& programFolder, const QString& accessKey, int eventType, int sequence)
{
    // A key starting "352506" gives "2506" and so the folder 202506; sequence 1 is padded to "01".
    return programFolder + QStringLiteral("NFe/Eventos/20") + accessKey.mid(2, 4) + QLatin1Char('/') + accessKey
        + QStringLiteral("-%1-%2-procEventoNFe.xml").arg(eventType).arg(sequence, 2, 10, QLatin1Char('0'));
}

} // namespace pdv
