#include "ReportMailPanel.h"

#include "platform/mail/SmtpSender.h"
#include "platform/settings/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ScreenCursor.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

namespace pdv {
namespace {

Q_LOGGING_CATEGORY(lcReportMail, "pdv.reports.mail")

ReportMailPanel::AccountLookup& defaultLookup()
{
    static ReportMailPanel::AccountLookup lookup;
    return lookup;
}

} // namespace

const QString ReportMailPanel::MissingAddressMessage = QStringLiteral("Informe o e-mail do destinatário.");
// The wording of the workstation's mail client of old, kept as the users know it.
const QString ReportMailPanel::SentMessage = QStringLiteral("Email enviado pelo OUTLOOK");
const QString ReportMailPanel::UnexpectedErrorMessage = QStringLiteral("Ocorreu um erro inesperado!\rCódigo: ");
const QString ReportMailPanel::FailedMessage = QStringLiteral("Problema no envio do Email");

ReportMailPanel::ReportMailPanel(PdfWriter writePdf, QWidget* parent) : QWidget(parent), m_writePdf(std::move(writePdf))
{
    setObjectName(QStringLiteral("pnlEmail"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("edtNomeDestinatario"));
    m_address = new QLineEdit(this);
    m_address->setObjectName(QStringLiteral("edtEnderecoDestinatario"));
    m_subject = new QLineEdit(this);
    m_subject->setObjectName(QStringLiteral("edtAssunto"));
    m_message = new QPlainTextEdit(this);
    m_message->setObjectName(QStringLiteral("memMensagem"));
    m_message->setFixedHeight(80);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("pgbEnvio"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_send = new QPushButton(QStringLiteral("Enviar"), this);
    m_send->setObjectName(QStringLiteral("btnEnviar"));

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Nome do Destinatário"), m_name);
    form->addRow(QStringLiteral("Endereço do Destinatário"), m_address);
    form->addRow(QStringLiteral("Assunto:"), m_subject);
    form->addRow(QStringLiteral("Mensagem:"), m_message);
    form->addRow(m_progress);
    form->addRow(m_send);

    connect(m_send, &QPushButton::clicked, this, &ReportMailPanel::Send);
}

void ReportMailPanel::SetDefaultAccountLookup(AccountLookup lookup)
{
    defaultLookup() = std::move(lookup);
}

void ReportMailPanel::setSubject(const QString& subject)
{
    m_subject->setText(subject);
}

QString ReportMailPanel::PdfPath()
{
    return Paths::ExeDir() + QStringLiteral("relatorio.pdf");
}

std::optional<MailAccount> ReportMailPanel::account() const
{
    const AccountLookup& lookup = m_accountLookup ? m_accountLookup : defaultLookup();
    return lookup ? lookup() : std::nullopt;
}

void ReportMailPanel::Send()
{
    const QString address = m_address->text().trimmed();
    if (address.isEmpty()) {
        Dialogs::instance().message(MissingAddressMessage, Dialogs::Kind::Error);
        m_address->setFocus();
        return;
    }

    ScreenCursor::ShowHourglass();
    m_progress->setValue(0);
    const QString path = PdfPath();
    const ReportStatus written = m_writePdf ? m_writePdf(path) : ReportStatus::failure(FailedMessage);
    if (!written.ok) {
        ScreenCursor::ShowNormal();
        Dialogs::instance().message(written.message, Dialogs::Kind::Error);
        return;
    }

    MailMessage message;
    message.to = {{address, {}}};
    message.subject = m_subject->text();
    message.body = m_message->toPlainText();
    message.attachFile(path);

    const std::optional<MailAccount> sender = account();
    MailStatus status;
    if (!sender) {
        status = MailStatus::failure(MailStatus::Code::NotConfigured, QStringLiteral("no mail account for reports"));
        qCWarning(lcReportMail) << "no mail account is installed for the report viewer";
    } else {
        status = SmtpSender(*sender).send(message, [this](qint64 sent, qint64 total) {
            // The sending holds the thread: paint the bar now rather than
            // let other events (a second "Enviar") through.
            m_progress->setValue(total > 0 ? static_cast<int>(sent * 100 / total) : 0);
            m_progress->repaint();
            return true;
        });
    }
    ScreenCursor::ShowNormal();

    if (status.ok()) {
        m_progress->setValue(100);
        Dialogs::instance().message(SentMessage, Dialogs::Kind::Information);
        return;
    }
    m_progress->setValue(0);
    showFailure(status.number());
}

void ReportMailPanel::showFailure(int code)
{
    Dialogs::instance().message(UnexpectedErrorMessage + QString::number(code), Dialogs::Kind::Error);
    Dialogs::instance().message(FailedMessage, Dialogs::Kind::Plain);
}

} // namespace pdv
