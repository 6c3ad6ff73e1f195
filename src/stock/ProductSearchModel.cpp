/*
 * Presents the product list as a Qt table whose row numbers are positions in the search order, so
 * a cell's row is first turned into a record number through ProductSearch::recNoAt. Signals from
 * the Dataset drive the refresh: a list reset rebuilds the order, and a single changed row is
 * either moved or repainted. Edits go the other way, from setData into the Dataset's current
 * record, which setData leaves in edit without posting it.
 */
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
    connect(&m_products, &Dataset::rowsReset, this, &ProductSearchModel::rebuild);
    connect(&m_products, &Dataset::rowChanged, this, &ProductSearchModel::followRowChange);
}

void ProductSearchModel::rebuild()
{
    // The order is rebuilt inside the reset because any row number may change; views then drop
    // their indexes instead of pointing at other products.
    beginResetModel();
    m_search.Rebuild();
    endResetModel();
}

void ProductSearchModel::followRowChange(int recNo)
{
    // A row being typed stays where it is until it is posted or cancelled.
    if (m_products.state() == Dataset::State::Browse && !m_search.InOrder(recNo)) {
        // A move also shifts the rows between the old and the new place, so the whole model is
        // reset rather than one row repainted.
        beginResetModel();
        m_search.Update(recNo);
        endResetModel();
        return;
    }
    // -1 means the order does not hold this record, and then there is nothing to repaint.
    const int row = m_search.rowOf(recNo);
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

bool ProductSearchModel::isRowBeingInserted(int row) const
{
    return m_products.state() == Dataset::State::Insert && m_search.recNoAt(row) == m_products.recNo();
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
    // Qt asks with a valid parent for the children of a cell; a flat table must answer 0.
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
        // A null price shows as an empty cell, although the edit role below turns the same null
        // into 0.00.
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
    if (index.isValid() && m_editable && (m_columns.at(index.column()).price || isRowBeingInserted(index.row())))
        f |= Qt::ItemIsEditable;
    return f;
}

bool ProductSearchModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const Column& column = m_columns.at(index.column());
    std::optional<Currency> price;
    if (column.price) {
        // Parsed before the list is touched, so a refused price neither moves the current record
        // nor opens an edit.
        price = ParseCurrency(value.toString());
        if (!price)
            return false;
    }
    const int recNo = m_search.recNoAt(index.row());
    if (recNo != m_products.recNo() && !m_products.moveTo(recNo))
        return false; // the row typed before could not be posted
    if (!m_products.edit())
        return false;
    // Text is stored trimmed, and blank text becomes a null value: " AB " is stored as "AB", and
    // three spaces as null.
    Field& field = m_products.field(column.field);
    if (price)
        field.setCurrency(*price);
    else
        field.setValue(value.toString().trimmed().isEmpty() ? QVariant() : QVariant(value.toString().trimmed()));
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

} // namespace pdv
