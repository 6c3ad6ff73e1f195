#pragma once

#include <QColor>
#include <QIdentityProxyModel>
#include <QStringList>

#include <functional>

namespace pdv {

class DatasetTableModel;

// The counted items' grid with its editable columns: an edit goes to the
// item's row of the dataset (moved to, edited, set and posted at once).
// Numbers are read as typed ("12,5"; a "." counts as the comma); a value
// the column refuses, or a failed post, leaves the row as it was.
class InventoryItemsModel final : public QIdentityProxyModel {
    Q_OBJECT

public:
    // `source` must outlive the model; `editableFields` are field names.
    InventoryItemsModel(DatasetTableModel* source, QStringList editableFields, QObject* parent = nullptr);

    // The colour a row is painted with, from its record (1-based) of the
    // dataset; an invalid colour keeps the view's own.
    using RowColour = std::function<QColor(int recNo)>;
    void setRowColour(RowColour colour) { m_rowColour = std::move(colour); }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    DatasetTableModel* m_source;
    QStringList m_editable;
    RowColour m_rowColour;
};

} // namespace pdv
