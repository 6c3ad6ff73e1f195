#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>

namespace pdv {

class Dataset;
class dtmStore;

// What billing an order and billing a service order into the sale share:
// the transaction of one billing or removal, the sale's line limit, the
// product list the new sale items take their tax codes from, and the
// removal of one sale item with its components.
class SaleBillingSteps {
public:
    // Runs `steps` in one transaction of `store`'s connection (or in the
    // caller's, when one is open). False when a step failed or the commit
    // did: the transaction is rolled back, `reread` are read again and the
    // sale's `saleFields` (the header the steps copy) get back the values
    // they had before, so that no list shows what the database does not
    // hold. The sale itself is never read again: its dataset holds only the
    // sale on the screen.
    static bool InOneTransaction(dtmStore& store, const std::function<bool()>& steps,
                                 std::initializer_list<Dataset*> reread, const QStringList& saleFields);

    // True when the store configuration limits the lines of a sale
    // (NR_LINHAS_VENDA > 0) and the sale holds exactly that many items.
    static bool ReachedLineLimit(const dtmStore& store);

    // Positions the point of sale's product list on `product`: the new sale
    // item takes its tax codes from the current product. False when the
    // product is not in the list.
    static bool ChooseProduct(dtmStore& store, const QVariant& product);
    // "<code> - <description>" of a product, from the complete product list
    // (a product the point of sale does not sell still has its texts).
    static QString ProductText(dtmStore& store, const QVariant& product);

    // Takes out of the sale every item whose `sourceField` (ID_PEDIDO,
    // ID_ORDEMSERVICO) is `source`: `freeSource` gives back the row the
    // current item billed, then the item's components and the item go.
    // Items of other sources stay.
    static bool RemoveSaleItems(dtmStore& store, const QString& sourceField, int source,
                                const std::function<bool()>& freeSource);
};

} // namespace pdv
