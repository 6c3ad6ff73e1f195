#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

namespace pdv {

// The authorised note as it is kept: nfeProc with the signed NFe and the
// authority's protNFe, in the layout's version, UTF-8.
QByteArray NfceProcessedNote(const QByteArray& signedNfe, const QByteArray& protNFe, const QString& layoutVersion);

// Where an authorised note is kept: "NFe/Emitidas/<yyyymm>/<key>-nfe.xml"
// under `programFolder` (which ends with "/"), the month of `issued`. The
// e-mail of a note and the verification windows look for it there.
QString NfceIssuedNotePath(const QString& programFolder, const QDate& issued, const QString& accessKey);

// A registered event as it is kept: procEventoNFe (version 1.00) with the
// signed evento and the authority's retEvento, UTF-8.
QByteArray NfceProcessedEvent(const QByteArray& signedEvent, const QByteArray& retEvento);

// Where a registered event is kept: "NFe/Eventos/<yyyymm>/<key>-<type>-<nn>
// -procEventoNFe.xml" under `programFolder`, the month being the note's
// (digits 3-6 of the key). A folder of its own: the scans of the issued
// notes ("NFe/Emitidas") would take an event for a note.
QString NfceEventPath(const QString& programFolder, const QString& accessKey, int eventType, int sequence);

} // namespace pdv
