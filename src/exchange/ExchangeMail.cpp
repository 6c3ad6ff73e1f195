/*
 * Turns the fields of a point of sale into an account for sending, one for receiving and the
 * message that carries the archive, and words a failed send for the user. Fields read directly
 * here go through text(), which trims them, so a field of blanks counts as empty.
 */
#include "ExchangeMail.h"

#include "reports/PointOfSaleMailAccount.h"

#include "data/CurrentValue.h"

#include <QFileInfo>

namespace pdv {

namespace {

QString text(const Dataset& pointsOfSale, const char* field)
{
    return CurrentText(pointsOfSale, QLatin1String(field)).trimmed();
}

} // namespace

MailAccount ExchangeMail::outgoing(const Dataset& pointsOfSale)
{
    return PointOfSaleMailAccount(pointsOfSale);
}

MailAccount ExchangeMail::incoming(const Dataset& pointsOfSale)
{
    // Only host and port are replaced; the rest, such as the login, stays as
    // PointOfSaleMailAccount() filled it.
    MailAccount account = PointOfSaleMailAccount(pointsOfSale);
    account.host = text(pointsOfSale, "TX_EMAIL_POP");
    account.port = MailAccount::portFrom(text(pointsOfSale, "TX_EMAIL_POP_PORTA"), 110);
    return account;
}

MailMessage ExchangeMail::exportMessage(const Dataset& pointsOfSale, const QString& dateText, const QString& archive)
{
    const QString name = text(pointsOfSale, "TX_NOME");
    MailMessage message;
    message.from = {text(pointsOfSale, "TX_EMAIL_CONTA"), name};
    message.to.push_back({text(pointsOfSale, "TX_EMAIL_DESTINO"), name});
    message.subject = QStringLiteral("ENVIO DE DADOS");
    message.body = QStringLiteral("Movimento ") + name + QStringLiteral(" - ") + dateText;
    message.attachmentEncoding = MailMessage::AttachmentEncoding::UUEncode;
    // A missing archive does not stop the message, which is then built without an attachment; a
    // caller that needs the file must check for it beforehand.
    if (QFileInfo::exists(archive))
        message.attachFile(archive);
    return message;
}

QString ExchangeMail::failureText(const MailStatus& status)
{
    using Code = MailStatus::Code;
    QString text;
    // There is no default branch, so a compiler can warn about a code without a case; its text
    // would be just " (erro N)".
    switch (status.code()) {
    case Code::Ok:
        return {};
    case Code::NotConfigured:
        text = QStringLiteral("servidor de e-mails não configurado no ponto de venda");
        break;
    case Code::InvalidAddress:
        text = QStringLiteral("endereço de e-mail inválido");
        break;
    case Code::NoRecipient:
        text = QStringLiteral("nenhum destinatário");
        break;
    case Code::CouldNotConnect:
        text = QStringLiteral("não foi possível conectar ao servidor de e-mails");
        break;
    case Code::TlsFailed:
        text = QStringLiteral("falha na conexão segura com o servidor de e-mails");
        break;
    case Code::LoginFailed:
        text = QStringLiteral("usuário ou senha recusados pelo servidor de e-mails");
        break;
    case Code::Refused:
        text = QStringLiteral("o servidor de e-mails recusou a mensagem");
        break;
    case Code::TimedOut:
        text = QStringLiteral("o servidor de e-mails não respondeu a tempo");
        break;
    case Code::Cancelled:
        text = QStringLiteral("envio cancelado");
        break;
    case Code::Failed:
        text = QStringLiteral("falha no envio");
        break;
    }
    // The sentences above must not contain a marker such as "%1": the second arg() would put the
    // number there.
    return QStringLiteral("%1 (erro %2)").arg(text).arg(status.number());
}

} // namespace pdv
