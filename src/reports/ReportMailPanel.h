#pragma once

#include "platform/mail/MailAccount.h"
#include "platform/report/ReportStatus.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace pdv {

// The e-mail panel of the report viewer: recipient name and address, the
// subject (the report's name), the message and "Enviar", which writes the
// report to "relatorio.pdf" in the program's folder and sends it as an
// attachment through the current point of sale's mail account. The
// recipient's name stays on the screen: only the address is sent.
//
// The sending blocks the window, with the hourglass and the progress bar,
// until the server answers or the sender's time limits end it.
class ReportMailPanel final : public QWidget {
    Q_OBJECT

public:
    // The sender's account; nullopt when there is none to use.
    using AccountLookup = std::function<std::optional<MailAccount>()>;
    // Writes the report's pages as a PDF file at `path`.
    using PdfWriter = std::function<ReportStatus(const QString& path)>;

    explicit ReportMailPanel(PdfWriter writePdf, QWidget* parent = nullptr);

    // The account of every panel that has none of its own; the program
    // installs the current point of sale's at start-up.
    static void SetDefaultAccountLookup(AccountLookup lookup);
    // This panel's own account (tests point it at a local server).
    void setAccountLookup(AccountLookup lookup) { m_accountLookup = std::move(lookup); }

    void setSubject(const QString& subject);

    // "Enviar".
    void Send();

    // ExeDir + "relatorio.pdf".
    static QString PdfPath();

    QLineEdit* edtNome() const { return m_name; }
    QLineEdit* edtEndereco() const { return m_address; }
    QLineEdit* edtAssunto() const { return m_subject; }
    QPlainTextEdit* memMensagem() const { return m_message; }
    QProgressBar* pgbEnvio() const { return m_progress; }
    QPushButton* btnEnviar() const { return m_send; }

    static const QString MissingAddressMessage;
    static const QString SentMessage;
    static const QString UnexpectedErrorMessage; // followed by the result code
    static const QString FailedMessage;

private:
    std::optional<MailAccount> account() const;
    void showFailure(int code);

    PdfWriter m_writePdf;
    AccountLookup m_accountLookup;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_subject = nullptr;
    QPlainTextEdit* m_message = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_send = nullptr;
};

} // namespace pdv
