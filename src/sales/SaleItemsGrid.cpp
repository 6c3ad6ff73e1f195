#include "SaleItemsGrid.h"

#include "platform/db/Dataset.h"
#include "platform/text/NumberParsing.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>

namespace pdv {

namespace {

using Column = DatasetTableModel::Column;

const QString kMoney = QStringLiteral("#,##0.00");
const QString kQuantity = QStringLiteral("#,##0.####");

Column code() { return {QStringLiteral("CD_PRODUTO"), QStringLiteral("Código")}; }
Column description() { return {QStringLiteral("TX_PRODUTO"), QStringLiteral("Descrição")}; }
Column unit() { return {QStringLiteral("TX_UNIDADE"), QStringLiteral("Un.")}; }
Column quantity() { return {QStringLiteral("NR_QUANTIDADE"), QStringLiteral("Quant."), kQuantity}; }
Column unitPrice() { return {QStringLiteral("VL_UNITARIO"), QStringLiteral("Vlr Unitário"), kMoney}; }
Column discount() { return {QStringLiteral("PR_DESCONTO"), QStringLiteral("Desc %"), QStringLiteral("#,##0.00")}; }
Column total() { return {QStringLiteral("VL_TOTAL"), QStringLiteral("Valor Total"), kMoney}; }

} // namespace

SaleItemsGrid::Layout SaleItemsGrid::LayoutFor(const QString& application)
{
    if (application == QLatin1String("C"))
        return {{code(), description(), unit(), quantity(), unitPrice(), discount(), total()}, {10, 56, 3, 5, 6, 5, 12}};
    if (application == QLatin1String("P"))
        return {{code(), description(), {QStringLiteral("ID_APLICACAO"), QStringLiteral("Aplicação")},
                 {QStringLiteral("ID_ACABAMENTO"), QStringLiteral("Acabamento")}, unit(),
                 {QStringLiteral("NR_COMPRIMENTO"), QStringLiteral("Comp."), kQuantity},
                 {QStringLiteral("NR_LARGURA"), QStringLiteral("Larg."), kQuantity}, quantity(), unitPrice(), discount(),
                 total()},
                {10, 35, 12, 12, 3, 5, 5, 5, 6, 5, 11}};
    return {{code(), description(), unit(), quantity(), unitPrice(), discount(), total()}, {21, 60, 3, 5, 6, 5, 12}};
}

QSet<QString> SaleItemsGrid::EditableFields(const QString& application, bool unitPriceEditable)
{
    QSet<QString> fields{QStringLiteral("NR_QUANTIDADE"), QStringLiteral("PR_DESCONTO")};
    const bool priceLayout = application == QLatin1String("C") || application == QLatin1String("P");
    if (priceLayout && unitPriceEditable)
        fields.insert(QStringLiteral("VL_UNITARIO"));
    if (application == QLatin1String("P")) {
        fields.insert(QStringLiteral("NR_COMPRIMENTO"));
        fields.insert(QStringLiteral("NR_LARGURA"));
    }
    return fields;
}

SaleItemsGrid::SaleItemsGrid(Dataset& items, const QString& application, bool unitPriceEditable, QObject* parent)
    : QIdentityProxyModel(parent)
    , m_items(items)
    , m_layout(LayoutFor(application))
    , m_editable(EditableFields(application, unitPriceEditable))
{
    m_source.setColumns(m_layout.columns);
    m_source.setDataset(&items);
    setSourceModel(&m_source);
}

void SaleItemsGrid::applyWidths(QTableView& view) const
{
    const int charWidth = view.fontMetrics().averageCharWidth();
    for (int c = 0; c < m_layout.widths.size(); ++c)
        view.setColumnWidth(c, (m_layout.widths[c] + 2) * charWidth);
}

Qt::ItemFlags SaleItemsGrid::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QIdentityProxyModel::flags(index);
    if (m_editable.contains(m_source.fieldAt(index.column())))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant SaleItemsGrid::data(const QModelIndex& index, int role) const
{
    const QString field = m_source.fieldAt(index.column());
    if (role == Qt::DisplayRole) {
        const bool application = field == QLatin1String("ID_APLICACAO");
        const bool finish = field == QLatin1String("ID_ACABAMENTO");
        const auto& name = application ? applicationName : finishName;
        if ((application || finish) && name)
            return name(m_items.valueAt(index.row() + 1, field));
    }
    if (role == Qt::EditRole && m_editable.contains(field))
        return QIdentityProxyModel::data(index, Qt::DisplayRole);
    return QIdentityProxyModel::data(index, role);
}

bool SaleItemsGrid::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const QString field = m_source.fieldAt(index.column());
    if (role != Qt::EditRole || !m_editable.contains(field))
        return false;
    const std::optional<double> number = ParseDouble(value.toString());
    if (!number)
        return false;
    if (!m_items.moveTo(index.row() + 1) || !m_items.edit())
        return false;
    m_items.field(field).setFloat(*number);
    if (cellLeft)
        cellLeft(field);
    return true;
}

} // namespace pdv
