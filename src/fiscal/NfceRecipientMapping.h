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
// or CNPJ, postal code, city and phone, in Brazil. indIEDest is always 9
// and no IE is written: an NFC-e takes no other (the customer's state, a
// company's IE or the word ISENTO change nothing).
class NfceRecipientMapping {
public:
    // nullopt, with the user's message in `error`, when the customer's CEP
    // (domestic) or country code (foreign) is not a whole number.
    static std::optional<NfeRecipient> map(const Dataset& customer, bool foreign, QString* error);

};

} // namespace pdv
