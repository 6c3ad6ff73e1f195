#pragma once

#include <QIdentityProxyModel>
#include <QStringList>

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

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    DatasetTableModel* m_source;
    QStringList m_editable;
};

} // namespace pdv
