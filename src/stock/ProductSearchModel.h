#pragma once

#include "stock/ProductSearch.h"

#include <QAbstractTableModel>
#include <QList>

namespace pdv {

class Dataset;

// The grid of the product search window: the product list's rows in the
// order of the search (ProductSearch), with the chosen columns. Price
// columns are editable only when prices may be changed here; an edited
// price is written to the product list's row (edit, post: the record
// stamps apply) and a value that is not a number is refused.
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
    void setPricesEditable(bool on) { m_pricesEditable = on; }
    bool pricesEditable() const { return m_pricesEditable; }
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
    bool m_pricesEditable = false;
};

} // namespace pdv
