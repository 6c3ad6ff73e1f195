#pragma once

#include "platform/nfe/NfeRecipient.h"

#include <QString>

#include <optional>

namespace pdv {

class Dataset;

// Group dest of the note from the sale's customer (a CTR_CLIENTES row).
//
// A foreign customer (the sale's operation code has TP_IMPORTACAO "S") is
// written with city 9999999 "EXTERIOR", state "EX" and the customer's own
// country, and no CNPJ or CPF; a domestic one with its CPF (TP_CLIENTE "F")
// or CNPJ, postal code, city and phone, in Brazil. indIEDest is 9 for a
// person, and for a company 1 with its IE digits unless the IE is empty or
// the word ISENTO, then 2.
class NfceRecipientMapping {
public:
    // nullopt, with the user's message in `error`, when the customer's CEP
    // (domestic) or country code (foreign) is not a whole number.
    static std::optional<NfeRecipient> map(const Dataset& customer, bool foreign, QString* error);

    // ide/idDest: 3 abroad ("EX"), 2 when the customer's state differs from
    // the issuer's, 1 otherwise.
    static int destination(const QString& customerState, const QString& issuerState);
};

} // namespace pdv
