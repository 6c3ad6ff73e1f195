#pragma once

#include <optional>

namespace pdv {

struct DataModules;

// The cost centre (ID_CENTROCUSTO) of the current point of sale: the
// current row of the store module's point-of-sale list. nullopt when the
// store module does not exist, its list is not open or holds no row, or the
// point of sale has no cost centre.
std::optional<int> PointOfSaleCostCentre(const DataModules& modules);

} // namespace pdv
