#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

namespace pdv {

struct DataModules;
class Dataset;
class dtmStore;
class dtmSistema;

// The outcome of a step on a transfer: done, or the Portuguese refusal the
// window shows (the data as it was before the step).
struct TransferStep {
    bool done = false;
    QString refusal;

    static TransferStep ok() { return {true, {}}; }
    static TransferStep refused(const QString& text) { return {false, text}; }
    // An engine error, already shown by the connection's handler.
    static TransferStep failed() { return {false, {}}; }
};

// The rules of the stock transfer window over the store module's transfer
// (tblTransferencias) and its items (tblTransferenciasProdutos): goods
// leave the point of sale's stock for another one. Nothing here moves a
// stock balance; the document and its items are all that is written.
//
// States: "A" waiting (editable), "E" issued (printed), "X" cancelled. Only
// a waiting transfer becomes issued when printed: printing a cancelled one
// again must not revive it, since the head office takes "E" as issued.
//
// Item totals and the header's NR_ITENS and VL_TOTAL follow every change of
// an item (RecomputeItem); the header is then posted and left in edit for
// the user to confirm.
class TransferDocument {
public:
    enum class Scan { Added, UnknownCode, Failed };

    explicit TransferDocument(DataModules& modules);

    // Opens the configuration, stocks, history, the product list (active
    // products only) and the transfers with their items, on the last
    // transfer. False when a read failed (error shown).
    bool Open();

    // "Tabela de Preços": (caption, stored letter) for every price table
    // A..F the store configuration names, then ("CUSTO", "P").
    QList<QPair<QString, QString>> PriceTables() const;

    // "Novo": a new transfer dated today, leaving the point of sale's stock.
    TransferStep New();
    // "Modificar": refused for cancelled and issued transfers.
    TransferStep Modify();
    // "Confirmar": the stocks must be chosen; then the transfer is posted.
    TransferStep Confirm();
    // "Cancelar" after the user said yes: every pending change is dropped.
    void CancelChanges();

    // The products page: while an exit stock is set, the active products
    // that are not kept per stock or are kept in the exit stock; LeaveProducts
    // gives the active products back.
    bool EnterProducts();
    void LeaveProducts();

    // Leaving the quantity box with a code: the product's item gains the
    // quantity (a number; 0 when not), or a new item of table A's price is
    // added; then the item and header are recomputed.
    Scan ScanCode(const QString& code, const QString& quantityText);
    // A product chosen for the current item in the grid, `formerProductId`
    // the one it had on entering the picker: a different product takes the
    // price of the transfer's table ("P": the cost), its stock unit, and a
    // quantity of 1 instead of 0.
    void ProductChosen(const QVariant& formerProductId);
    // The grid's pickers: item `recNo` of the list takes `productId` (one of
    // the products offered), then ProductChosen and RecomputeItem. Nothing
    // changes while the transfer is not being edited. False when a write
    // failed (error shown; the item as it was).
    bool ChooseProduct(int recNo, const QVariant& productId);
    // VL_TOTAL of the current item (unit price times quantity, four places),
    // the item posted, then the header's totals, posted and left in edit.
    bool RecomputeItem();
    // NR_ITENS (each quantity rounded to the nearest integer, halves to the
    // even one) and VL_TOTAL of the header from its items; posted, left in
    // edit. After an item is deleted too.
    bool RecomputeHeader();

    // "Apagar": the refusal, or none when the transfer may be deleted (the
    // user is then asked DeleteQuestion).
    TransferStep CanDelete();
    // Deletes every item, the header, and gives the number back.
    TransferStep Delete();

    // "Cancelar Transferência".
    TransferStep CancelTransfer();
    // "Lançar Data de Entrada": only while DT_ENTRADA is empty (nothing
    // happens otherwise); `text` must be a date "dd/mm/yyyy". The transfer
    // is left in edit for the user to confirm.
    TransferStep SetArrivalDate(const QString& text);
    bool HasArrivalDate() const;

    // The check of "&Imprimir" and "Transferência de Produtos".
    TransferStep CanPrint() const;
    // After any print: a waiting transfer becomes "E"; an issued or
    // cancelled one keeps its state. Pending changes are posted with it.
    bool MarkIssued();

    // The search page: "&Selecionar" keeps the transfers whose number is
    // `number` (when typed) issued from `from` to `to` (each when valid);
    // "Sem Entrada" those without an arrival date; "Todos" every one. A
    // selection that leaves nothing is lifted and refused with
    // NoRecordsMessage.
    TransferStep Select(const QString& number, const QDate& from, const QDate& to);
    TransferStep SelectWithoutArrival();
    void SelectAll();

    // "Aguardando", "Emitida", "Cancelada", "Finalizada".
    static QString StateText(const QString& state);

    Dataset& transfer() const;
    Dataset& items() const;
    Dataset& products() const;

    static const QString UnknownCodeMessage;
    static const QString CancelledNotModifiable;
    static const QString IssuedNotModifiable;
    static const QString ChooseExitStock;
    static const QString ChooseEntryStock;
    static const QString CancelledNotDeletable;
    static const QString IssuedNotDeletable;
    static const QString NotLastNumber;
    static const QString DeleteQuestion;
    static const QString DeleteFailed;
    static const QString NumberReturnFailed;
    static const QString ConfirmBeforeCancelling;
    static const QString ConfirmBeforePrinting;
    static const QString NoRecordsMessage;
    static const QString NumberingName; // "STR_TRANSFERENCIAS"

private:
    bool isEditing() const;
    TransferStep keepSelection();
    void showActiveProducts();

    DataModules& m_modules;
    dtmStore& m_store;
    dtmSistema& m_sistema;
};

} // namespace pdv
