#pragma once

#include "platform/mail/MailAccount.h"
#include "platform/mail/MailMessage.h"
#include "platform/mail/MailStatus.h"

#include <QString>

namespace pdv {

class Dataset;

// The mail settings of the current point of sale (STR_PONTOSVENDA) for the
// exchange with the head office.
class ExchangeMail {
public:
    // Outgoing: PointOfSaleMailAccount (TX_EMAIL_SMTP, port 25 when empty).
    static MailAccount outgoing(const Dataset& pointsOfSale);
    // Incoming: TX_EMAIL_POP, TX_EMAIL_POP_PORTA (110 when empty or not a
    // number), TX_EMAIL_USUARIO, TX_EMAIL_SENHA.
    static MailAccount incoming(const Dataset& pointsOfSale);

    // "ENVIO DE DADOS" from TX_EMAIL_CONTA to TX_EMAIL_DESTINO, both shown
    // with TX_NOME; body "Movimento " + TX_NOME + " - " + `dateText`; the
    // archive at `archive` uuencoded when the file exists.
    static MailMessage exportMessage(const Dataset& pointsOfSale, const QString& dateText, const QString& archive);

    // A failure as a cashier reads it (the engineer's detail goes to the log).
    static QString failureText(const MailStatus& status);
};

} // namespace pdv
