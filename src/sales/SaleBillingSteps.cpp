/*
 * Holds the steps shared when a sale is billed: running changes in a transaction, checking the
 * line limit, finding products and removing items by source. InOneTransaction also brings the
 * datasets in memory back in line after a rollback.
 */
#include "SaleBillingSteps.h"

#include "data/DatasetFields.h"
#include "data/dtmStore.h"

#include "platform/db/Connection.h"

namespace pdv {

bool SaleBillingSteps::InOneTransaction(dtmStore& store, const std::function<bool()>& steps,
                                        std::initializer_list<Dataset*> reread, const QStringList& saleFields)
{
    Dataset& sale = store.tblVendas;
    Connection& db = sale.connection();
    // Inside a caller's transaction the steps only report their result; commit, rollback and
    // rereading stay with that caller.
    const bool own = !db.inTransaction();
    if (own && !db.beginTransaction())
        return false;
    // Saved before the steps run, since a rollback restores the database but not the row in
    // memory.
    QVariantList before;
    for (const QString& name : saleFields)
        before << sale.value(name);
    bool ok = steps();
    if (!own)
        return ok;
    // A failed commit is undone like a failed step.
    if (ok)
        ok = db.commit();
    if (ok)
        return true;
    db.rollback();
    for (Dataset* list : reread) {
        if (isEditing(*list))
            list->cancel();
        if (list->isActive())
            list->refresh();
    }
    if (isEditing(sale))
        sale.cancel();
    if (!saleFields.isEmpty() && sale.edit()) {
        // The database holds these values again; the row is made to match.
        for (int i = 0; i < saleFields.size(); ++i)
            sale.field(saleFields.at(i)).setValue(before.at(i));
        if (!sale.post())
            sale.cancel();
    }
    return false;
}

bool SaleBillingSteps::ReachedLineLimit(const dtmStore& store)
{
    // A closed configuration or a limit of zero means no limit.
    const int limit = store.tblConfiguracao.isActive() ? store.tblConfiguracao.field(S("NR_LINHAS_VENDA")).asInteger() : 0;
    return limit > 0 && store.tblVendasProdutos.recordCount() == limit;
}

bool SaleBillingSteps::ChooseProduct(dtmStore& store, const QVariant& product)
{
    return hasKey(product) && store.tblProdutos.isActive() && store.tblProdutos.locate(S("ID_PRODUTO"), product);
}

QString SaleBillingSteps::ProductText(dtmStore& store, const QVariant& product)
{
    Dataset& all = store.tblProdutosLista;
    if (!all.isActive())
        all.open();
    const QString key = S("ID_PRODUTO");
    return all.lookup(key, {product}, S("CD_PRODUTO")).toString() + S(" - ")
           + all.lookup(key, {product}, S("TX_DESCRICAO")).toString();
}

// Stops at the first failure with earlier deletions in place, so only a surrounding transaction
// can undo them.
bool SaleBillingSteps::RemoveSaleItems(dtmStore& store, const QString& sourceField, int source,
                                       const std::function<bool()>& freeSource)
{
    Dataset& items = store.tblVendasProdutos;
    Dataset& components = store.tblVendasComponentes;
    bool more = items.first();
    while (more) {
        if (items.field(sourceField).asInteger() != source) {
            more = items.next();
            continue;
        }
        if (!freeSource())
            return false;
        // Deletes whatever the components dataset holds, so it must show only the current item's
        // rows.
        while (components.isActive() && !components.isEmpty()) {
            if (!components.deleteRecord())
                return false;
        }
        if (!items.deleteRecord())
            return false;
        // Starts again from the top after each deletion; items of other sources are skipped again.
        more = items.first();
    }
    return true;
}

} // namespace pdv
