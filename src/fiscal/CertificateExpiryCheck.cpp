#include "fiscal/CertificateExpiryCheck.h"

#include "data/DataModules.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"
#include "platform/mail/MailMessage.h"
#include "platform/mail/SmtpSender.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/Paths.h"
#include "reports/PointOfSaleMailAccount.h"

namespace pdv {

namespace {

QString dateText(const QDate& date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

QString CertificateExpiryCheck::warning(const QDate& expiry, const QDate& today)
{
    if (!expiry.isValid() || !today.isValid() || today.daysTo(expiry) >= WarningDays)
        return {};
    if (expiry < today)
        return QStringLiteral("Atenção: O Certificado Digital\nexpirou em ") + dateText(expiry);
    return QStringLiteral("Atenção: O Certificado Digital\nirá expirar em ") + dateText(expiry);
}

MailStatus CertificateExpiryCheck::requestNewCertificate(DataModules& modules, const QDate& expiry,
                                                         const QDate& today)
{
    const IniFile ini(Paths::ProgramIniPath());
    MailMessage message;
    message.to.push_back({ini.readString(QStringLiteral("Fiscal"), QStringLiteral("Email")).trimmed(),
                          ini.readString(QStringLiteral("Fiscal"), QStringLiteral("Nome")).trimmed()});
    message.subject = QStringLiteral("Solicitação de Certificado");
    Dataset& company = modules.sistema->tblEmpresa;
    if (!company.isActive())
        company.open();
    const QString shop = company.isEmpty() ? QString() : company.field(QStringLiteral("TX_NOME")).asString().trimmed();
    message.body = QStringLiteral("Loja: %1\r\n%2 %3.\r\nProvidencie a substituição do mesmo!")
                       .arg(shop,
                            expiry < today ? QStringLiteral("O Certificado Digital expirou em")
                                           : QStringLiteral("O Certificado Digital irá expirar em"),
                            dateText(expiry));
    return SmtpSender(PointOfSaleMailAccount(modules.store->tblPontosVenda)).send(message);
}

} // namespace pdv
