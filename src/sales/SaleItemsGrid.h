#pragma once

#include "platform/ui/DatasetTableModel.h"

#include <QIdentityProxyModel>
#include <QSet>
#include <QStyledItemDelegate>
#include <functional>

class QTableView;

namespace pdv {

class Dataset;
class SaleItemEditing;

// The item grid of the sale screen: the columns of the store's grid layout
// (STR_CONFIGURACAO.TP_APLICACAO) over the sale items, with the quantity and
// discount cells editable. An edited cell writes the current item and hands
// the field's name to `cellLeft`, where the screen recalculates the item
// (and checks the discount limit).
class SaleItemsGrid final : public QIdentityProxyModel {
    Q_OBJECT

public:
    struct Layout {
        QList<DatasetTableModel::Column> columns;
        QList<int> widths; // in characters
    };
    // "C", "P" or anything else; `unitPriceEditable`: the point of sale's
    // TP_VALOR (only in the "C" and "P" layouts).
    static Layout LayoutFor(const QString& application);
    static QSet<QString> EditableFields(const QString& application, bool unitPriceEditable);

    SaleItemsGrid(Dataset& items, const QString& application, bool unitPriceEditable, QObject* parent = nullptr);

    // Fields whose cell edits through a list.
    static bool IsListField(const QString& field);
    // The field shown in `column`.
    QString fieldAt(int column) const { return m_source.fieldAt(column); }

    // The rules the list cells apply; without them those cells stay
    // read-only. Not owned.
    void setEditing(SaleItemEditing* editing) { m_editing = editing; }
    SaleItemEditing* editing() const { return m_editing; }

    // Names of the application and finish keys shown in the "P" layout.
    std::function<QString(const QVariant& id)> applicationName;
    std::function<QString(const QVariant& id)> finishName;
    std::function<void(const QString& field)> cellLeft;

    // Applies the layout's column widths to `view`.
    void applyWidths(QTableView& view) const;

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    Dataset& m_items;
    DatasetTableModel m_source;
    Layout m_layout;
    QSet<QString> m_editable;
    SaleItemEditing* m_editing = nullptr;
};

// The editors of the item grid's list cells: an editable combo with
// completion over the product list (by code in the code cell, by
// description in the description cell, the list ordered so on entering the
// cell) and plain combos for the unit, application and finish. Other cells
// keep the default editor.
class SaleItemsDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit SaleItemsDelegate(SaleItemsGrid& grid, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SaleItemsGrid& m_grid;
};

} // namespace pdv
