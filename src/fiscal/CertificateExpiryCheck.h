#pragma once

#include "platform/mail/MailStatus.h"

#include <QDate>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace pdv {

struct DataModules;
struct NfceNoteSettings;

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

    // The step of the login sequence: nothing without a serial number in
    // `note` or when its certificate cannot be read (logged); otherwise, when
    // warning() has a text, "Validade de Certificado" through `runModal`,
    // and, closed with "Fechar" and the box checked, the request e-mail
    // with `progress` told "Solicitando certificado por email..." and then
    // "", and the outcome shown ("Certificado solicitado com sucesso" or
    // "Falha ao enviar a solicitação").
    static void atLogin(DataModules& modules, const NfceNoteSettings& note,
                        const std::function<int(QDialog&)>& runModal, QWidget* parent,
                        const std::function<void(const QString&)>& progress);
};

} // namespace pdv
