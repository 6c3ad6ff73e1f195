#pragma once

#include "platform/mail/MailStatus.h"

#include <QDate>
#include <QString>

namespace pdv {

struct DataModules;

// The certificate check right after the login: a certificate that expires
// within 30 days, or has expired already however long ago, is announced,
// and a new one may be asked for by e-mail. A certificate expired 40 days
// ago needs replacing more than one about to expire: it is never silent.
class CertificateExpiryCheck {
public:
    static constexpr int WarningDays = 30;

    // The window's text for a certificate expiring on `expiry`, seen on
    // `today`: "Atenção: O Certificado Digital\nirá expirar em dd/mm/yyyy",
    // or "... expirou em dd/mm/yyyy" once past; empty when the expiry is 30
    // days or more away (or a date is invalid).
    static QString warning(const QDate& expiry, const QDate& today);

    // Sends "Solicitação de Certificado" for a certificate expiring on
    // `expiry` through the current point of sale's mail account to the
    // "Nome" and "Email" of section "Fiscal" of "sistema.ini"; the body
    // names the company (SIS_EMPRESA.TX_NOME).
    static MailStatus requestNewCertificate(DataModules& modules, const QDate& expiry, const QDate& today);
};

} // namespace pdv
