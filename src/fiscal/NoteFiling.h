#pragma once

#include "fiscal/KeptNoteFacts.h"

#include <QByteArray>
#include <QString>

namespace pdv {

struct NfeWebServiceResult;

// Writes `data` as `folder`/`fileName` (the folder made when missing, a
// file of that name replaced), then reads it back: true only when the
// bytes on disk are the bytes given. `error` (English, for the log) says
// what failed. A failed write leaves no partial file under that name.
bool WriteNoteCopy(const QString& folder, const QString& fileName, const QByteArray& data, QString* error = nullptr);

// The text to keep for a note the authority confirmed: the kept text
// itself when it already is an nfeProc, otherwise the signed note wrapped
// with the consultation's protNFe, so that the filed copy carries its
// protocol and can be printed and mailed as any authorised note.
QByteArray ConfirmedNoteText(const QByteArray& keptText, const KeptNoteFacts& facts,
                             const NfeWebServiceResult& answer);

} // namespace pdv
