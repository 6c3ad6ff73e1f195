/*
 * Selects one day's rows from the database, writes each set to a scrambled file in a folder and
 * packs the results into one archive. DayExport::run takes the entries of ExportFile::dayFiles()
 * in order and hands each result to writeDataFile, which writes a plain file, scrambles it into
 * its final name and drops the plain one; pack then zips the folder's .dat files and deletes them.
 * m_written lists what the current run has finished, so a later failure can undo it.
 * ExportVoucherSales stands apart: it uses only the row writer and leaves one unscrambled text
 * file.
 */
#include "DayExport.h"

#include "ExchangeValue.h"
#include "ExportFiles.h"

#include "platform/archive/BiffWorksheet.h"
#include "platform/archive/TabText.h"
#include "platform/archive/ZipArchive.h"
#include "platform/db/Connection.h"
#include "platform/text/FileRoutines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

namespace pdv {

namespace {

Q_LOGGING_CATEGORY(lcExport, "pdv.exchange")

const QString ClosingFile = QStringLiteral("fechamento.dat");

// With no rows the result is the header line alone, so an empty table still gives a file.
QByteArray textBytes(const QStringList& header, const ResultRows& rows)
{
    QByteArray out = TabText::line(header);
    for (const QVariantList& row : rows.rows) {
        QStringList fields;
        fields.reserve(row.size());
        for (const QVariant& value : row)
            fields << ExchangeValue::text(value);
        out += TabText::line(fields);
    }
    return out;
}

std::optional<QByteArray> worksheetBytes(const QStringList& header, const ResultRows& rows, QString* error)
{
    BiffWorksheetWriter sheet;
    for (int c = 0; c < header.size(); ++c)
        sheet.label(0, c, header[c]);
    // Row 0 holds the header, so the first data row lands in row 1.
    int r = 1;
    for (const QVariantList& row : rows.rows) {
        for (int c = 0; c < row.size(); ++c)
            ExchangeValue::cell(sheet, r, c, row[c], rows.columns.value(c));
        ++r;
    }
    return sheet.finish(error);
}

// An entry's own column list wins over the names the database returned. It must follow the order
// of the select, since fields are written by position and nothing matches them to the header.
QStringList headerOf(const ExportFile& file, const ResultRows& rows)
{
    if (!file.columns.isEmpty())
        return file.columns;
    QStringList names;
    for (const ColumnInfo& column : rows.columns)
        names << column.name;
    return names;
}

FileStatus writeWhole(const QString& path, const QByteArray& bytes, DayExport::Write mode)
{
    const auto failed = [&](const QString& why) {
        return FileStatus::failure(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(path, why));
    };
    // QSaveFile writes to a temporary file and replaces the target only at commit, so a failed
    // write leaves an earlier file at that path as it was.
    if (mode == DayExport::Write::Final) {
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            return failed(out.errorString());
        return FileStatus::success();
    }
    // A passing file, removed after its scrambling: checked, not synced.
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() || !out.flush()) {
        // The text is taken before close(), which can reset the error.
        const QString why = out.errorString();
        out.close();
        QFile::remove(path);
        return failed(why);
    }
    out.close();
    // Closing can fail too, so the error is checked once more before reporting success.
    if (out.error() != QFileDevice::NoError)
        return failed(out.errorString());
    return FileStatus::success();
}

} // namespace

const QString DayExport::ArchiveName = QStringLiteral("dados_pdv.zip");

DayExport::DayExport(Connection& connection, FileScrambler scrambler, QString programFolder, Log log)
    : m_connection(connection), m_scrambler(std::move(scrambler)), m_programFolder(std::move(programFolder)),
      m_log(std::move(log))
{
}

FileStatus DayExport::writeRows(const ExportFile& file, const ResultRows& rows, const QString& path, Write mode)
{
    const QStringList header = headerOf(file, rows);
    if (file.format == ExportFile::Format::Text)
        return writeWhole(path, textBytes(header, rows), mode);
    QString error;
    const std::optional<QByteArray> bytes = worksheetBytes(header, rows, &error);
    if (!bytes)
        return FileStatus::failure(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(path, error));
    return writeWhole(path, *bytes, mode);
}

// `folder` must end with a separator, as must the program folder, because file names are appended
// directly. A failure after the first file is written ends with removeWritten, here or in the
// method called.
FileStatus DayExport::run(const QDate& day, const QString& folder)
{
    m_written.clear();
    m_log(QStringLiteral("Exportando os dados para ") + QDir::toNativeSeparators(folder));
    m_log(QStringLiteral(" "));

    const QString closing = m_programFolder + ClosingFile;
    // The closing file is optional and is copied as it is, without scrambling.
    if (QFileInfo::exists(closing)) {
        const FileStatus copied = CopyWholeFile(closing, folder + ClosingFile);
        if (!copied)
            return copied;
        m_written << folder + ClosingFile;
    }

    // Start of the day and start of the next: for 10 March, the 10th at 00:00 and the 11th at
    // 00:00. Entries with Rows::All take no parameters; the others need exactly these two.
    const QVariantList range{day.startOfDay(), day.addDays(1).startOfDay()};
    const auto& files = ExportFile::dayFiles();
    for (size_t i = 0; i < files.size(); ++i) {
        const ExportFile& file = files[i];
        m_log(file.logLine);
        const QVariantList params = file.rows == ExportFile::Rows::All ? QVariantList{} : range;
        const std::optional<ResultRows> rows = m_connection.select(file.select(), params);
        if (!rows) {
            removeWritten();
            return FileStatus::failure(QStringLiteral("Erro ao ler os dados de %1: %2")
                                           .arg(file.name, m_connection.lastError().text()));
        }
        // Transfers and counts travel with their items or not at all.
        const bool master = file.rows == ExportFile::Rows::TransfersOfDay || file.rows == ExportFile::Rows::CountsOfDay;
        if (master) {
            // The items entry must come directly after its master in dayFiles(), since it is found
            // by position only.
            const ExportFile& items = files[i + 1];
            m_log(items.logLine);
            const std::optional<ResultRows> itemRows = m_connection.select(items.select(), range);
            if (!itemRows) {
                removeWritten();
                return FileStatus::failure(QStringLiteral("Erro ao ler os dados de %1: %2")
                                               .arg(items.name, m_connection.lastError().text()));
            }
            // Steps over the items entry, which is handled here: with the master at 4 and the
            // items at 5, the loop goes on at 6. It must happen before the `continue` below, or
            // the items would be exported again on their own.
            ++i;
            if (rows->isEmpty() || itemRows->isEmpty())
                continue;
            for (const auto& [f, r] : {std::pair<const ExportFile*, const ResultRows*>{&file, &*rows}, {&items, &*itemRows}}) {
                const FileStatus status = writeDataFile(*f, *r, folder);
                if (!status)
                    return status;
            }
            continue;
        }
        const FileStatus status = writeDataFile(file, *rows, folder);
        if (!status)
            return status;
    }

    m_log(QString());
    m_log(QStringLiteral("Compactando os arquivos"));
    return pack(folder);
}

// Cleans up after itself on failure, removing the files of earlier entries as well, so callers
// only return the status.
FileStatus DayExport::writeDataFile(const ExportFile& file, const ResultRows& rows, const QString& folder)
{
    // The unscrambled copy gets a leading underscore to keep it apart from the target in the same
    // folder.
    const QString plain = folder + QLatin1Char('_') + file.name;
    const QString target = folder + file.name;
    FileStatus status = writeRows(file, rows, plain, Write::Passing);
    if (status) {
        status = m_scrambler.scrambleFile(plain, target);
        if (status)
            m_written << target;
    }
    // Done on success and failure alike, and before pack, which would otherwise pick up a plain
    // copy ending in .dat.
    QFile::remove(plain);
    if (!status) {
        qCWarning(lcExport) << "export stopped at" << file.name << status.message();
        removeWritten();
    }
    return status;
}

FileStatus DayExport::pack(const QString& folder)
{
    QStringList files;
    // Takes every .dat file in the folder, not just those in m_written, so others lying there are
    // archived and deleted too.
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name))
        files << folder + name;
    const FileStatus packed = ZipArchive::add(folder + ArchiveName, files);
    if (!packed) {
        removeWritten();
        return packed;
    }
    // The sources go only after the archive was written.
    for (const QString& file : files)
        QFile::remove(file);
    m_written.clear();
    return packed;
}

// Clearing the list keeps a later call from deleting the same paths again.
void DayExport::removeWritten()
{
    for (const QString& path : std::as_const(m_written))
        QFile::remove(path);
    m_written.clear();
}

// Exports the sales in situation 'E' with a positive VL_VALE dated from 1 June 2007 on, that day
// included. The one column list serves as both select list and header, so the two stay in step
// when a column is added.
FileStatus ExportVoucherSales(Connection& connection, const QString& path)
{
    const ExportFile file{QFileInfo(path).fileName(), {}, QStringLiteral("STR_VENDAS"),
                          QString::fromLatin1("ID_VENDA,TP_VENDA,CD_VENDA,DT_VENDA,TP_SITUACAO,ID_CENTROCUSTO,"
                                              "ID_CONTA_RECEITA,ID_CLIENTE,ID_ESTOQUE,ID_GERENTE,ID_VENDEDOR,TP_TABELA,"
                                              "VL_SUBTOTAL,PR_DESCONTO,VL_DESCONTO,VL_TOTAL,VL_DEVOLUCAO,VL_RECEBIDO,"
                                              "VL_TROCO,VL_VALE,VL_COMISSAO,NR_ITENS,ID_FORMARECEBIMENTO,"
                                              "ID_PRAZORECEBIMENTO,ID_CONTA_CREDITO,ID_USUARIO,DT_ATUALIZACAO")
                              .split(QLatin1Char(',')),
                          ExportFile::Format::Text, ExportFile::Rows::All};
    QStringList qualified;
    for (const QString& c : file.columns)
        qualified << c;
    const std::optional<ResultRows> rows = connection.select(
        QStringLiteral("SELECT %1 FROM STR_VENDAS WHERE TP_SITUACAO = 'E' AND VL_VALE > 0 AND DT_VENDA >= ? ORDER BY ID_VENDA")
            .arg(qualified.join(QLatin1String(", "))),
        {QDate(2007, 6, 1).startOfDay()});
    if (!rows)
        return FileStatus::failure(QStringLiteral("Erro ao ler as vendas: %1").arg(connection.lastError().text()));
    return DayExport::writeRows(file, *rows, path, DayExport::Write::Final);
}

} // namespace pdv
