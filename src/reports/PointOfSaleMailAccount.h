#pragma once

#include "platform/mail/MailAccount.h"

namespace pdv {

class Dataset;

// The mail account of the current row of the points of sale
// (STR_PONTOSVENDA): server TX_EMAIL_SMTP, port TX_EMAIL_SMTP_PORTA (25
// when empty or not a number), login TX_EMAIL_USUARIO and TX_EMAIL_SENHA,
// sender address TX_EMAIL_CONTA (the user when that is empty) shown with
// the point of sale's TX_NOME. The connection's protection follows the
// port (MailAccount::Security::Auto). A closed dataset or no current row
// gives an account that is not configured.
MailAccount PointOfSaleMailAccount(const Dataset& pointsOfSale);

// Makes the report viewer's e-mail go out through the account of the
// current row of `pointsOfSale` (the store module's tblPontosVenda) as it
// is at each sending. The dataset must outlive every viewer; null removes
// the account (before the store module goes away).
void UsePointOfSaleMailAccountForReports(const Dataset* pointsOfSale);

} // namespace pdv
