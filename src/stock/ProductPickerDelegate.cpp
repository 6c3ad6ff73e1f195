/*
 * Lets the user change an item's product from either of two grid cells. createEditor fills a combo
 * from the product list, with the product id behind each text. setEditorData selects the entry the
 * cell shows, and setModelData turns the final text back into an id and passes it to the callback.
 * Whoever supplied the callback has to update the item.
 */
#include "ProductPickerDelegate.h"

#include "platform/db/Dataset.h"
#include "platform/ui/DatasetTableModel.h"

#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>

namespace pdv {

namespace {
// The code cell shows the product list's own code field.
const QString kCode = QStringLiteral("CD_PRODUTO");
// The item grid and the product list name the description differently: the first name recognizes
// the cell, the second reads, orders and shows the list.
const QString kDescriptionCell = QStringLiteral("TX_PRODUTO");
const QString kDescription = QStringLiteral("TX_DESCRICAO");
const QString kProductId = QStringLiteral("ID_PRODUTO");
} // namespace

ProductPickerDelegate::ProductPickerDelegate(const DatasetTableModel& columns, Dataset& products, Chosen chosen,
                                             QObject* parent)
    : QStyledItemDelegate(parent), m_columns(columns), m_products(products), m_chosen(std::move(chosen))
{
}

bool ProductPickerDelegate::IsPickerField(const QString& field)
{
    return field == kCode || field == kDescriptionCell;
}

bool ProductPickerDelegate::isPicker(const QModelIndex& index) const
{
    return index.isValid() && IsPickerField(m_columns.fieldAt(index.column()));
}

QWidget* ProductPickerDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const
{
    if (!isPicker(index))
        return QStyledItemDelegate::createEditor(parent, option, index);
    const bool byCode = m_columns.fieldAt(index.column()) == kCode;
    const QString shown = byCode ? kCode : kDescription;
    // Reorders the shared product list itself, not a copy, and the new order stays after the
    // editor closes. It must precede the fill, which takes the records in their current order.
    if (m_products.order() != shown)
        m_products.setOrder(shown);

    auto* box = new QComboBox(parent);
    box->setObjectName(byCode ? QStringLiteral("cbxCodigo") : QStringLiteral("cbxDescricao"));
    box->setEditable(true);
    // Without this, Enter would add the typed text as an entry with no product id, and
    // setModelData could then find it.
    box->setInsertPolicy(QComboBox::NoInsert);
    // Dataset records are counted from 1.
    for (int r = 1; r <= m_products.recordCount(); ++r)
        box->addItem(m_products.valueAt(r, shown).toString(), m_products.valueAt(r, kProductId));
    // A code is typed from its start and completed in place; a description
    // is searched anywhere in a popup.
    box->completer()->setCompletionMode(byCode ? QCompleter::InlineCompletion : QCompleter::PopupCompletion);
    box->completer()->setFilterMode(byCode ? Qt::MatchStartsWith : Qt::MatchContains);
    box->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    return box;
}

void ProductPickerDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* box = qobject_cast<QComboBox*>(editor);
    if (!box || !isPicker(index)) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const QString current = index.data(Qt::DisplayRole).toString();
    // MatchFixedString compares the whole text and ignores case.
    const int row = box->findText(current, Qt::MatchFixedString);
    // An index of -1 clears the edit text, so a text that is not in the list is put back only
    // afterwards.
    box->setCurrentIndex(row);
    if (row < 0)
        box->setEditText(current);
}

void ProductPickerDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* box = qobject_cast<QComboBox*>(editor);
    if (!box || !isPicker(index)) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // A typed text counts only when it names an offered product exactly;
    // anything else leaves the item as it was.
    const int row = box->findText(box->currentText().trimmed(), Qt::MatchFixedString);
    if (row >= 0 && m_chosen)
        m_chosen(index.row(), box->itemData(row));
}

} // namespace pdv
