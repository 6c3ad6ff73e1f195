#pragma once

#include "platform/ui/DatasetTableModel.h"

#include <QIdentityProxyModel>
#include <QSet>
#include <functional>

class QTableView;

namespace pdv {

class Dataset;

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
};

} // namespace pdv
