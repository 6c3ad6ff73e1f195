#pragma once

#include "data/DataModules.h"
#include "platform/text/Currency.h"
#include "sales/SaleRuleResult.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace pdv {

class Dataset;
class SaleTotals;

// A code typed or scanned on the sale screen becomes an item of the sale
// (tblVendasProdutos of the sale current in tblVendas), and the item rules
// that are not arithmetic: the discount limit of an item, the deletion of an
// item with the release of the order item it invoiced.
//
// The product is looked up in the point of sale's product list
// (tblProdutos) by CD_EAN, then CD_PRODUTO, then CD_PRODUTO_FABRICANTE,
// each an exact match through the list's index, so a scan costs a hash
// look-up whatever the size of the list. A refusal changes nothing and
// returns its message for the window to show; only the deletion's question
// is asked on the way (`confirm`).
class SaleItemEntry {
public:
    SaleItemEntry(DataModules& modules, SaleTotals& totals);

    // Asks a Yes/No question mid-rule; the Dialogs service's confirmation
    // unless replaced. Nothing is deleted without a Yes.
    std::function<bool(const QString& question)> confirm;

    // Return mode: while on, every code entered is a returned item. It is a
    // switch for the whole program run (off at start), so it survives from
    // one sale screen to the next.
    static bool ReturnMode();
    static void SetReturnMode(bool on);

    enum class Outcome {
        Nothing,   // empty code: nothing happens
        Added,     // an item was added or its quantity raised
        NotFound,  // "CÓDIGO NÃO ENCONTRADO"
        NoPrice,   // "PRODUTO SEM VALOR DE VENDA"
        Failed,    // a write failed (the engine error has been shown)
        Refused,   // the sale may not change now (SaleAwaitingNote)
    };
    struct Result {
        Outcome outcome = Outcome::Nothing;
        bool withoutUnitPrice = false; // added with "Produto sem valor unitário cadastrado"
        // To show, in order: the refusal ("CÓDIGO NÃO ENCONTRADO", "PRODUTO
        // SEM VALOR DE VENDA"), the missing unit price, what the
        // recalculation of the sale said.
        QStringList messages{};
    };

    // Enters `codeText` (trimmed) with the quantity box's `quantityText`:
    //   - return mode puts "-" in front of the code;
    //   - the quantity is the box read as a whole number, 1 otherwise;
    //   - a "-" in front of the code or the quantity makes a returned item
    //     ("D"): with a positive quantity the code loses its "-" and the
    //     quantity its sign;
    //   - a scale label gives the product code and, divided by the table
    //     price, the quantity (four decimals);
    //   - the same product of the same kind already in the sale gets the
    //     quantity added; otherwise a new item;
    //   - unit price: the promotion price while today is not after
    //     DT_PROMOCAO and it is above 0, else the price of the sale's table
    //     (TP_TABELA letter A-F); a table price of 0 refuses the product;
    //   - the action "Lancou" goes to the sale action log;
    //   - the item and the sale totals are recalculated (SaleTotals).
    Result Enter(const QString& codeText, const QString& quantityText);

    // Leaving the discount cell of the current item: above the limit
    // (SaleTotals::ItemDiscountLimit) the item's discount becomes 0 and the
    // result is refused with "O percentual máximo permitido é de " + limit.
    // The item is recalculated either way (its messages follow).
    SaleRuleResult CheckItemDiscount();

    // "Apagar" of the items: asks "Deseja apagar este registro?"; Yes frees
    // the order item it invoiced (and recomputes that order's state),
    // deletes its components and the item, and recalculates the sale (its
    // messages come back). Not ok when the cashier said No, there is no
    // item, or a write failed.
    SaleRuleResult DeleteCurrentItem();

    // The price of `table` ("A" to "F") of the product current in the list;
    // other letters read table "A".
    static QString PriceField(const QString& table);
    // The unit price of the product current in `product` for the price
    // `table`: VL_PROMOCAO while today is not after DT_PROMOCAO and it is
    // above 0, else the table price.
    static Currency UnitPrice(const Dataset& product, const QString& table);

private:
    bool locateProduct(const QString& code);
    // Sets the current item from `product`, posts it and the sale's totals,
    // and reads the items back.
    Result postItem(const Dataset& product, double quantity);
    bool freeOrderItem(int saleId);

    DataModules& m_modules;
    SaleTotals& m_totals;
};

} // namespace pdv
