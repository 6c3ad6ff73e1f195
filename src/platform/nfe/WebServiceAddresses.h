#pragma once

#include "platform/nfe/NfeWebServiceTypes.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace pdv {

// Addresses chosen by the workstation's settings in place of the table's:
// service name as nfeServiceName spells it ("NfeAutorizacao") -> URL. An
// authority that moves a service before the program is updated, or a test
// server, is reached this way. Empty values are ignored.
using WebServiceAddressOverrides = QHash<QString, QString>;

// Where each state's NFC-e services live, by environment and layout. The
// table is built into the program; a state served by a virtual authority
// (SVRS) gets that authority's addresses.
class WebServiceAddresses {
public:
    // The authoriser of the state's NFC-e in the layout: "SVRS" or the state
    // itself ("SP"). Empty when the state has no NFC-e authoriser in that
    // layout or is not a state. `uf` is the two-letter code, any case.
    static QString authoriser(const QString& uf, NfeLayout layout);

    // The service's address, or empty when the table has none for the state
    // and layout.
    static QString address(const QString& uf, NfeEnvironment environment, NfeLayout layout,
                           NfeService service);

    // As above, but an override for the service wins over the table, even
    // for a state the table does not serve.
    static QString address(const QString& uf, NfeEnvironment environment, NfeLayout layout,
                           NfeService service, const WebServiceAddressOverrides& overrides);

    // True when the state's authoriser answers a lot of one note at once
    // (indSinc 1) in the layout; false where the note is received and its
    // receipt queried afterwards, or the state has no authoriser.
    static bool authorisesSynchronously(const QString& uf, NfeLayout layout);

    // The state's IBGE code, the cUF of the documents and SOAP headers:
    // "33" for RJ, "35" for SP. Empty for an unknown state.
    static QString stateCode(const QString& uf);

    // The two-letter codes of the 27 federative units, in alphabetical
    // order, as the settings windows offer them.
    static QStringList states();
};

} // namespace pdv
