/*
 * Carries a stock transfer from creation to issue, cancellation or deletion by driving three
 * shared datasets: the header, its items and the product list. Each of them has one current
 * record, and the methods act on that record, so positioning comes before reading or writing. A
 * change to an item flows from ScanCode or ChooseProduct through RecomputeItem to RecomputeHeader,
 * which leaves the header in edit. From then on deleting, cancelling and printing are refused
 * until Confirm or CancelChanges ends the edit. The product list's filter is shared state too,
 * switched by EnterProducts and put back by LeaveProducts.
 */
#include "TransferDocument.h"

#include "ProductCodeLookup.h"

#include "data/DataModules.h"
#include "data/DatasetFields.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"
#include "widgets/mstCadastro.h"

#include "platform/db/Connection.h"
#include "platform/text/Clock.h"
#include "platform/text/DateText.h"
#include "platform/text/NumberParsing.h"

#include <QSet>

#include <cmath>

namespace pdv {

const QString TransferDocument::UnknownCodeMessage = QStringLiteral("CÓDIGO NÃO CADASTRADO");
const QString TransferDocument::CancelledNotModifiable =
    QStringLiteral("Esta TRANSFERÊNCIA DE PRODUTOS foi CANCELADA e não pode ser MODIFICADA");
const QString TransferDocument::IssuedNotModifiable =
    QStringLiteral("Esta TRANSFERÊNCIA DE PRODUTOS foi EMITIDA e não pode ser MODIFICADA");
const QString TransferDocument::ChooseExitStock = QStringLiteral("Selecione o estoque de SAÍDA");
const QString TransferDocument::ChooseEntryStock = QStringLiteral("Selecione o estoque de ENTRADA");
const QString TransferDocument::CancelledNotDeletable =
    QStringLiteral("Esta TRANSFERÊNCIA DE PRODUTOS foi CANCELADA e não pode ser APAGADA.");
const QString TransferDocument::IssuedNotDeletable =
    QStringLiteral("Esta TRANSFERÊNCIA DE PRODUTOS foi EMITIDA e não pode ser APAGADA, somente CANCELADA.");
const QString TransferDocument::NotLastNumber =
    QStringLiteral("Esta TRANSFERÊNCIA DE PRODUTOS não pode mais ser apagada, somente CANCELADA");
const QString TransferDocument::DeleteQuestion = QStringLiteral("Todos os produtos lançados serão apagados. Confirma?");
const QString TransferDocument::DeleteFailed =
    QStringLiteral("Não foi possível APAGAR completamente esta TRANSFERÊNCIA DE PRODUTOS.");
const QString TransferDocument::NumberReturnFailed = QStringLiteral("Ocorreu um ERRO no CANCELAMENTO da numeração");
const QString TransferDocument::ConfirmBeforeCancelling =
    QStringLiteral("A TRANSFERÊNCIA DE PRODUTOS deve ser confirmada antes do CANCELAMENTO");
const QString TransferDocument::ConfirmBeforePrinting =
    QStringLiteral("A TRANSFERÊNCIA deve ser confirmada antes da impressão");
const QString TransferDocument::NoRecordsMessage = QStringLiteral("NÃO EXISTEM REGISTROS PARA ESTA SELEÇÃO");
const QString TransferDocument::NumberingName = QStringLiteral("STR_TRANSFERENCIAS");

namespace {

const QString kSituation = QStringLiteral("TP_SITUACAO");
const QString kProduct = QStringLiteral("ID_PRODUTO");
const QString kQuantity = QStringLiteral("NR_QUANTIDADE");
const QString kUnitPrice = QStringLiteral("VL_UNITARIO");
const QString kTotal = QStringLiteral("VL_TOTAL");
const QString kUnit = QStringLiteral("TX_UNIDADE");
const QString kStockUnit = QStringLiteral("TX_UNIDADE_ESTOQUE");
const QString kExitStock = QStringLiteral("ID_ESTOQUE_SAIDA");
const QString kEntryStock = QStringLiteral("ID_ESTOQUE_ENTRADA");
const QString kArrival = QStringLiteral("DT_ENTRADA");
// The letter stored in TP_TABELA for the cost table; ProductChosen compares with it to read
// VL_CUSTO instead of a sale price.
const QString kCostTable = QStringLiteral("P");

bool isActiveProduct(const Dataset& products)
{
    return products.field(kSituation).asString() == QLatin1String("A");
}

} // namespace

TransferDocument::TransferDocument(DataModules& modules)
    : m_modules(modules), m_store(*modules.store), m_sistema(*modules.sistema)
{
}

Dataset& TransferDocument::transfer() const { return m_store.tblTransferencias; }
Dataset& TransferDocument::items() const { return m_store.tblTransferenciasProdutos; }
Dataset& TransferDocument::products() const { return m_store.tblProdutos; }

bool TransferDocument::Open()
{
    // Lists that are already active are kept as they are; the first one that cannot be opened ends
    // the sequence.
    for (Dataset* list : {&m_store.tblConfiguracao, &m_store.tblEstoques, &m_store.tblHistorico, &m_store.tblProdutos})
        if (!list->isActive() && !list->open())
            return false;
    showActiveProducts();
    Dataset& header = transfer();
    // An open header is read again, so that transfers written since the last opening appear.
    if (!(header.isActive() ? header.refresh() : header.open()))
        return false;
    if (!items().isActive() && !items().open())
        return false;
    header.last();
    return true;
}

void TransferDocument::showActiveProducts()
{
    products().setFilter(isActiveProduct);
    products().setFiltered(true);
}

QList<QPair<QString, QString>> TransferDocument::PriceTables() const
{
    QList<QPair<QString, QString>> tables;
    const Dataset& configuration = m_store.tblConfiguracao;
    // Only tables with a name in the configuration are offered: with TX_TABELA_A and TX_TABELA_C
    // filled and the others blank, the result is A, C and then the cost table.
    for (const QChar letter : QStringLiteral("ABCDEF")) {
        const QString name = CurrentText(configuration, QStringLiteral("TX_TABELA_") + letter);
        if (!name.trimmed().isEmpty())
            tables.append({name, QString(letter)});
    }
    tables.append({QStringLiteral("CUSTO"), kCostTable});
    return tables;
}

bool TransferDocument::isEditing() const
{
    return pdv::isEditing(transfer());
}

TransferStep TransferDocument::New()
{
    showActiveProducts();
    if (!transfer().append())
        return TransferStep::failed();
    // The date is stored as the start of the day, without a time part.
    transfer().field(QStringLiteral("DT_TRANSFERENCIA")).setDateTime(Clock::instance().today().startOfDay());
    return TransferStep::ok();
}

TransferStep TransferDocument::Modify()
{
    // Cancelled and issued transfers are refused with a text, while an empty list gives a failure
    // without one, since there is nothing to modify.
    const QString state = transfer().field(kSituation).asString();
    if (state == QLatin1String("X"))
        return TransferStep::refused(CancelledNotModifiable);
    if (state == QLatin1String("E"))
        return TransferStep::refused(IssuedNotModifiable);
    if (transfer().isEmpty())
        return TransferStep::failed();
    showActiveProducts();
    return transfer().edit() ? TransferStep::ok() : TransferStep::failed();
}

TransferStep TransferDocument::Confirm()
{
    if (!hasKey(transfer().field(kExitStock).value()))
        return TransferStep::refused(ChooseExitStock);
    if (!hasKey(transfer().field(kEntryStock).value()))
        return TransferStep::refused(ChooseEntryStock);
    // Items are settled before the header is posted, so a failure in a line being typed leaves the
    // header still in edit.
    if (!items().checkBrowseMode())
        return TransferStep::failed();
    if (isEditing() && !transfer().post())
        return TransferStep::failed();
    // Confirming also ends the work on the products page, so the exit stock's filter must not stay
    // on the shared list.
    LeaveProducts();
    return TransferStep::ok();
}

void TransferDocument::CancelChanges()
{
    // The item's pending edit is dropped before that of the header it belongs to.
    items().cancel();
    transfer().cancel();
    LeaveProducts();
}

bool TransferDocument::EnterProducts()
{
    // Without an exit stock the filter is switched off altogether, so inactive products show as
    // well until LeaveProducts.
    const QVariant exitStock = transfer().field(kExitStock).value();
    if (!hasKey(exitStock)) {
        products().setFiltered(false);
        return true;
    }
    const auto kept = m_sistema.connection().select(
        QStringLiteral("SELECT ID_PRODUTO FROM STR_PRODUTOS_ESTOQUES WHERE ID_ESTOQUE = ?"), {exitStock});
    // A failed query returns before the filter is touched, so the list keeps the one it had.
    if (!kept)
        return false;
    QSet<int> inStock;
    for (int row = 0; row < kept->rows.size(); ++row)
        inStock.insert(kept->value(row, kProduct).toInt());
    // The set is captured by value because the filter outlives this call. It is a snapshot: after
    // the exit stock changes, EnterProducts must run again. With product 7 in the set and 8 not,
    // an active 8 shows only if its TP_ESTOQUE is other than "S".
    products().setFilter([inStock](const Dataset& list) {
        if (!isActiveProduct(list))
            return false;
        return list.field(QStringLiteral("TP_ESTOQUE")).asString() != QLatin1String("S") ||
               inStock.contains(list.field(kProduct).asInteger());
    });
    products().setFiltered(true);
    return true;
}

void TransferDocument::LeaveProducts()
{
    showActiveProducts();
}

TransferDocument::Scan TransferDocument::ScanCode(const QString& code, const QString& quantityText)
{
    // A successful lookup leaves the product list on the product found; its key, unit and price
    // are read from that record below.
    if (!LocateProductByCode(products(), code))
        return Scan::UnknownCode;
    const QVariant productId = products().field(kProduct).value();
    const double quantity = ParseDouble(quantityText).value_or(0);
    Dataset& list = items();
    // A line still being typed is settled first, because locate and append move away from it.
    if (!list.checkBrowseMode())
        return Scan::Failed;
    // One item per product: scanning 3 of a product already listed with 2 gives one line of 5,
    // which keeps its unit price and unit.
    if (list.locate(kProduct, productId)) {
        if (!list.edit())
            return Scan::Failed;
        list.field(kQuantity).setFloat(list.field(kQuantity).asFloat() + quantity);
    } else {
        if (!list.append())
            return Scan::Failed;
        list.field(kProduct).setValue(productId);
        list.field(kUnit).setValue(products().field(kStockUnit).value());
        list.field(kQuantity).setFloat(quantity);
        // A scan takes table A whatever the transfer's table: the counter's
        // scanner is for the price on the shelf.
        list.field(kUnitPrice).setCurrency(money(products(), "VL_VENDA_A"));
    }
    return RecomputeItem() ? Scan::Added : Scan::Failed;
}

void TransferDocument::ProductChosen(const QVariant& formerProductId)
{
    Dataset& item = items();
    // Does nothing unless the item is in edit and its product really changed; choosing the same
    // product again therefore keeps a price typed by hand. The locate comes last because it moves
    // the product list to the record read below.
    const QVariant productId = item.field(kProduct).value();
    if (!pdv::isEditing(item) || productId == formerProductId || !hasKey(productId) ||
        !products().locate(kProduct, productId))
        return;
    const QString table = transfer().field(QStringLiteral("TP_TABELA")).asString();
    // Table "B" reads VL_VENDA_B and "P" reads VL_CUSTO. A letter with no matching field gives a
    // default Currency instead of a read of a field that does not exist.
    const QString priceField = table == kCostTable ? QStringLiteral("VL_CUSTO") : QStringLiteral("VL_VENDA_") + table;
    item.field(kUnitPrice).setCurrency(products().findField(priceField) ? money(products(), priceField) : Currency());
    item.field(kUnit).setValue(products().field(kStockUnit).value());
    if (item.field(kQuantity).asFloat() == 0)
        item.field(kQuantity).setFloat(1);
}

bool TransferDocument::ChooseProduct(int recNo, const QVariant& productId)
{
    Dataset& item = items();
    if (!isEditing() || !hasKey(productId) || !item.checkBrowseMode() || !item.moveTo(recNo))
        return false;
    // Read before the new product is written, since ProductChosen compares the two to decide
    // whether price and unit are replaced.
    const QVariant formerProductId = item.field(kProduct).value();
    if (!item.edit())
        return false;
    item.field(kProduct).setValue(productId);
    ProductChosen(formerProductId);
    if (RecomputeItem())
        return true;
    item.cancel();
    return false;
}

bool TransferDocument::RecomputeItem()
{
    Dataset& item = items();
    // With no items left there is no line to total, but the header is still recomputed, so its
    // totals follow the removal of the last item.
    if (!item.isEmpty()) {
        if (!pdv::isEditing(item) && !item.edit())
            return false;
        // The total is written before the post, so the header's sum below reads the stored line:
        // 2.5 pieces at 4.00 give 10.00.
        item.field(kTotal).setCurrency(money(item, kUnitPrice) * item.field(kQuantity).asFloat());
        if (!item.post())
            return false;
    }
    return RecomputeHeader();
}

bool TransferDocument::RecomputeHeader()
{
    const Dataset& list = items();
    double count = 0;
    Currency total;
    // Records are numbered from 1 and read by number, which leaves the current item in place. Each
    // quantity is rounded before it is added, so three items of 0.4 count as 0 pieces, not 1.
    for (int recNo = 1; recNo <= list.recordCount(); ++recNo) {
        // Rounded as the suite has always counted pieces: halves to the even
        // neighbour (1,5 -> 2, 2,5 -> 2).
        count += std::nearbyint(list.valueAt(recNo, kQuantity).toDouble());
        total += Currency::fromDouble(list.valueAt(recNo, kTotal).toDouble());
    }
    Dataset& header = transfer();
    if (!pdv::isEditing(header) && !header.edit())
        return false;
    header.field(QStringLiteral("NR_ITENS")).setInteger(static_cast<int>(count));
    header.field(kTotal).setCurrency(total);
    // The totals are stored at once and the header reopened, so isEditing() stays true and the
    // user still has to confirm.
    return header.post() && header.edit();
}

TransferStep TransferDocument::CanDelete()
{
    // Both datasets are checked, since an item can be in edit while its header is not.
    if (isEditing() || pdv::isEditing(items()))
        return TransferStep::refused(mstCadastro::PendingChangesMessage);
    if (transfer().isEmpty())
        return TransferStep::failed();
    const QString state = transfer().field(kSituation).asString();
    if (state == QLatin1String("X"))
        return TransferStep::refused(CancelledNotDeletable);
    if (state == QLatin1String("E"))
        return TransferStep::refused(IssuedNotDeletable);
    // Only the last number issued can be given back; deleting an earlier transfer would leave a
    // gap in the numbering.
    if (!m_sistema.IsLastDocumentNumber(NumberingName, transfer().field(QStringLiteral("CD_TRANSFERENCIA")).asString()))
        return TransferStep::refused(NotLastNumber);
    return TransferStep::ok();
}

TransferStep TransferDocument::Delete()
{
    // Kept before the deletion, because the header's record is gone by the time the number is
    // returned.
    const QString number = transfer().field(QStringLiteral("CD_TRANSFERENCIA")).asString();
    Dataset& list = items();
    // Each deletion shortens the list, so the first record is taken again until none is left.
    // Items go before the header they belong to.
    while (!list.isEmpty())
        if (!list.first() || !list.deleteRecord())
            return TransferStep::refused(DeleteFailed);
    if (!transfer().deleteRecord())
        return TransferStep::refused(DeleteFailed);
    if (!m_sistema.ReturnDocumentNumber(NumberingName, number))
        return TransferStep::refused(NumberReturnFailed);
    return TransferStep::ok();
}

TransferStep TransferDocument::CancelTransfer()
{
    if (isEditing())
        return TransferStep::refused(ConfirmBeforeCancelling);
    if (transfer().isEmpty() || !transfer().edit())
        return TransferStep::failed();
    // The record and its items stay, marked "X". Unlike SetArrivalDate, this posts at once and
    // leaves nothing to confirm.
    transfer().field(kSituation).setValue(QStringLiteral("X"));
    return transfer().post() ? TransferStep::ok() : TransferStep::failed();
}

bool TransferDocument::HasArrivalDate() const
{
    return !transfer().field(kArrival).isNull();
}

TransferStep TransferDocument::SetArrivalDate(const QString& text)
{
    // An arrival date already set is never overwritten; the step then reports success without
    // reading the text.
    if (transfer().isEmpty() || HasArrivalDate())
        return TransferStep::ok();
    const std::optional<QDate> date = ParseDate(text.trimmed());
    if (!date)
        return TransferStep::refused(QStringLiteral("'%1' não é uma data válida").arg(text));
    // A transfer already in edit keeps its pending changes, and the date simply joins them.
    if (!isEditing() && !transfer().edit())
        return TransferStep::failed();
    transfer().field(kArrival).setDateTime(date->startOfDay());
    return TransferStep::ok();
}

TransferStep TransferDocument::CanPrint() const
{
    return isEditing() ? TransferStep::refused(ConfirmBeforePrinting) : TransferStep::ok();
}

bool TransferDocument::MarkIssued()
{
    Dataset& header = transfer();
    if (header.isEmpty())
        return false;
    // Only "A" becomes "E"; an "X" falls through unchanged, and reprinting it with no edit pending
    // writes nothing to the header.
    if (header.field(kSituation).asString() == QLatin1String("A")) {
        if (!isEditing() && !header.edit())
            return false;
        header.field(kSituation).setValue(QStringLiteral("E"));
    }
    // Pending item changes are settled before the header is posted; a header that is not in edit
    // needs no post and counts as success.
    if (!items().checkBrowseMode())
        return false;
    return !isEditing() || header.post();
}

TransferStep TransferDocument::Select(const QString& number, const QDate& from, const QDate& to)
{
    const QString wanted = number.trimmed();
    transfer().setFilter([wanted, from, to](const Dataset& row) {
        // Each blank criterion lets everything through, and both date limits are inclusive: from
        // the 1st to the 31st keeps transfers of both days. The number is compared as whole text,
        // so "12" does not find "0012".
        const QDate issued = row.field(QStringLiteral("DT_TRANSFERENCIA")).asDate();
        return (wanted.isEmpty() || row.field(QStringLiteral("CD_TRANSFERENCIA")).asString() == wanted) &&
               (!from.isValid() || issued >= from) && (!to.isValid() || issued <= to);
    });
    return keepSelection();
}

TransferStep TransferDocument::SelectWithoutArrival()
{
    transfer().setFilter([](const Dataset& row) { return row.field(kArrival).isNull(); });
    return keepSelection();
}

void TransferDocument::SelectAll()
{
    transfer().setFiltered(false);
}

TransferStep TransferDocument::keepSelection()
{
    // The caller must have set the filter already; whether it leaves anything is known only once
    // it is switched on.
    transfer().setFiltered(true);
    if (!transfer().isEmpty())
        return TransferStep::ok();
    // Lifted before refusing, so the window goes back to the full list rather than an empty one.
    SelectAll();
    return TransferStep::refused(NoRecordsMessage);
}

QString TransferDocument::StateText(const QString& state)
{
    if (state == QLatin1String("A"))
        return QStringLiteral("Aguardando");
    if (state == QLatin1String("E"))
        return QStringLiteral("Emitida");
    if (state == QLatin1String("X"))
        return QStringLiteral("Cancelada");
    if (state == QLatin1String("F"))
        return QStringLiteral("Finalizada");
    // An unknown or blank state gives an empty text.
    return {};
}

} // namespace pdv
