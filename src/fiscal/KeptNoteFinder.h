#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace pdv {

// Finds the kept XML of an authorised note by its access key, wherever the
// supervision windows may have moved it: the month folder
// "NFe/Emitidas/<yyyymm>/<key>-nfe.xml" first (the month of `issued` when
// given, then the month the key carries), then the sorting sub-folders of
// every month folder and of "NFe/Emitidas" itself. Once the monthly summary
// archived a month, its notes live only in those sub-folders; reprint and
// e-mail must still reach them.
class KeptNoteFinder {
public:
    // `programFolder` ends with "/".
    explicit KeptNoteFinder(QString programFolder);

    // The path of the note's file; empty when no folder holds it.
    QString find(const QString& accessKey, const QDate& issued = {}) const;

    // The sub-folders that hold notes with their protocol, in the order
    // they are searched; "Backup" comes last because it may hold the copy
    // taken before the protocol was added.
    static const QStringList& ArchiveFolders();

private:
    QString m_emitidas;
};

} // namespace pdv
