#include "PointOfSaleCostCentre.h"

#include "DataModules.h"
#include "dtmStore.h"

namespace pdv {

std::optional<int> PointOfSaleCostCentre(const DataModules& modules)
{
    if (!modules.store)
        return std::nullopt;
    const Dataset& pointsOfSale = modules.store->tblPontosVenda;
    if (!pointsOfSale.isActive() || pointsOfSale.isEmpty())
        return std::nullopt;
    const Field& costCentre = pointsOfSale.field(QStringLiteral("ID_CENTROCUSTO"));
    if (costCentre.isNull())
        return std::nullopt;
    return costCentre.asInteger();
}

} // namespace pdv
