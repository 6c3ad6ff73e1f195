#pragma once

#include "stock/ProductSearch.h"

#include <QAbstractTableModel>
#include <QList>

namespace pdv {

class Dataset;

// The grid of the product search window: the product list's rows in the
// order of the search (ProductSearch), with the chosen columns. It follows
// the list: rows read, added or removed rebuild the order, a changed row
// moves to its place.
//
// Where products may be changed here (setEditable), the prices of every
// row and the code, description and EAN of the product being inserted can
// be typed in the grid: a typed value puts the list's row into edit (it is
// posted or cancelled by the window's navigator, or posted when another
// row is edited, as the list posts before it moves) and a price that is
// not a number is refused. An existing product's code, description and EAN
// stay as they are, so that a double-click on them still chooses it.
class ProductSearchModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    struct Column {
        QString field;
        QString caption;
        int width = 0;      // in characters
        bool price = false; // a sale price, shown "#,##0.00"
    };

    ProductSearchModel(Dataset& products, ProductSearch& search, QObject* parent = nullptr);

    void setColumns(const QList<Column>& columns);
    const QList<Column>& columns() const { return m_columns; }
    void setEditable(bool on) { m_editable = on; }
    bool editable() const { return m_editable; }
    // The search order changed (another field, the list read again).
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    Dataset& m_products;
    ProductSearch& m_search;
    QList<Column> m_columns;
    bool isRowBeingInserted(int row) const;
    void followRowChange(int recNo);
    void rebuild();

    bool m_editable = false;
};

} // namespace pdv
