#pragma once

#include "platform/nfe/NfeTransport.h"

namespace pdv {

class Dataset;

// Group transp of the note from the sale and its carrier:
//   - modFrete 0 (by the issuer) when the sale's TP_FRETE is "1", else 9;
//   - with a carrier: transporta (CPF for a person, TP_TRANSPORTADORA "F",
//     else CNPJ and IE), the vehicle when the carrier has a plate (stored
//     "ABC-1234", written without its separator), one volume entry from the
//     sale, and, for freight paid by the issuer above zero, the ICMS
//     withheld on it at 19 % under CFOP 5352.
class NfceTransportMapping {
public:
    // `carrier` is the carrier's STR_TRANSPORTADORAS row, or null when the
    // sale has none; `cMunFG` the issuer's city, where the freight is taxed.
    static NfeTransport map(const Dataset& sale, const Dataset* carrier, int cMunFG);

    // Freight paid by the issuer (TP_FRETE "1"): it enters the first line
    // and the totals, and makes the sale a delivery.
    static bool issuerPaysFreight(const Dataset& sale);
};

} // namespace pdv
