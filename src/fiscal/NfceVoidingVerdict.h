#pragma once

#include "platform/nfe/NfeWebServiceResult.h"

#include <QString>

namespace pdv {

// What an answer to a number voiding (inutNFe) means for the numbers asked,
// read from its status code alone, never from its text:
//   - Voided: 102, or the authority already holds them voided (206, 256,
//     563: "ja esta inutilizada", a pending request for the same range);
//   - NotVoided: any other code (241 "Um numero da faixa ja foi utilizado",
//     a schema or signature rejection, ...), with "cStat - xMotivo";
//   - Overused: 656 "Consumo indevido": the authority blocks this issuer
//     for a while; whoever asks again only extends the block;
//   - NoAnswer: nothing came back (connection, timeout, a refused request).
struct NfceVoidingVerdict {
    enum class Kind { Voided, NotVoided, Overused, NoAnswer };
    Kind kind = Kind::NoAnswer;
    QString reason;  // Portuguese, for the lists and boxes

    static NfceVoidingVerdict of(const NfeWebServiceResult& answer);
};

// The one code every authority uses for a caller that asks too often.
inline constexpr int kNfeConsumoIndevido = 656;

} // namespace pdv
