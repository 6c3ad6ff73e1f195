#pragma once

#include <QStyledItemDelegate>

#include <functional>

namespace pdv {

class Dataset;
class DatasetTableModel;

// The product pickers of an item grid: the cells of the product's code and
// description edit through an editable combo over the product list as it
// is filtered (by code in the code cell, by description in the description
// cell, the list ordered so on entering the cell). A chosen product is
// handed to `chosen` with the grid row; the cell itself is never written,
// since both columns only show the item's product. Other cells keep the
// default editor.
class ProductPickerDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    using Chosen = std::function<void(int row, const QVariant& productId)>;

    // `columns` and `products` must outlive the delegate.
    ProductPickerDelegate(const DatasetTableModel& columns, Dataset& products, Chosen chosen, QObject* parent = nullptr);

    // The fields of the picker cells: "CD_PRODUTO" and "TX_PRODUTO".
    static bool IsPickerField(const QString& field);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    bool isPicker(const QModelIndex& index) const;

    const DatasetTableModel& m_columns;
    Dataset& m_products;
    Chosen m_chosen;
};

} // namespace pdv
