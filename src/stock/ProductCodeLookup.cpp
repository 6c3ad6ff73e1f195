/*
 * Tries the code columns in a fixed order and stops at the first hit, so an EAN match wins over
 * the others.
 */
#include "ProductCodeLookup.h"

#include "platform/db/Dataset.h"

namespace pdv {

bool LocateProductByCode(Dataset& products, const QString& code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return false;
    for (const char* field : {"CD_EAN", "CD_PRODUTO", "CD_PRODUTO_FABRICANTE"})
        if (products.locate(QLatin1String(field), trimmed))
            return true;
    return false;
}

} // namespace pdv
