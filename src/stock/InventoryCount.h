#pragma once

#include <QString>

namespace pdv {

class Dataset;
class dtmStore;

// The inventory count of the current cash day at the point of sale: one
// document (tblInventario) per cash date, whose items (tblInventarioProdutos)
// accumulate the counted quantities of each product.
//
// The header selection looks only at the date: on a database shared by
// several points of sale the header of another stock may be the one used.
// While a count is open the headers dataset holds that day's selection;
// Finish() gives it its former selection back.
class InventoryCount {
public:
    enum class Scan { Counted, UnknownCode, Failed };

    explicit InventoryCount(dtmStore& store);
    ~InventoryCount();
    InventoryCount(const InventoryCount&) = delete;
    InventoryCount& operator=(const InventoryCount&) = delete;

    // Restricts the shared product list to active products (a filter that
    // stays after the count, as other windows expect to find it) and
    // selects the day's header, appending and posting one for the point of
    // sale's stock when there is none. False when a read or the post failed
    // (engine error already shown).
    bool Start();

    // Finds the trimmed `code` among the active products as EAN, then
    // internal code, then manufacturer's code; adds `quantityText` (a
    // number; anything else counts as 0, a negative one reduces the count)
    // to the product's item, appending it the first time, and posts it.
    // UnknownCode writes nothing. Failed: the item post failed (engine error
    // shown) and was cancelled.
    Scan Count(const QString& code, const QString& quantityText);

    // Posts a header or item still being edited, and restores the headers'
    // former selection. Called once at the end; the destructor calls it too.
    void Finish();

    static const QString UnknownCodeMessage; // "CÓDIGO NÃO CADASTRADO"

private:
    dtmStore& m_store;
    QString m_formerSql;
    bool m_wasOpen = false;
    bool m_started = false;
};

} // namespace pdv
