#pragma once

#include <QString>

namespace pdv {

class Dataset;

// Puts `products` (a product list) on the product a counter's code names:
// the trimmed code as EAN, then as internal code, then as the
// manufacturer's code, each an exact match in the rows the list shows.
// False, the list wherever it was, when none matches or the code is empty.
bool LocateProductByCode(Dataset& products, const QString& code);

} // namespace pdv
