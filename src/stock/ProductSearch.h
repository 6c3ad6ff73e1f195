#pragma once

#include <QString>
#include <vector>

namespace pdv {

class Dataset;

// The incremental search of the product search window over the point of
// sale's product list (the store module's tblProdutos, 100 000 rows in a
// large shop), without moving or reordering the list.
//
// Choosing the searched field builds, once, the list's rows ordered by that
// field folded to capitals without accents; a typed text then costs a
// binary search (the first row starting with it), and for the description,
// when no description starts with it, one pass over the folded texts (the
// first row containing it), so a search while the cashier types stays well
// under a millisecond on a full catalogue (bench/ProductSearchBench).
//
// The order is built from the list as it is: after rows of the list were
// read, added or removed, call Rebuild(); after one row's values changed,
// Update() puts that row back in its place. Not thread-safe.
class ProductSearch {
public:
    // Stored codes of the options: never renumber.
    enum class Field { Description = 0, Code = 1, Ean = 2, ManufacturerCode = 3 };

    explicit ProductSearch(const Dataset& products);

    // The column searched and shown in order: TX_DESCRICAO, CD_PRODUTO,
    // CD_EAN or CD_PRODUTO_FABRICANTE.
    static QString FieldName(Field field);

    void setField(Field field);
    Field field() const { return m_field; }
    // The order again from the list as it is now (rows read, added, removed).
    void Rebuild() { setField(m_field); }
    // Record `recNo` changed: when its searched field no longer reads as
    // in the order, the row moves to its new place. True when it moved.
    bool Update(int recNo);
    // Record `recNo`'s searched field reads as in the order (or the record
    // is not among the rows).
    bool InOrder(int recNo) const;

    // Rows in the searched field's order.
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    // The list's record number (1-based) of `row`; 0 outside the rows.
    int recNoAt(int row) const;
    // The row of record number `recNo`; -1 when it is not among the rows.
    int rowOf(int recNo) const;

    // The first row whose field starts with `text` (capitals and accents
    // do not matter); for the description, else the first containing it.
    // -1 when none does or the text is empty.
    int Find(const QString& text) const;

    // The form the texts are compared in.
    static QString Folded(const QString& text);

private:
    struct Row {
        QString key;
        int recNo;
    };

    const Dataset& m_products;
    Field m_field = Field::Description;
    std::vector<Row> m_rows;
};

} // namespace pdv
