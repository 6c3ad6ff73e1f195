#pragma once

#include "platform/nfe/NfeAddress.h"

#include <QString>

namespace pdv {

// Group dest: the identified consumer. A document without one has no dest
// group at all (NfeDocument::dest empty).
struct NfeRecipient {
    // One identification is written: CNPJ when set, else CPF, else, for a
    // foreigner (idEstrangeiro set or address in "EX"), the foreign document,
    // which the layout allows to be empty. A domestic consumer without
    // either number gets an empty CPF, which schema validation refuses
    // rather than passing the consumer off as a foreigner.
    QString CNPJ;
    QString CPF;
    QString idEstrangeiro;
    QString xNome;
    // Written when any of street, number, district or city is set: an
    // NFC-e may carry a consumer without an address.
    NfeAddress enderDest;
    int indIEDest = 9;     // 1 contribuinte, 2 isento, 9 não contribuinte
    QString IE;            // digits, written when not empty
    QString email;
};

} // namespace pdv
