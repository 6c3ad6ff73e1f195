#pragma once

#include <vector>

namespace pdv {

class Dataset;

// The positions (1-based, as Dataset::valueAt takes them) of the rows of a
// receivables dataset in due-date order, rows of the same date in dataset
// order. Reads without moving the cursor, so a row appended on the screen
// since the last read is placed by its date too.
std::vector<int> ReceivablesByDueDate(const Dataset& receivables);

} // namespace pdv
