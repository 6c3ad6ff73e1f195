/*
 * Sits between the dataset's table model and the grid, passing everything through except row
 * colours, edit flags and edits. Edits bypass the source model and go straight to its dataset, so
 * they move the dataset's current row.
 */
#include "InventoryItemsModel.h"

#include "platform/db/Dataset.h"
#include "platform/text/NumberParsing.h"
#include "platform/ui/DatasetTableModel.h"

namespace pdv {

InventoryItemsModel::InventoryItemsModel(DatasetTableModel* source, QStringList editableFields, QObject* parent)
    : QIdentityProxyModel(parent), m_source(source), m_editable(std::move(editableFields))
{
    setSourceModel(source);
}

QVariant InventoryItemsModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::BackgroundRole && m_rowColour && index.isValid()) {
        // Model rows start at 0 and dataset records at 1, so row 0 asks for the colour of record
        // 1.
        const QColor colour = m_rowColour(index.row() + 1);
        if (colour.isValid())
            return colour;
    }
    return QIdentityProxyModel::data(index, role);
}

Qt::ItemFlags InventoryItemsModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QIdentityProxyModel::flags(index);
    if (index.isValid() && m_editable.contains(m_source->fieldAt(index.column())))
        f |= Qt::ItemIsEditable;
    return f;
}

bool InventoryItemsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    Dataset* ds = m_source->dataset();
    const QString fieldName = m_source->fieldAt(index.column());
    // moveTo stands last so that a refused role or column does not move the dataset.
    if (role != Qt::EditRole || !ds || !m_editable.contains(fieldName) || !ds->moveTo(index.row() + 1))
        return false;
    Field& field = ds->field(fieldName);
    QVariant stored = value;
    // Unreadable numbers are refused here, before edit() opens the row.
    if (field.kind() != ColumnInfo::Kind::Text) {
        const std::optional<double> number = ParseDouble(value.toString());
        if (!number)
            return false;
        stored = *number;
    }
    if (!ds->edit() || !field.setValue(stored))
        return false;
    if (!ds->post()) {
        ds->cancel();
        return false;
    }
    return true;
}

} // namespace pdv
