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

} // namespace pdv
