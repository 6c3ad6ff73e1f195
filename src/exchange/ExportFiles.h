#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace pdv {

// The data files of a day's export, in the order they are written. Their
// names, columns and formats are what the head office's system reads:
// never rename or reorder them.
struct ExportFile {
    enum class Format { Text, Worksheet };
    enum class Rows {
        UpdatedThatDay, // DT_ATUALIZACAO within the day
        All,
        SalesOfDay,     // DT_VENDA on the day, "E" or "X"
        SaleItems,      // items of the day's "E" sales
        SaleReceivables,// receivables whose ID_LANCAMENTO is a day's "E" sale
        TransfersOfDay,
        TransferItems,
        CountsOfDay,
        CountItems,
    };

    QString name;      // "planocontas.dat"
    QString logLine;   // "Exportando Plano de Contas..."
    QString table;
    QStringList columns; // empty: every column of the table, in its order
    Format format;
    Rows rows;

    // The select of the file's rows; its parameters are the day's first
    // moment and the next day's first moment.
    QString select() const;

    static const std::vector<ExportFile>& dayFiles();
};

} // namespace pdv
