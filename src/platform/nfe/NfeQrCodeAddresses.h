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
    // The QR code version (2 or 3) of layout 4.00 for the state and
    // environment; `workstationOverride` 2 or 3 wins (the workstation's
    // "[NFCe] VersaoQRCode"), anything else leaves the table's choice. A
    // state the table does not know gets 2.
    static int qrCodeVersion(const QString& uf, NfeEnvironment environment, int workstationOverride = 0);
};

} // namespace pdv
