#pragma once

#include "ReceivedTable.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace pdv {

// The data files the head office sends, in the order they are merged, each
// into its table by its key. Names, keys and columns are what the head
// office writes: never rename them.
struct ImportFile {
    enum class Before {
        Nothing,
        Inactivate, // every row gets TP_SITUACAO 'I'; the received rows say which are active
        DeleteAll,  // the table holds exactly the received rows
    };

    QString name;    // "produtos.dat"
    QString logLine; // "Importando Produtos..."
    QString table;
    QString key;
    ReceivedTable::Format format;
    Before before = Before::Nothing;
    QStringList columns; // the columns taken; empty: every column of the table
    QStringList except;  // left out of "every column"

    static const std::vector<ImportFile>& receivedFiles();
    static const ImportFile& pointOfSaleFile(); // configuracao_pdv.dat, merged last
};

} // namespace pdv
