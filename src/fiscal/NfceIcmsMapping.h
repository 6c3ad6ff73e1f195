#pragma once

#include "platform/nfe/NfeIcms.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace pdv {

class Dataset;

// The ICMS group of one note line, from the product's tax codes and the
// sale item's substitution amounts:
//   - CSOSN (Simples Nacional, CRT 1 only): the product's CD_CSOSN when it is
//     one of 101, 102, 103, 201, 202, 203, 300, 400, 500, 900; empty or any
//     other number leaves none; 202 whenever the item has ICMS by
//     substitution (VL_ICMS_ST above 0);
//   - orig and CST from the three characters of CD_SITUACAO_TRIBUTARIA:
//     orig the first as a digit, CST the other two when they are a known
//     situation, else "00"; a code of another length gives 0 and "00";
//   - substitution (VL_ICMS_ST above 0): CST 10, modBC 0, modBCST 4 and the
//     item's base, rate and amount; under the normal regime (CRT 3) also its
//     reduction and margin.
// Issuers outside the Simples Nacional (CRT 2 and 3) are written with the
// CST groups only: the authorities refuse a CSOSN from them.
class NfceIcmsMapping {
public:
    // emit/CRT from the store configuration's TP_NFE_CRT: "1", "2" or "3";
    // anything else (empty included) is the Simples Nacional, 1.
    static int crtOf(const QVariant& configuredCrt);

    // The group of the current row of `item` (a STR_VENDAS_PRODUTOS row) with
    // `product` (its STR_PRODUTOS row) under regime `crt`. nullopt, with the
    // user's message in `error`, when CD_CSOSN is set but not a number.
    static std::optional<NfeIcms> map(const Dataset& product, const Dataset& item, int crt, QString* error);
};

} // namespace pdv
