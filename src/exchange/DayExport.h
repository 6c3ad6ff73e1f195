#pragma once

#include "platform/text/FileScrambler.h"
#include "platform/text/FileStatus.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace pdv {

class Connection;
struct ExportFile;
struct ResultRows;

// The day's movement of the point of sale packed for the head office:
// each data file of ExportFile::dayFiles() written in its format under a
// leading underscore, scrambled into its own name, the underscore file
// removed; "fechamento.dat" copied from the program folder when there is
// one; then every "*.dat" of the folder added to "dados_pdv.zip" there and
// removed. The log receives the window's lines as they happen.
//
// A failure (a select, a write, the scrambling, the archive) stops the
// export at once with a message naming the file and why: the files this
// run wrote are removed again and no archive is made or changed, so
// nothing incomplete can be packed or sent, now or by a later export into
// the same folder.
class DayExport {
public:
    using Log = std::function<void(const QString&)>;

    DayExport(Connection& connection, FileScrambler scrambler, QString programFolder, Log log);

    // `folder` exists and ends with "/".
    FileStatus run(const QDate& day, const QString& folder);

    static const QString ArchiveName; // "dados_pdv.zip"

    // Writes the rows of `file` to `path` in the file's format; failure
    // names the path and the system's reason. A Final file is written under
    // a temporary name, synced and renamed; a Passing one (scrambled and
    // removed next) is written in place, its errors checked.
    enum class Write { Final, Passing };
    static FileStatus writeRows(const ExportFile& file, const ResultRows& rows, const QString& path, Write mode);

private:
    FileStatus writeDataFile(const ExportFile& file, const ResultRows& rows, const QString& folder);
    FileStatus pack(const QString& folder);
    void removeWritten();

    Connection& m_connection;
    FileScrambler m_scrambler;
    QString m_programFolder;
    Log m_log;
    QStringList m_written;
};

// "Exportar Todas Vendas": every issued sale ("E") with a voucher (VL_VALE
// above 0) sold on or after 1 June 2007, as a plain text file at `path`
// (the columns of vendas.dat without DT_CAIXA, VL_FRETE and VL_VENDA; not
// scrambled, not packed). Written under a temporary name and renamed, so a
// failure leaves no partial file.
FileStatus ExportVoucherSales(Connection& connection, const QString& path);

} // namespace pdv
