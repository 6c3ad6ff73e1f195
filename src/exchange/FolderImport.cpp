/*
 * Takes a folder's files one at a time from scrambled bytes to plain bytes, to a ReceivedTable,
 * and through TableMerge into the database. The identity check runs first and reads its file
 * independently, so that file is unscrambled again when its own turn to be merged comes. Error
 * texts travel up through a QString and reach the user through the log callback. One failed file
 * adds to m_failures without stopping the loop; a foreign identity stops everything before the
 * first merge.
 */
#include "FolderImport.h"

#include "ExchangeValue.h"
#include "ImportFiles.h"
#include "ReceivedTable.h"
#include "TableMerge.h"

#include "platform/db/Connection.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

namespace pdv {

namespace {

Q_LOGGING_CATEGORY(lcImport, "pdv.exchange")

// The plain bytes of a received file, through its "_" file, which is removed.
std::optional<QByteArray> unscrambled(const FileScrambler& scrambler, const QString& folder, const QString& name,
                                      QString* error)
{
    // The name is appended directly, so the folder must end with its separator: "dados/" and
    // "formas.dat" give "dados/_formas.dat".
    const QString plain = folder + QLatin1Char('_') + name;
    const FileStatus status = scrambler.unscrambleFile(folder + name, plain);
    if (!status) {
        *error = status.message();
        return std::nullopt;
    }
    QFile file(plain);
    std::optional<QByteArray> bytes;
    // An empty file still yields a value, just with no bytes; nullopt is kept for a file that
    // can't be opened.
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    else
        *error = QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(plain, file.errorString());
    // Closed before the removal because Windows refuses to delete a file that is still open.
    file.close();
    QFile::remove(plain);
    return bytes;
}

} // namespace

FolderImport::FolderImport(Connection& connection, FileScrambler scrambler, int pointOfSaleId, Log log, Merged merged)
    : m_connection(connection), m_scrambler(std::move(scrambler)), m_pointOfSaleId(pointOfSaleId), m_log(std::move(log)),
      m_merged(std::move(merged))
{
}

bool FolderImport::run(const QString& folder)
{
    m_failures = 0;
    if (!checkIdentity(folder))
        return false;
    // Set when the products file is present, whether or not its merge succeeds. This relies on
    // produtos.dat standing before produtos_estoques.dat in receivedFiles(); in the reverse order
    // the stock rows would be skipped each time.
    bool products = false;
    for (const ImportFile& file : ImportFile::receivedFiles()) {
        if (!QFileInfo::exists(folder + file.name))
            continue;
        if (file.table == QLatin1String("STR_PRODUTOS_ESTOQUES") && !products)
            continue;
        if (file.table == QLatin1String("STR_PRODUTOS"))
            products = true;
        m_log(file.logLine);
        importFile(folder, file);
    }
    m_log(QString());
    m_log(QStringLiteral("Fim da importação."));
    return true;
}

// Compares the key in the first data row with this counter's id. A folder without the file passes.
// If the file is there but unreadable, or has no key column, no data row or no valid number,
// `received` stays 0 and is compared like any other id.
bool FolderImport::checkIdentity(const QString& folder)
{
    const ImportFile& file = ImportFile::pointOfSaleFile();
    if (!QFileInfo::exists(folder + file.name))
        return true;
    m_log(QStringLiteral("Verificando a Configuração do PDV..."));
    int received = 0;
    QString error;
    const std::optional<QByteArray> bytes = unscrambled(m_scrambler, folder, file.name, &error);
    std::optional<ReceivedTable> table;
    if (bytes)
        table = ReceivedTable::read(*bytes, file.format, &error);
    if (table) {
        int column = -1;
        for (int c = 0; c < table->columns.size() && column < 0; ++c)
            if (table->columns[c].compare(file.key, Qt::CaseInsensitive) == 0)
                column = c;
        // A row can be shorter than the header, so the index is checked against the row itself
        // before it is used.
        if (column >= 0 && !table->rows.empty() && column < static_cast<int>(table->rows.front().size())) {
            // The column is described by hand as an integer because this check asks the database
            // nothing; the merge takes its descriptions from the table.
            ColumnInfo id;
            id.name = file.key;
            id.kind = ColumnInfo::Kind::Integer;
            const std::optional<QVariant> value =
                ExchangeValue::parse(table->rows.front()[static_cast<size_t>(column)], id, &error);
            received = value ? value->toInt() : 0;
        }
    } else {
        m_log(QStringLiteral("%1: %2").arg(file.name, error));
    }
    if (received == m_pointOfSaleId)
        return true;
    qCWarning(lcImport) << "received files name point of sale" << received << "instead of" << m_pointOfSaleId;
    for (const char* line : {"", ">>>> ", ">>>> O ARQUIVO ESTÁ CORROMPIDO NO SERVIDOR DE E-MAILS.", ">>>> ",
                             ">>>> SOLICITE O REENVIO DOS DADOS.", ">>>> "})
        m_log(QString::fromUtf8(line));
    // A successful read has already removed this file; the call covers a "_" file left by an
    // unscrambling that failed.
    QFile::remove(folder + QLatin1Char('_') + file.name);
    return false;
}

void FolderImport::importFile(const QString& folder, const ImportFile& file)
{
    // Row 0 stands for the file as a whole; row 12 of formas.dat is logged as "formas.dat, linha
    // 12".
    const auto failed = [&](int row, const QString& reason) {
        ++m_failures;
        const QString where = row > 0 ? QStringLiteral("%1, linha %2").arg(file.name).arg(row) : file.name;
        m_log(QStringLiteral("Erro ao importar %1: %2. Nada foi importado deste arquivo.").arg(where, reason));
        qCWarning(lcImport) << "file left out:" << where << reason;
    };
    QString error;
    const std::optional<QByteArray> bytes = unscrambled(m_scrambler, folder, file.name, &error);
    if (!bytes)
        return failed(0, error);
    const std::optional<ReceivedTable> table = ReceivedTable::read(*bytes, file.format, &error);
    if (!table)
        return failed(0, error);
    // Stays empty for the other tables, and the merge then commits without an extra step.
    TableMerge::Finish finish;
    if (file.table == QLatin1String("STR_PONTOSVENDA")) {
        // The open cash day and its balances belong to this counter, not to
        // the head office: put back in the merge's own transaction.
        const std::optional<QVariantList> kept = cashDay();
        if (kept) {
            // Runs after the received rows are stored and before the commit, so the head office's
            // cash values are overwritten before they become permanent. Returning false makes the
            // merge roll back the whole file.
            finish = [this, kept](Connection& c, QString* reason) {
                const bool ok = c.execute(QStringLiteral("UPDATE STR_PONTOSVENDA SET DT_CAIXA = ?, VL_SALDO_INICIAL = ?, "
                                                         "VL_SALDO_FINAL = ? WHERE ID_PONTOVENDA = ?"),
                                          QVariantList(*kept) << m_pointOfSaleId);
                if (!ok)
                    *reason = c.lastError().text();
                return ok;
            };
        }
    }
    const MergeResult result = TableMerge(m_connection, file).merge(*table, finish);
    if (!result.ok)
        return failed(result.row, result.reason);
    // The callback is optional, and calling an empty std::function would throw.
    if (m_merged)
        m_merged(file.table);
}

std::optional<QVariantList> FolderImport::cashDay() const
{
    const std::optional<ResultRows> rows = m_connection.select(
        QStringLiteral("SELECT DT_CAIXA, VL_SALDO_INICIAL, VL_SALDO_FINAL FROM STR_PONTOSVENDA WHERE ID_PONTOVENDA = ?"),
        {m_pointOfSaleId});
    if (!rows || rows->isEmpty())
        return std::nullopt;
    // The order of the three values must match the placeholders of the UPDATE in importFile, which
    // adds the id as the fourth.
    return rows->rows.front();
}

} // namespace pdv
