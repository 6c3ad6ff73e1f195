#include "DatasetTableModel.h"

#include "platform/db/Dataset.h"
#include "platform/text/DateText.h"
#include "platform/text/FormatFloat.h"

namespace pdv {

DatasetTableModel::DatasetTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void DatasetTableModel::setDataset(Dataset* dataset)
{
    beginResetModel();
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    if (m_dataset) {
        connect(m_dataset, &Dataset::rowsReset, this, &DatasetTableModel::reset);
        connect(m_dataset, &Dataset::rowChanged, this, &DatasetTableModel::onRowChanged);
        connect(m_dataset, &Dataset::currentChanged, this, &DatasetTableModel::onCurrentChanged);
        connect(m_dataset, &Dataset::stateChanged, this, &DatasetTableModel::onStateChanged);
        connect(m_dataset, &QObject::destroyed, this, &DatasetTableModel::reset);
    }
    m_active = m_dataset && m_dataset->isActive();
    m_currentRow = m_dataset ? m_dataset->recNo() - 1 : -1;
    endResetModel();
}

void DatasetTableModel::setColumns(const QList<Column>& columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

QList<DatasetTableModel::Column> DatasetTableModel::columns() const
{
    if (!m_columns.isEmpty() || !m_dataset)
        return m_columns;
    QList<Column> all;
    for (int i = 0; i < m_dataset->fieldCount(); ++i)
        all.append({m_dataset->fieldAt(i).name(), m_dataset->fieldAt(i).name()});
    return all;
}

QString DatasetTableModel::fieldAt(int column) const
{
    const QList<Column> shown = columns();
    return column >= 0 && column < shown.size() ? shown.at(column).field : QString();
}

int DatasetTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_dataset || !m_dataset->isActive())
        return 0;
    return m_dataset->recordCount();
}

int DatasetTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns().size());
}

const QString DatasetTableModel::DatePicture = QStringLiteral("dd/mm/yyyy");

QString DatasetTableModel::DisplayText(const QVariant& value, const QString& picture)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return FormatDate(value.toDate());
    case QMetaType::QDateTime:
        // Dialect 1 keeps dates as timestamps: a date column shows its day only.
        if (picture == DatePicture)
            return FormatDate(value.toDateTime().date());
        return FormatDateTime(value.toDateTime());
    case QMetaType::Double:
    case QMetaType::Float:
        return FormatFloat(picture, value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return picture.isEmpty() ? value.toString() : FormatFloat(picture, value.toDouble());
    default:
        return value.toString();
    }
}

QVariant DatasetTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_dataset || index.row() >= rowCount())
        return {};
    const QList<Column> shown = columns();
    if (index.column() >= shown.size())
        return {};
    const Column& column = shown.at(index.column());
    const QVariant value = m_dataset->valueAt(index.row() + 1, column.field);
    switch (role) {
    case Qt::DisplayRole:
        return DisplayText(value, column.picture);
    case Qt::TextAlignmentRole: {
        const int type = value.typeId();
        const bool number = type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::Int
            || type == QMetaType::LongLong || type == QMetaType::Short;
        return QVariant::fromValue(Qt::Alignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    default:
        return {};
    }
}

QVariant DatasetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section == m_currentRow ? QStringLiteral("▶") : QString();
    const QList<Column> shown = columns();
    if (section < 0 || section >= shown.size())
        return {};
    const Column& column = shown.at(section);
    return column.caption.isEmpty() ? column.field : column.caption;
}

void DatasetTableModel::reset()
{
    beginResetModel();
    m_active = m_dataset && m_dataset->isActive();
    m_currentRow = m_dataset ? m_dataset->recNo() - 1 : -1;
    endResetModel();
}

void DatasetTableModel::onRowChanged(int recNo)
{
    const int row = recNo - 1;
    if (row < 0 || row >= rowCount())
        return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void DatasetTableModel::onCurrentChanged(int recNo)
{
    const int before = m_currentRow;
    m_currentRow = recNo - 1;
    if (before >= 0 && before < rowCount())
        emit headerDataChanged(Qt::Vertical, before, before);
    if (m_currentRow >= 0 && m_currentRow < rowCount())
        emit headerDataChanged(Qt::Vertical, m_currentRow, m_currentRow);
}

void DatasetTableModel::onStateChanged()
{
    // Opening and closing change the rows; editing does not.
    if (m_dataset && m_dataset->isActive() != m_active)
        reset();
}

} // namespace pdv
