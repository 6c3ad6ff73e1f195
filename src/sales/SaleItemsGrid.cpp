/*
 * Shows the sale items in a table and carries the user's edits back to the dataset. SaleItemsGrid
 * is a proxy over its own DatasetTableModel: it decides which cells can be edited, replaces keys
 * by names and writes accepted values. SaleItemsDelegate supplies combo boxes for the cells that
 * choose from a list and leaves the others to Qt. An edit runs from the editor through
 * setModelData to setData, which moves the dataset to the row, applies the value directly or
 * through SaleItemEditing, and then calls `cellLeft`. Table rows count from 0 and dataset records
 * from 1, hence the "+ 1" wherever the two meet.
 */
#include "SaleItemsGrid.h"

#include "SaleItemEditing.h"

#include "platform/db/Dataset.h"
#include "platform/text/NumberParsing.h"

#include <QComboBox>
#include <QCompleter>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QHeaderView>
#include <QTableView>

namespace pdv {

namespace {

using Column = DatasetTableModel::Column;

const QString kCode = QStringLiteral("CD_PRODUTO");
const QString kDescription = QStringLiteral("TX_PRODUTO");
const QString kUnit = QStringLiteral("TX_UNIDADE");
const QString kApplication = QStringLiteral("ID_APLICACAO");
const QString kFinish = QStringLiteral("ID_ACABAMENTO");

const QString kMoney = QStringLiteral("#,##0.00");
// A "#" place is printed when it is needed, so a quantity of 2 shows no decimals and a weighed
// 0.3133 shows all four.
const QString kQuantity = QStringLiteral("#,##0.####");

Column code() { return {QStringLiteral("CD_PRODUTO"), QStringLiteral("Código")}; }
Column description() { return {QStringLiteral("TX_PRODUTO"), QStringLiteral("Descrição")}; }
Column unit() { return {QStringLiteral("TX_UNIDADE"), QStringLiteral("Un.")}; }
Column quantity() { return {QStringLiteral("NR_QUANTIDADE"), QStringLiteral("Quant."), kQuantity}; }
Column unitPrice() { return {QStringLiteral("VL_UNITARIO"), QStringLiteral("Vlr Unitário"), kMoney}; }
Column discount() { return {QStringLiteral("PR_DESCONTO"), QStringLiteral("Desc %"), QStringLiteral("#,##0.00")}; }
Column total() { return {QStringLiteral("VL_TOTAL"), QStringLiteral("Valor Total"), kMoney}; }

} // namespace

// Columns and widths are parallel lists matched by position: a column added to one needs its width
// at the same place in the other.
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
    // Outside the "C" and "P" layouts the unit price stays read-only, whatever the flag says.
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
    // The layouts give widths in characters; a column is never narrower than
    // its title, and the description takes the room left over.
    const int charWidth = view.fontMetrics().averageCharWidth();
    QHeaderView* header = view.horizontalHeader();
    for (int c = 0; c < m_layout.widths.size(); ++c) {
        const QString title = headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        const int titleWidth = header->fontMetrics().horizontalAdvance(title) + 2 * charWidth;
        // Two characters of padding go on both measures. With 7-pixel characters a width of 6
        // gives 56 pixels, and a title 70 pixels wide asks for 84 and wins.
        view.setColumnWidth(c, std::max((m_layout.widths[c] + 2) * charWidth, titleWidth));
        if (m_source.fieldAt(c) == kDescription)
            header->setSectionResizeMode(c, QHeaderView::Stretch);
    }
}

bool SaleItemsGrid::IsListField(const QString& field)
{
    // Tells the kind of cell, not whether it can be edited now; flags and setData also ask for the
    // editing rules to be set.
    return field == kCode || field == kDescription || field == kUnit || field == kApplication || field == kFinish;
}

Qt::ItemFlags SaleItemsGrid::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QIdentityProxyModel::flags(index);
    const QString field = m_source.fieldAt(index.column());
    // Worked out on each call, so the list cells open up as soon as setEditing is given its rules.
    if (m_editable.contains(field) || (m_editing && IsListField(field)))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant SaleItemsGrid::data(const QModelIndex& index, int role) const
{
    const QString field = m_source.fieldAt(index.column());
    if (role == Qt::DisplayRole) {
        const bool application = field == QLatin1String("ID_APLICACAO");
        const bool finish = field == QLatin1String("ID_ACABAMENTO");
        // For other fields this picks finishName as well, which does no harm because the next test
        // lets just the two key columns use it. Without a name function the cell falls through to
        // the raw value.
        const auto& name = application ? applicationName : finishName;
        if ((application || finish) && name)
            return name(m_items.valueAt(index.row() + 1, field));
    }
    // The editor starts from the text the cell shows. Qt chooses its default editor by the type of
    // this value: a text opens in a line edit, where a double would open in a spin box.
    if (role == Qt::EditRole && m_editable.contains(field))
        return QIdentityProxyModel::data(index, Qt::DisplayRole);
    return QIdentityProxyModel::data(index, role);
}

bool SaleItemsGrid::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const QString field = m_source.fieldAt(index.column());
    if (role != Qt::EditRole)
        return false;
    if (m_editing && IsListField(field)) {
        // The Choose methods are given a value but no row, so the dataset has to stand on the
        // edited record first.
        if (!m_items.moveTo(index.row() + 1))
            return false;
        bool chosen = false;
        // Both cells choose a product by its key, so editing the description changes the product,
        // not just its text.
        if (field == kCode || field == kDescription)
            chosen = m_editing->ChooseProduct(value);
        else if (field == kUnit)
            chosen = m_editing->ChooseUnit(value.toString());
        else if (field == kApplication)
            chosen = m_editing->ChooseApplication(value);
        else
            chosen = m_editing->ChooseFinish(value);
        // A refused choice does not trigger the recalculation.
        if (chosen && cellLeft)
            cellLeft(field);
        return chosen;
    }
    if (!m_editable.contains(field))
        return false;
    // Text that is not a number is turned down before the dataset is touched, so the record is not
    // left in edit state for it.
    const std::optional<double> number = ParseDouble(value.toString());
    if (!number)
        return false;
    // Moving comes before edit(), which opens whichever record is current.
    if (!m_items.moveTo(index.row() + 1) || !m_items.edit())
        return false;
    // The value goes into the open record and is not posted here; what follows is up to
    // `cellLeft`.
    m_items.field(field).setFloat(*number);
    if (cellLeft)
        cellLeft(field);
    return true;
}

// ---------------------------------------------------------------------------

SaleItemsDelegate::SaleItemsDelegate(SaleItemsGrid& grid, QObject* parent) : QStyledItemDelegate(parent), m_grid(grid) {}

QWidget* SaleItemsDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    const QString field = m_grid.fieldAt(index.column());
    SaleItemEditing* editing = m_grid.editing();
    if (!editing || !SaleItemsGrid::IsListField(field))
        return QStyledItemDelegate::createEditor(parent, option, index);

    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("cbx") + field);
    if (field == kCode || field == kDescription) {
        const bool byCode = field == kCode;
        // The list is sorted before the box is filled, since the entries are added in record
        // order. The product list calls the description TX_DESCRICAO, the sale items TX_PRODUTO.
        editing->OrderProductsBy(byCode ? kCode : QStringLiteral("TX_DESCRICAO"));
        // Must come before the completer and line edit are used: a combo box that is not editable
        // has neither.
        box->setEditable(true);
        // Without this, Enter would add an unknown text as an entry with no product key, and
        // setModelData would then find it as a valid choice.
        box->setInsertPolicy(QComboBox::NoInsert);
        Dataset& products = editing->Products();
        for (int r = 1; r <= products.recordCount(); ++r)
            box->addItem(products.valueAt(r, byCode ? kCode : QStringLiteral("TX_DESCRICAO")).toString(),
                         products.valueAt(r, QStringLiteral("ID_PRODUTO")));
        // A code is typed from its start and completed in place; a
        // description is searched anywhere in a popup.
        box->completer()->setCompletionMode(byCode ? QCompleter::InlineCompletion : QCompleter::PopupCompletion);
        box->completer()->setFilterMode(byCode ? Qt::MatchStartsWith : Qt::MatchContains);
        box->completer()->setCaseSensitivity(Qt::CaseInsensitive);
        // Enter chooses what the box shows, completion included.
        box->lineEdit()->installEventFilter(const_cast<SaleItemsDelegate*>(this));
    } else if (field == kUnit) {
        // A unit has no key, so its text serves as both label and value.
        for (const QString& unit : editing->UnitChoices())
            box->addItem(unit, unit);
    } else {
        const auto choices = field == kApplication ? editing->ApplicationChoices() : editing->FinishChoices();
        for (const SaleItemEditing::Choice& choice : choices)
            box->addItem(choice.text, choice.id);
    }
    return box;
}

bool SaleItemsDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The filter also receives keys from editors themselves, whose parent is not their combo
        // box; comparing with the box's own line edit lets through just the inner field set up in
        // createEditor.
        auto* box = qobject_cast<QComboBox*>(watched->parent());
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && box && box->lineEdit() == watched) {
            // The value is committed while the editor still exists, then the editor is closed.
            // Returning true keeps the combo box from handling the same Enter again.
            emit commitData(box);
            emit closeEditor(box, QAbstractItemDelegate::SubmitModelCache);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

void SaleItemsDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* box = qobject_cast<QComboBox*>(editor);
    if (!box || !SaleItemsGrid::IsListField(m_grid.fieldAt(index.column()))) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    // MatchFixedString compares the whole text without regard to case.
    const int row = box->findText(index.data(Qt::DisplayRole).toString(), Qt::MatchFixedString);
    box->setCurrentIndex(row);
    // A current text missing from the list is still shown, so opening the cell does not blank it.
    if (box->isEditable() && row < 0)
        box->setEditText(index.data(Qt::DisplayRole).toString());
}

void SaleItemsDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* box = qobject_cast<QComboBox*>(editor);
    if (!box || !SaleItemsGrid::IsListField(m_grid.fieldAt(index.column()))) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // A typed text counts only when it names an entry of the list exactly.
    const int row = box->isEditable() ? box->findText(box->currentText().trimmed(), Qt::MatchFixedString)
                                      : box->currentIndex();
    // Passing through a cell without changing it writes nothing; otherwise the product would be
    // chosen again and the item recalculated.
    if (row < 0 || box->itemText(row) == index.data(Qt::DisplayRole).toString())
        return;
    // The entry's key is passed on, not its text; setData hands it to the Choose method of the
    // field.
    model->setData(index, box->itemData(row), Qt::EditRole);
}

} // namespace pdv
