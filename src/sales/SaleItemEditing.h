#pragma once

#include "data/DataModules.h"
#include "sales/SaleRuleResult.h"
#include "platform/text/Currency.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace pdv {

class Dataset;
class SaleTotals;

// What the cashier changes on an item in the sale screen's grid, on the
// current row of tblVendasProdutos: another product, a unit, an
// application, a finish; and what happens when a column or the grid is
// left. The grid's editors ask it for their lists and hand it the choice.
//
// A choice puts the item in edit and leaves it there: the item is
// recalculated (and posted) when the cashier leaves the column.
class SaleItemEditing {
public:
    SaleItemEditing(DataModules& modules, SaleTotals& totals);

    // One entry of an editor's list: the key written to the item and the
    // text the cashier sees.
    struct Choice {
        QVariant id;
        QString text;
        bool operator==(const Choice&) const = default;
    };

    // Entering the code cell lists the products by CD_PRODUTO, the
    // description cell by TX_DESCRICAO (the order of tblProdutos).
    void OrderProductsBy(const QString& field);
    // The point of sale's product list the product cells choose from.
    Dataset& Products() const;

    // Another product for the current item: the unit price (promotion while
    // it lasts, else the sale's table price), TX_UNIDADE, PR_ICMS from
    // PR_ICMS_VENDA and a quantity of 0 made 1. The same product, or one not
    // in the list, changes nothing: false.
    bool ChooseProduct(const QVariant& productId);

    // TX_UNIDADE_ESTOQUE and TX_UNIDADE_EMBALAGEM of the item's product,
    // each when not empty.
    QStringList UnitChoices() const;
    bool ChooseUnit(const QString& unit);

    // The applications of the item's product and every finish, by
    // description; choosing one copies its PR_CALCULO to PR_APLICACAO /
    // PR_ACABAMENTO.
    QList<Choice> ApplicationChoices() const;
    QList<Choice> FinishChoices() const;
    bool ChooseApplication(const QVariant& applicationId);
    // The description of an application whatever product it belongs to
    // (the grid shows every item's); read once per key.
    QString ApplicationName(const QVariant& applicationId) const;
    bool ChooseFinish(const QVariant& finishId);

    // A column left while the item is in edit or insert: RecalculateItem;
    // what it said, for the window to show.
    [[nodiscard]] QStringList ColumnLeft();
    // The grid left: the item posted, lines without a product removed, every
    // item recalculated in turn, and the item that was current current again.
    // Not ok when a write failed (the engine error has been shown); the
    // messages of the recalculations, in order.
    SaleRuleResult GridLeft();

private:
    bool editItem();
    QVariant itemProduct() const;

    DataModules& m_modules;
    SaleTotals& m_totals;
    mutable QHash<qint64, QString> m_applicationNames;
};

} // namespace pdv
