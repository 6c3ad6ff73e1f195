#pragma once

#include "platform/text/FileScrambler.h"

#include <QString>
#include <QVariantList>
#include <optional>
#include <functional>

namespace pdv {

class Connection;
struct ImportFile;

// The received files of one folder merged into the local tables
// (ImportFile::receivedFiles(), each by TableMerge), for the point of sale
// `pointOfSaleId`:
//   - "configuracao_pdv.dat", when present, must name this point of sale;
//     otherwise the six ">>>>" lines are logged and nothing of the folder is
//     merged;
//   - each present file is unscrambled into "_" + its name beside it, read,
//     merged in its own transaction and the "_" file removed; the received
//     file stays;
//   - "produtos_estoques.dat" only together with "produtos.dat";
//   - the point of sale's row last, keeping its cash day (DT_CAIXA,
//     VL_SALDO_INICIAL, VL_SALDO_FINAL) in the same transaction.
// A file that cannot be read or merged is logged with its row and reason
// and left out whole; the import goes on with the next file. After each
// merged file `merged` is called with its table, so open lists can be read
// again.
class FolderImport {
public:
    using Log = std::function<void(const QString&)>;
    using Merged = std::function<void(const QString& table)>;

    FolderImport(Connection& connection, FileScrambler scrambler, int pointOfSaleId, Log log, Merged merged = {});

    // `folder` ends with "/". False when the folder belongs to another point
    // of sale (nothing merged); true otherwise, even when files failed
    // (`failures` counts them).
    bool run(const QString& folder);
    int failures() const { return m_failures; }

private:
    bool checkIdentity(const QString& folder);
    void importFile(const QString& folder, const ImportFile& file);
    // DT_CAIXA, VL_SALDO_INICIAL and VL_SALDO_FINAL of the point of sale.
    std::optional<QVariantList> cashDay() const;

    Connection& m_connection;
    FileScrambler m_scrambler;
    int m_pointOfSaleId;
    Log m_log;
    Merged m_merged;
    int m_failures = 0;
};

} // namespace pdv
