#include "ProductSearchModel.h"

#include "platform/db/Dataset.h"
#include "platform/text/FormatFloat.h"
#include "platform/text/NumberParsing.h"

namespace pdv {

ProductSearchModel::ProductSearchModel(Dataset& products, ProductSearch& search, QObject* parent)
    : QAbstractTableModel(parent)
    , m_products(products)
    , m_search(search)
{
}

void ProductSearchModel::setColumns(const QList<Column>& columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

void ProductSearchModel::reload()
{
    beginResetModel();
    endResetModel();
}

int ProductSearchModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_search.rowCount();
}

int ProductSearchModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant ProductSearchModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= m_columns.size())
        return {};
    const Column& column = m_columns.at(index.column());
    const QVariant value = m_products.valueAt(m_search.recNoAt(index.row()), column.field);
    switch (role) {
    case Qt::DisplayRole:
        return column.price ? (value.isNull() ? QString() : FormatFloat(QStringLiteral("#,##0.00"), value.toDouble()))
                            : value.toString();
    case Qt::EditRole:
        return column.price ? FormatFloat(QStringLiteral("0.00"), value.toDouble()) : value.toString();
    case Qt::TextAlignmentRole:
        return column.price ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default:
        return {};
    }
}

QVariant ProductSearchModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_columns.at(section).caption;
}

Qt::ItemFlags ProductSearchModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && m_pricesEditable && m_columns.at(index.column()).price)
        f |= Qt::ItemIsEditable;
    return f;
}

bool ProductSearchModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const std::optional<Currency> price = ParseCurrency(value.toString());
    if (!price)
        return false;
    if (!m_products.moveTo(m_search.recNoAt(index.row())) || !m_products.edit())
        return false;
    m_products.field(m_columns.at(index.column()).field).setCurrency(*price);
    if (!m_products.post()) {
        m_products.cancel();
        return false;
    }
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

} // namespace pdv
