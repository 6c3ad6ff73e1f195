#pragma once

#include "platform/report/ReportLayout.h"
#include "platform/report/ReportMemoryTable.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace pdv {

class Connection;

// The label rows of a print run: for every active product marked for
// printing (TP_IMPRIMIR "S"), NR_ETIQUETAS rows (none when empty or not
// positive) with the product's texts, prices, lot, serial number and the
// ready-made codes TX_CODIGO_01..06; before them, blank rows for the
// positions of the first sheet already used.
//
// The lot in use is the product's lot marked "S"; without one the lot's
// fields stay empty, and the lot codes and serial numbers come from its
// first lot by CD_LOTE. Each label takes the lot's next serial by CD_SERIE
// while there are serials left. Prices in cents are taken from the exact
// money value (0,29 gives 29).
//
// Rows are read with bound selects; nothing is written.
class ProductLabels {
public:
    // The rows, or nullopt when a read failed (the error was shown).
    static std::optional<ReportMemoryTable> Build(Connection& connection, int startPosition);
    // Whether any active product is marked; nullopt when the read failed.
    static std::optional<bool> AnyMarked(Connection& connection);

    // "Desmarcar Todos": every active marked product gets TP_IMPRIMIR "N"
    // and no NR_ETIQUETAS (stamped with `userId`), and its lots
    // TP_IMPRIMIR "N", in one transaction: a failure changes nothing.
    static bool ClearMarks(Connection& connection, int userId, const QDateTime& now);

    // The start position the user typed: its integer value, 1 when it is
    // not a number or below 1.
    static int StartPosition(const QString& answer);

    // The built-in layout: a 216 x 279 mm sheet of four columns of labels,
    // the description over a Code 39 bar code of CD_PRODUTO.
    static ReportLayout Layout();

    static const QStringList Fields;
    static const QString TemplateName; // "Etiquetas de Produtos"
    static const QString NothingMarkedMessage;
};

} // namespace pdv
