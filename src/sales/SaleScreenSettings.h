#pragma once

#include <QString>
#include <QVariant>

namespace pdv {

class Dataset;

// What the sale screen reads from the workstation's settings file
// ("sistema.ini" in the program's folder), read once when a screen opens.
struct SaleScreenSettings {
    QString saleCfop; // key "CFOP" of section "NFCe"; "5.102" when missing

    static SaleScreenSettings FromWorkstation();

    // The ID_CFOP of the row of `cfops` whose CD_CFOP is saleCfop; null
    // when the list has none (the sale then keeps its CFOP).
    QVariant saleCfopId(const Dataset& cfops) const;
};

} // namespace pdv
