/*
 * Turns a typed or scanned code into an item of the current sale, and holds the rules for an
 * item's discount and deletion. Enter works out sign, product and quantity from the two texts and
 * opens the right item row; postItem then fills that row and has SaleTotals recalculate it. The
 * steps talk through the current records of the shared datasets: a look-up moves tblProdutos and
 * later steps read prices from there, so their order matters. Enter and the deletion open a
 * transaction when none is running, and reread the items after a rollback.
 */
#include "SaleItemEntry.h"
#include "SaleAwaitingNote.h"

#include "SaleTotals.h"
#include "ScaleLabel.h"

#include "data/DatasetFields.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"

#include "platform/text/Clock.h"
#include "platform/ui/Dialogs.h"

#include <QLoggingCategory>
#include <cmath>

Q_LOGGING_CATEGORY(lcSaleItems, "pdv.sales.items")

namespace pdv {

namespace {

// Off at program start; a program-run switch, not a setting.
bool g_returnMode = false;

const QString kProduct = QStringLiteral("ID_PRODUTO");
const QString kKind = QStringLiteral("TP_PRODUTO");
const QString kQuantity = QStringLiteral("NR_QUANTIDADE");
const QString kDiscount = QStringLiteral("PR_DESCONTO");

} // namespace

SaleItemEntry::SaleItemEntry(DataModules& modules, SaleTotals& totals)
    : confirm([](const QString& question) { return Dialogs::instance().confirm(question); })
    , m_modules(modules)
    , m_totals(totals)
{
}

bool SaleItemEntry::ReturnMode()
{
    return g_returnMode;
}

void SaleItemEntry::SetReturnMode(bool on)
{
    g_returnMode = on;
}

Currency SaleItemEntry::UnitPrice(const Dataset& product, const QString& table)
{
    // A product without a valid end date gets the table price, even when a promotion price is
    // filled in.
    const QDate promotionEnd = product.field(QStringLiteral("DT_PROMOCAO")).asDate();
    const Currency promotion = product.field(QStringLiteral("VL_PROMOCAO")).asCurrency();
    if (promotionEnd.isValid() && Clock::instance().today() <= promotionEnd && promotion > Currency())
        return promotion;
    return product.field(PriceField(table)).asCurrency();
}

QString SaleItemEntry::PriceField(const QString& table)
{
    // " b " gives VL_VENDA_B, while an empty text, "G" or "AB" gives VL_VENDA_A.
    const QString letter = table.trimmed().toUpper();
    const bool known = letter.size() == 1 && letter.front() >= QLatin1Char('A') && letter.front() <= QLatin1Char('F');
    return QStringLiteral("VL_VENDA_") + (known ? letter : QStringLiteral("A"));
}

bool SaleItemEntry::locateProduct(const QString& code)
{
    Dataset& products = m_modules.store->tblProdutos;
    // The first field that matches wins and leaves tblProdutos on that product, which is the
    // record Enter reads its prices from.
    for (const char* field : {"CD_EAN", "CD_PRODUTO", "CD_PRODUTO_FABRICANTE"}) {
        if (products.locate(QString::fromLatin1(field), code))
            return true;
    }
    return false;
}

SaleItemEntry::Result SaleItemEntry::Enter(const QString& codeText, const QString& quantityText)
{
    dtmStore& store = *m_modules.store;
    Dataset& sale = store.tblVendas;
    Dataset& items = store.tblVendasProdutos;

    QString code = codeText.trimmed();
    if (code.isEmpty())
        return {};
    if (SaleAwaitingNote::Applies(sale))
        return {Outcome::Refused, false, {SaleAwaitingNote::ChangeRefused}};
    if (g_returnMode)
        code.prepend(QLatin1Char('-'));

    const QString quantityBox = quantityText.trimmed();
    bool whole = false;
    // toInt refuses decimals and empty text, so "2,5" or an empty box counts as 1 and "-3" stays
    // -3.
    double quantity = quantityBox.toInt(&whole);
    if (!whole)
        quantity = 1;
    const QLatin1Char minus('-');
    const bool returned = code.startsWith(minus) || quantityBox.startsWith(minus);
    const QString kind = returned ? QStringLiteral("D") : QStringLiteral("V");
    // A code "-789" with quantity 2 becomes code "789" and quantity -2.
    if (returned && quantity > 0) {
        code = code.mid(1, 20);
        quantity = -quantity;
    }

    const std::optional<ScaleLabel> label = ScaleLabel::Parse(code);
    if (label)
        code = label->productCode;
    code = code.trimmed();

    if (!locateProduct(code)) {
        qCInfo(lcSaleItems) << "code not found:" << code;
        return {Outcome::NotFound, false, {QStringLiteral("CÓDIGO NÃO ENCONTRADO")}};
    }
    const Dataset& product = store.tblProdutos;
    const Currency tablePrice = product.field(PriceField(sale.field(QStringLiteral("TP_TABELA")).asString())).asCurrency();
    // This must stay ahead of the label's division by the table price. The table price decides
    // alone here: a product with a running promotion but a zero table price is refused too.
    if (tablePrice.isZero()) {
        return {Outcome::NoPrice, false, {QStringLiteral("PRODUTO SEM VALOR DE VENDA")}};
    }
    if (label)
        quantity = std::round(label->price / tablePrice * 10000.0) / 10000.0;

    // The items are written by the sale's key: a sale still being typed is
    // written first.
    if (!sale.checkBrowseMode())
        return {Outcome::Failed};
    const QVariant productId = product.value(kProduct);
    LocateOptions anyCase;
    anyCase.caseInsensitive = true;
    // Product and kind together pick the row, so selling 2 and returning 1 of the same product
    // gives a "V" row of 2 and a "D" row of -1 instead of one row of 1.
    if (items.locate(kProduct + QStringLiteral(";") + kKind, {productId, kind}, anyCase)) {
        if (!items.edit())
            return {Outcome::Failed};
    } else {
        if (!items.checkBrowseMode() || !items.append())
            return {Outcome::Failed};
        items.field(kKind).setString(kind);
    }

    // The writes of one scan (the item, the sale's totals) and the reading
    // back of the items go in one transaction: one commit instead of one
    // per statement, and a scan is stored whole or not at all. The item's
    // key was taken above, on its own, as keys always are.
    Connection& db = items.connection();
    // With a transaction already open, commit, rollback and the rereading below are left to
    // whoever opened it.
    const bool ownTransaction = !db.inTransaction() && db.beginTransaction();
    Result result = postItem(product, quantity);
    if (ownTransaction) {
        if (result.outcome == Outcome::Added && db.commit())
            return result;
        // Reached when the posting failed and also when the commit itself did; in the second case
        // the outcome still says Added and has to be turned into Failed.
        db.rollback();
        if (result.outcome == Outcome::Added)
            result.outcome = Outcome::Failed;
        // The rows in memory may have gone ahead of the database: the sale
        // goes back to its stored totals and the items are read again,
        // keeping an item still waiting to be posted.
        if (isEditing(store.tblVendas))
            store.tblVendas.cancel();
        if (!isEditing(items))
            items.refresh();
    }
    return result;
}

SaleItemEntry::Result SaleItemEntry::postItem(const Dataset& product, double quantity)
{
    dtmStore& store = *m_modules.store;
    Dataset& sale = store.tblVendas;
    Dataset& items = store.tblVendasProdutos;

    // Written on every entry, so scanning a product again gives the whole row the price valid now,
    // not just the added quantity.
    items.field(QStringLiteral("VL_UNITARIO")).setCurrency(UnitPrice(product, sale.field(QStringLiteral("TP_TABELA")).asString()));
    items.field(QStringLiteral("TX_UNIDADE")).setString(product.field(QStringLiteral("TX_UNIDADE_ESTOQUE")).asString());
    // The quantity is signed: a "V" row of 2 entered again with 3 becomes 5, a "D" row of -1
    // entered again with -1 becomes -2.
    items.field(kQuantity).setFloat(items.field(kQuantity).asFloat() + quantity);

    // A failure of the action log is reported but does not stop the item.
    if (const FileStatus logged = store.LogSaleAction(QStringLiteral("Lancou")); !logged)
        m_modules.sistema->exceptionHandler().handle(logged.message());

    Result result{Outcome::Added};
    if (items.field(QStringLiteral("VL_UNITARIO")).asCurrency().isZero()) {
        result.withoutUnitPrice = true;
        result.messages << QStringLiteral("Produto sem valor unitário cadastrado");
    }

    result.messages << m_totals.RecalculateItem();
    // The recalculation hands back messages, not success. A dataset still in edit state afterwards
    // means its post did not go through, and Failed makes Enter roll back.
    if (isEditing(items) || isEditing(sale))
        return {Outcome::Failed, false, result.messages};
    if (!items.refreshRow())
        return {Outcome::Failed, false, result.messages};
    return result;
}

SaleRuleResult SaleItemEntry::CheckItemDiscount()
{
    Dataset& items = m_modules.store->tblVendasProdutos;
    if (!items.isActive() || items.isEmpty())
        return {};
    const double limit = m_totals.ItemDiscountLimit();
    SaleRuleResult result;
    // Both sides are compared as Currency, so binary noise in a discount equal to the limit does
    // not count as above it.
    if (Currency::fromDouble(items.field(kDiscount).asFloat()) > Currency::fromDouble(limit)) {
        result = SaleRuleResult::refused(SaleTotals::LimitMessage(limit));
        if (items.edit())
            items.field(kDiscount).setFloat(0);
    }
    result << m_totals.RecalculateItem();
    return result;
}

// Answers false just when a write fails; an item without an order, or one whose order row is not
// found, counts as done and lets the deletion go on.
bool SaleItemEntry::freeOrderItem(int saleId)
{
    dtmStore& store = *m_modules.store;
    Dataset& item = store.tblVendasProdutos;
    const QVariant order = item.value(QStringLiteral("ID_PEDIDO"));
    if (order.isNull() || order.toInt() == 0)
        return true;
    Dataset& orders = store.tblPedidos;
    if (!orders.isActive() || !orders.locate(QStringLiteral("ID_PEDIDO"), order))
        return true; // not in the orders dataset: nothing this screen can free
    Dataset& orderItems = store.tblPedidosProdutos;
    if (!orderItems.isActive())
        return true;
    // The batch is part of the search because one order may hold the same product in several
    // batches.
    const bool found = orderItems.locate(QStringLiteral("ID_VENDA;ID_PRODUTO;CD_LOTE"),
                                         {saleId, item.value(kProduct), item.field(QStringLiteral("CD_LOTE")).asString()});
    if (!found)
        return true;
    if (!orderItems.edit())
        return false;
    // An order item with an empty ID_VENDA is open again, and SaleOrderBilling::Bill will pick it
    // up.
    orderItems.field(QStringLiteral("ID_VENDA")).clear();
    // The order is offered for invoicing again only with its state
    // recomputed ("T" would hide it).
    return orderItems.post() && store.UpdateOrderInvoicingState();
}

SaleRuleResult SaleItemEntry::DeleteCurrentItem()
{
    dtmStore& store = *m_modules.store;
    Dataset& items = store.tblVendasProdutos;
    if (!items.isActive() || items.isEmpty())
        return {false, {}};
    if (SaleAwaitingNote::Applies(store.tblVendas))
        return SaleRuleResult::refused(SaleAwaitingNote::ChangeRefused);
    // An unset `confirm` counts as No.
    if (!confirm || !confirm(QStringLiteral("Deseja apagar este registro?")))
        return {false, {}};
    if (isEditing(items))
        items.cancel();

    Connection& db = items.connection();
    const bool ownTransaction = !db.inTransaction() && db.beginTransaction();
    // Runs before the item is deleted, because it reads the order, product and batch from the
    // current item.
    bool ok = freeOrderItem(store.tblVendas.field(QStringLiteral("ID_VENDA")).asInteger());
    Dataset& components = store.tblVendasComponentes;
    // The loop relies on each deletion taking one row away; the first failure ends it and keeps
    // the item from being deleted.
    while (ok && components.isActive() && !components.isEmpty())
        ok = components.deleteRecord();
    ok = ok && items.deleteRecord();
    if (ownTransaction) {
        if (ok) {
            ok = db.commit();
        } else {
            db.rollback();
            // The rows in memory may no longer match the database.
            items.refresh();
            store.tblPedidos.refresh();
        }
    }
    if (store.tblVendasPedidos.isActive())
        store.tblVendasPedidos.refresh();
    // The totals are recalculated after a failed deletion too, so messages can come back together
    // with a result that is not ok.
    return {ok, m_totals.RecalculateSaleTotals()};
}

} // namespace pdv
