#pragma once

#include "platform/nfe/NfeWebServiceTypes.h"

#include <QString>

namespace pdv {

// Where a consumer checks an NFC-e, per state and environment: the address
// the QR code opens (the query string follows it) and the key-lookup page
// printed on the receipt and written as urlChave. The table is built into
// the program from the addresses the states publish; some lookup pages are
// published without a scheme and are kept so.
class NfeQrCodeAddresses {
public:
    // Empty for a state the table does not know. `uf` in any case.
    static QString qrCodeUrl(const QString& uf, NfeEnvironment environment);
    static QString keyLookupUrl(const QString& uf, NfeEnvironment environment);
};

} // namespace pdv
