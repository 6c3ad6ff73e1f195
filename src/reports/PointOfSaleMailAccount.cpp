#include "PointOfSaleMailAccount.h"

#include "ReportMailPanel.h"

#include "data/CurrentValue.h"

namespace pdv {

MailAccount PointOfSaleMailAccount(const Dataset& pointsOfSale)
{
    MailAccount account;
    if (!pointsOfSale.isActive() || pointsOfSale.isEmpty())
        return account;
    const auto text = [&](const char* field) { return CurrentText(pointsOfSale, QLatin1String(field)).trimmed(); };
    account.host = text("TX_EMAIL_SMTP");
    account.port = MailAccount::portFrom(text("TX_EMAIL_SMTP_PORTA"), 25);
    account.user = text("TX_EMAIL_USUARIO");
    account.password = CurrentText(pointsOfSale, QStringLiteral("TX_EMAIL_SENHA"));
    account.senderAddress = text("TX_EMAIL_CONTA");
    if (account.senderAddress.isEmpty())
        account.senderAddress = account.user;
    account.senderName = text("TX_NOME");
    return account;
}

void UsePointOfSaleMailAccountForReports(const Dataset* pointsOfSale)
{
    if (!pointsOfSale) {
        ReportMailPanel::SetDefaultAccountLookup({});
        return;
    }
    ReportMailPanel::SetDefaultAccountLookup(
        [pointsOfSale] { return std::optional<MailAccount>(PointOfSaleMailAccount(*pointsOfSale)); });
}

} // namespace pdv
