#pragma once

#include "platform/text/Currency.h"

#include <QString>

#include <optional>

namespace pdv {

// The card details of a payment (card group).
struct NfeCard {
    int tpIntegra = 2;     // 1 integrated with the card terminal, 2 not
    QString CNPJ;          // acquirer, written when not empty
    QString tBand;         // brand code ("01" Visa ...), written when not empty
    QString cAut;          // authorisation code, written when not empty
};

// One payment of the document: pag (3.10) or pag/detPag (4.00).
struct NfePayment {
    // Means of payment: 1 dinheiro, 2 cheque, 3 crédito, 4 débito,
    // 5 crédito loja, 10..13 vales, 99 outros (4.00 adds 15 boleto,
    // 17 PIX, 90 sem pagamento and others). Written with two digits.
    int tPag = 1;
    Currency vPag;
    // The means in words (xPag, 4.00). The layout wants it for tPag 99;
    // when it is empty there the writer writes "Outros".
    QString xPag;
    // Layout 4.00 wants the card group for card payments (tPag 3 and 4);
    // without details here it writes tpIntegra 2 (not integrated), which is
    // what a counter without a card terminal link is.
    std::optional<NfeCard> card;
};

} // namespace pdv
