/*
 * Keeps a sorted index of one product column, pairing each folded text with its record number, so
 * that typed text can be found without reordering the dataset. setField builds the index and has
 * to run before the other methods have rows to work on. After a record is edited, InOrder tells
 * whether its key still fits and Update moves that single row. Find returns index rows, which
 * recNoAt turns into dataset records.
 */
#include "ProductSearch.h"

#include "platform/db/Dataset.h"
#include "platform/text/TextRoutines.h"

#include <algorithm>

namespace pdv {

ProductSearch::ProductSearch(const Dataset& products) : m_products(products) {}

QString ProductSearch::FieldName(Field field)
{
    switch (field) {
    case Field::Code:
        return QStringLiteral("CD_PRODUTO");
    case Field::Ean:
        return QStringLiteral("CD_EAN");
    case Field::ManufacturerCode:
        return QStringLiteral("CD_PRODUTO_FABRICANTE");
    case Field::Description:
        break;
    }
    return QStringLiteral("TX_DESCRICAO");
}

QString ProductSearch::Folded(const QString& text)
{
    // Applied to the stored keys and to the searched text alike, so case, accents and outer blanks
    // don't matter to a match.
    return RemoveAccents(text.trimmed()).toUpper();
}

void ProductSearch::setField(Field field)
{
    m_field = field;
    // Emptied before the check, so a closed list leaves no rows of an earlier field behind.
    m_rows.clear();
    if (!m_products.isActive())
        return;
    const QString name = FieldName(field);
    const int count = m_products.recordCount();
    m_rows.reserve(static_cast<size_t>(count));
    for (int recNo = 1; recNo <= count; ++recNo)
        m_rows.push_back({Folded(m_products.valueAt(recNo, name).toString()), recNo});
    // Equal texts keep the list's own order.
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
}

bool ProductSearch::InOrder(int recNo) const
{
    const int at = rowOf(recNo);
    // A record that is not in the index counts as in order, since there is no row to move.
    return at < 0 || m_rows[static_cast<size_t>(at)].key == Folded(m_products.valueAt(recNo, FieldName(m_field)).toString());
}

bool ProductSearch::Update(int recNo)
{
    const int at = rowOf(recNo);
    if (at < 0)
        return false;
    QString key = Folded(m_products.valueAt(recNo, FieldName(m_field)).toString());
    if (m_rows[static_cast<size_t>(at)].key == key)
        return false;
    // The old row goes first, so that the search runs on sorted rows without the outdated key.
    // With A, C, E and C changed to F, the erase leaves A, E and F goes to the end. A key equal to
    // others goes after them.
    m_rows.erase(m_rows.begin() + at);
    const auto place = std::upper_bound(m_rows.begin(), m_rows.end(), key,
                                        [](const QString& value, const Row& r) { return value < r.key; });
    m_rows.insert(place, Row{std::move(key), recNo});
    return true;
}

int ProductSearch::recNoAt(int row) const
{
    // 0 stands for no record, as records start at 1.
    return row >= 0 && row < rowCount() ? m_rows[static_cast<size_t>(row)].recNo : 0;
}

int ProductSearch::rowOf(int recNo) const
{
    // A linear search, because the rows are sorted by key and not by record number.
    const auto at = std::find_if(m_rows.begin(), m_rows.end(), [recNo](const Row& r) { return r.recNo == recNo; });
    return at == m_rows.end() ? -1 : static_cast<int>(at - m_rows.begin());
}

int ProductSearch::Find(const QString& text) const
{
    const QString wanted = Folded(text);
    // An empty text would otherwise match the first row, as every key starts with it.
    if (wanted.isEmpty())
        return -1;
    // Keys that start with the text sort at or after it, so the first key not below it is the only
    // one to test. With BOLO, CAFE, CHA, searching "caf" stops at CAFE, row 1.
    const auto first = std::lower_bound(m_rows.begin(), m_rows.end(), wanted,
                                        [](const Row& r, const QString& value) { return r.key < value; });
    if (first != m_rows.end() && first->key.startsWith(wanted))
        return static_cast<int>(first - m_rows.begin());
    if (m_field != Field::Description)
        return -1;
    // Reached only for descriptions that no key starts with: the first row in key order that
    // contains the text anywhere.
    const auto part = std::find_if(m_rows.begin(), m_rows.end(), [&](const Row& r) { return r.key.contains(wanted); });
    return part == m_rows.end() ? -1 : static_cast<int>(part - m_rows.begin());
}

} // namespace pdv
