/*
 * Settles what is left of the current sale when its screen closes. Pending item and receivable
 * edits are ended first, since only then do the row counts tell whether the sale is empty.
 */
#include "SaleClosing.h"

#include "data/dtmStore.h"

namespace pdv {

SaleClosing::Result SaleClosing::Close(dtmStore& store)
{
    Dataset& sale = store.tblVendas;
    if (!sale.isActive() || sale.isEmpty())
        return Result::Kept;
    Dataset& items = store.tblVendasProdutos;
    if (items.isActive() && !items.checkBrowseMode())
        return Result::Failed;
    Dataset& receivables = store.tblVendasRecebimentos;
    if (receivables.isActive() && !receivables.checkBrowseMode())
        return Result::Failed;
    const bool empty = (!items.isActive() || items.isEmpty()) && (!receivables.isActive() || receivables.isEmpty());
    if (!empty)
        return sale.checkBrowseMode() ? Result::Kept : Result::Failed;
    if (sale.state() == Dataset::State::Insert) {
        sale.cancel(); // never written
        return Result::Deleted;
    }
    // The edit is dropped, not posted, because the row is deleted next.
    if (sale.state() == Dataset::State::Edit)
        sale.cancel();
    return sale.deleteRecord() ? Result::Deleted : Result::Failed;
}

} // namespace pdv
