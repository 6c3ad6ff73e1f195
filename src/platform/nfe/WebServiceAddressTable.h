#pragma once

#include "platform/nfe/NfeWebServiceTypes.h"

#include <span>

namespace pdv {

// The rows behind WebServiceAddresses; only it reads them.

// Which authoriser serves a state's NFC-e in a layout.
struct StateAuthoriserRow {
    const char* uf;
    NfeLayout layout;
    const char* authoriser;
};

// One service address of an authoriser.
struct AuthoriserAddressRow {
    const char* authoriser;
    NfeLayout layout;
    NfeEnvironment environment;
    NfeService service;
    const char* url;
};

// An authoriser that answers a lot of one note at once (indSinc 1): the
// note's protocol inside retEnviNFe, no receipt to query.
struct SynchronousAuthoriserRow {
    const char* authoriser;
    NfeLayout layout;
};

std::span<const StateAuthoriserRow> stateAuthoriserRows();
std::span<const SynchronousAuthoriserRow> synchronousAuthoriserRows();
std::span<const AuthoriserAddressRow> authoriserAddressRows();

} // namespace pdv
