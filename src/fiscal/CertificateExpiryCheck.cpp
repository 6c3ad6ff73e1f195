/*
 * Warns at login about a certificate near or past its expiry and, if the user asks for it, mails a
 * request for a new one. atLogin() drives the sequence: it reads the expiry date, lets warning()
 * decide whether there is something to say, shows the window and then calls
 * requestNewCertificate(). The same expiry and today values are passed through the steps, so the
 * window and the mail agree on whether the date has passed.
 */
#include "fiscal/CertificateExpiryCheck.h"

#include "fiscal/NfceNoteSettings.h"
#include "fiscal/frmVerificarCertificado.h"

#include "data/DataModules.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"
#include "platform/mail/MailMessage.h"
#include "platform/mail/SmtpSender.h"
#include "platform/settings/IniFile.h"
#include "platform/nfe/CertificateStore.h"
#include "platform/settings/Paths.h"
#include "platform/text/Clock.h"
#include "platform/ui/Dialogs.h"
#include "reports/PointOfSaleMailAccount.h"

#include <QLoggingCategory>

namespace pdv {

Q_LOGGING_CATEGORY(lcCertificateExpiry, "pdv.fiscal.certificate.expiry")

namespace {

QString dateText(const QDate& date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

QString CertificateExpiryCheck::warning(const QDate& expiry, const QDate& today)
{
    // daysTo() is negative for a past date, so expired certificates go past this test however old
    // they are. On 1 March an expiry on 30 March is 29 days away and gives a text; one on 31 March
    // is 30 days away and gives none.
    if (!expiry.isValid() || !today.isValid() || today.daysTo(expiry) >= WarningDays)
        return {};
    // A certificate that expires today is not yet expired and gets the future wording.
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
    // An empty company table leaves the shop name blank in the mail and does not stop the request.
    const QString shop = company.isEmpty() ? QString() : company.field(QStringLiteral("TX_NOME")).asString().trimmed();
    // The three values go into one arg() call, which replaces the markers in a single pass; with
    // chained calls, a shop name containing "%2" would be taken for a marker.
    message.body = QStringLiteral("Loja: %1\r\n%2 %3.\r\nProvidencie a substituição do mesmo!")
                       .arg(shop,
                            expiry < today ? QStringLiteral("O Certificado Digital expirou em")
                                           : QStringLiteral("O Certificado Digital irá expirar em"),
                            dateText(expiry));
    return SmtpSender(PointOfSaleMailAccount(modules.store->tblPontosVenda)).send(message);
}

void CertificateExpiryCheck::atLogin(DataModules& modules, const NfceNoteSettings& note,
                                     const std::function<int(QDialog&)>& runModal, QWidget* parent,
                                     const std::function<void(const QString&)>& progress)
{
    const QString serial = note.certificateSerial.trimmed();
    if (serial.isEmpty())
        return;
    const CertificateExpiry expiry = CertificateStore(note.certificateFolder).expiryDate(serial, note.certificatePassword);
    if (!expiry.ok()) {
        qCWarning(lcCertificateExpiry).noquote() << "certificate expiry not read:" << expiry.error.detail;
        // An unreadable certificate is only logged, so the login goes on without a message.
        return;
    }
    const QDate today = Clock::instance().today();
    const QString text = warning(expiry.date, today);
    if (text.isEmpty())
        return;
    frmVerificarCertificado window(*modules.sistema, text, parent);
    // The caller may supply its own way of running the window; without one it runs as an ordinary
    // modal dialog.
    if (runModal)
        runModal(window);
    else
        window.exec();
    // The answer is read from the window after it has closed, so the window has to live until
    // here.
    if (!window.requestAsked())
        return;
    // Unlike runModal, progress is called without a check, so the caller has to pass a callable
    // function.
    progress(QStringLiteral("Solicitando certificado por email..."));
    const MailStatus sent = requestNewCertificate(modules, expiry.date, today);
    // The empty text clears the progress note before either result message opens.
    progress(QString());
    if (sent.ok()) {
        Dialogs::instance().message(QStringLiteral("Certificado solicitado com sucesso"), Dialogs::Kind::Information);
        return;
    }
    qCWarning(lcCertificateExpiry).noquote() << "certificate request not sent:" << sent.detail();
    Dialogs::instance().message(QStringLiteral("Falha ao enviar a solicitação"), Dialogs::Kind::Error);
}

} // namespace pdv
