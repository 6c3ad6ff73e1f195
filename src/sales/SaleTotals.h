#pragma once

#include "data/DataModules.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

namespace pdv {

class Dataset;

// The arithmetic of the sale on the screen, over the store data module's
// sale datasets (tblVendas holds the one sale, tblVendasProdutos its items):
// an item's amounts from its price, quantity and discount, the sale's totals
// from its items, and the sale's total from its discount, voucher, returns
// and freight with the salesperson's discount limit.
//
// Every method posts what it changed; the rows are left browsing (a box
// that writes puts its row in edit first). A refused discount is a discount
// set back to 0 and a message returned for the window to show, never a
// failure. A failed post (engine error, already shown) leaves the row in
// edit with the values set; nothing else is undone.
class SaleTotals {
public:
    explicit SaleTotals(DataModules& modules);

    // The box the cashier left before CalcularTotal: the percentage box
    // computes the value, the value box computes the percentage.
    enum class LeftBox { Other, DiscountPercentage, DiscountValue };

    // The current item of tblVendasProdutos: subtotal, discount, total and
    // IPI; posted, then RecalculateSaleTotals when its subtotal is not 0.
    // Returns what that said.
    [[nodiscard]] QStringList RecalculateItem();
    // Items -> sale totals (sales, returns, taxes, commission, weights,
    // counts), the item-discount lock, then CalcularTotal(Other). The
    // current item is kept. Returns what CalcularTotal said.
    [[nodiscard]] QStringList RecalculateSaleTotals();
    // The sale's total, after applying the discount limit and refusing a
    // negative discount; each sets the discount back to 0 and returns its
    // message: "O percentual máximo permitido é de " + limit as "0,00%",
    // "O desconto não pode ser negativo.".
    [[nodiscard]] QStringList CalcularTotal(LeftBox left = LeftBox::Other);

    // True after RecalculateSaleTotals found an item with a discount: the
    // sale discount boxes are then read-only and the sale discount is 0.
    bool saleHasItemDiscount() const { return m_itemDiscount; }
    // Called whenever RecalculateSaleTotals decides the lock (read
    // saleHasItemDiscount()); the window greys or frees the discount boxes.
    std::function<void()> onSaleDiscountLock;

    // The discount limit in percent for the sale: the PR_AUTORIZACAO (sale
    // discount) or PR_DESCONTO (item discount) of the authorising manager
    // when ID_AUTORIZACAO is set, else the PR_DESCONTO of the salesperson.
    // A sale with neither has no allowance: 0.
    double SaleDiscountLimit() const;
    double ItemDiscountLimit() const;
    // The limit message: "O percentual máximo permitido é de 10,00%".
    static QString LimitMessage(double limit);

private:
    double salespersonPercent(int idVendedor, const QString& field) const;

    struct ProductWeights {
        double gross = 0;
        double net = 0;
    };
    // The weights of a product of the point of sale's list.
    ProductWeights weightsOf(const QVariant& product);

    DataModules& m_modules;
    bool m_itemDiscount = false;
    // The sale's weights are summed over every item at every scan: each
    // product's weights are looked up in the list once, and again only
    // after the list changed.
    QHash<qlonglong, ProductWeights> m_weights;
    quint64 m_weightsStamp = 0;
};

} // namespace pdv
