/*
 * Turns the store module's current transfer into a printable slip. FromCurrent copies the
 * transfer's fields and its items into a plain TransferTicketData, Lines lays that copy out as
 * text in fixed columns, and Bytes adds the printer's control codes and the encoding. The last two
 * steps work from what they are handed and not from the datasets, so the store may move to another
 * transfer once the copy is made. Sending the bytes to a device is left to the caller.
 */
#include "TransferTicket.h"

#include "TransferDocument.h"

#include "data/dtmStore.h"

#include "platform/text/FormatFloat.h"
#include "platform/text/TextRoutines.h"
#include "platform/text/Win1252.h"

namespace pdv {

const QString TransferTicket::TemplateName = QStringLiteral("Transferência 40 Colunas");

namespace {

constexpr int kWidth = 48;

QString field(const Dataset& dataset, const char* name)
{
    return dataset.field(QLatin1String(name)).asString();
}

} // namespace

// The header fields come from the transfer's current record, while the items are read by record
// number, counted from 1, which leaves the item list's own position alone. Count and total are
// taken as stored in NR_ITENS and VL_TOTAL, not worked out from the item rows.
TransferTicketData TransferTicketData::FromCurrent(const dtmStore& store, const QDateTime& printedAt)
{
    const Dataset& transfer = store.tblTransferencias;
    TransferTicketData data;
    data.number = field(transfer, "CD_TRANSFERENCIA");
    data.exitStock = field(transfer, "TX_ESTOQUE_SAIDA");
    data.entryStock = field(transfer, "TX_ESTOQUE_ENTRADA");
    data.state = field(transfer, "TP_SITUACAO");
    data.printedAt = printedAt;
    data.itemCount = transfer.field(QStringLiteral("NR_ITENS")).asInteger();
    data.total = transfer.field(QStringLiteral("VL_TOTAL")).asCurrency();
    const Dataset& items = store.tblTransferenciasProdutos;
    for (int recNo = 1; recNo <= items.recordCount(); ++recNo)
        data.items.push_back({items.valueAt(recNo, QStringLiteral("NR_QUANTIDADE")).toDouble(),
                              items.valueAt(recNo, QStringLiteral("CD_PRODUTO")).toString(),
                              items.valueAt(recNo, QStringLiteral("TX_PRODUTO")).toString(),
                              Currency::fromDouble(items.valueAt(recNo, QStringLiteral("VL_UNITARIO")).toDouble()),
                              Currency::fromDouble(items.valueAt(recNo, QStringLiteral("VL_TOTAL")).toDouble())});
    return data;
}

// The columns add up to kWidth, so widening one means narrowing another. An item row takes 3 + 1 +
// 6 + 1 + 20 + 1 + 6 + 1 + 9 = 48 characters; the line with date and number takes 16 + 27 + 5 = 48
// for a number of up to five digits.
QStringList TransferTicket::Lines(const TransferTicketData& data)
{
    const QString dashes(kWidth, QLatin1Char('-'));
    const QString blank(kWidth, QLatin1Char(' '));
    QStringList lines{dashes,
                      blank,
                      QStringLiteral("            T R A N S F E R Ê N C I A           "),
                      blank,
                      blank,
                      QStringLiteral(" SAÍDA: ") + data.exitStock,
                      blank,
                      QStringLiteral(" ENTRADA: ") + data.entryStock,
                      blank,
                      QStringLiteral(" SITUAÇÃO: ") + TransferDocument::StateText(data.state),
                      blank,
                      dashes,
                      data.printedAt.toString(QStringLiteral("dd/MM/yyyy hh:mm")) + QString(27, QLatin1Char(' ')) +
                          ZeroPad(data.number, 5),
                      dashes,
                      QStringLiteral("QTD CÓDIGO DESCRIÇÃO            V.UNIT.  V.TOTAL"),
                      dashes};
    for (const TransferTicketData::Item& item : data.items)
        lines << PadLeft(FormatFloat(QString(), item.quantity), 3) + QLatin1Char(' ') + PadLeft(item.code, 6) +
                     QLatin1Char(' ') + PadRight(item.description, 20) + QLatin1Char(' ') +
                     PadLeft(FormatFloat(QStringLiteral("##0.00"), item.unitPrice), 6) + QLatin1Char(' ') +
                     PadLeft(FormatFloat(QStringLiteral("##,##0.00"), item.total), 9);
    lines << dashes
          << QStringLiteral("Ítens: ") + FormatFloat(QStringLiteral("#,##0"), double(data.itemCount)) +
                 QStringLiteral("                  Total: ") +
                 PadLeft(FormatFloat(QStringLiteral("#,##0.00"), data.total), 14)
          << dashes;
    // Ten empty lines feed the paper on past the closing dashes. They belong to the text, so they
    // come with or without a cut.
    for (int i = 0; i < 10; ++i)
        lines << QString();
    // Done last, so that the fixed captions lose their accents along with the names read from the
    // store.
    for (QString& line : lines)
        line = RemoveAccents(line);
    return lines;
}

QByteArray TransferTicket::Bytes(const QStringList& lines, bool cut)
{
    QByteArray bytes("\x0f");
    for (const QString& line : lines)
        bytes += Win1252::encode(line) + "\r\n";
    if (cut)
        bytes += "\x1b" "w\r\n";
    return bytes;
}

} // namespace pdv
