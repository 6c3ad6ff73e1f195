#pragma once

#include "platform/text/Currency.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <vector>

namespace pdv {

class dtmStore;

// What the 40-column ticket of a transfer shows, read once from the
// store module's current transfer and its items.
struct TransferTicketData {
    struct Item {
        double quantity = 0;
        QString code;
        QString description;
        Currency unitPrice;
        Currency total;
    };

    QString number;
    QString exitStock;
    QString entryStock;
    QString state; // "A", "E", "X", "F"
    QDateTime printedAt;
    std::vector<Item> items;
    int itemCount = 0; // NR_ITENS
    Currency total;

    static TransferTicketData FromCurrent(const dtmStore& store, const QDateTime& printedAt);
};

// The transfer ticket of the slip printer: 48 characters a line (the
// printer's condensed print), accents removed.
class TransferTicket {
public:
    static QStringList Lines(const TransferTicketData& data);
    // 0x0F (condensed print), each line followed by CR LF in Windows-1252,
    // and, with `cut`, the cut command ESC "w".
    static QByteArray Bytes(const QStringList& lines, bool cut);
    // The template name of the ticket when the point of sale prints it on
    // the system printer (TP_PORTA_BALCAO "W").
    static const QString TemplateName;
};

} // namespace pdv
