/*
 * Mails the note of the sale that tblVendas currently stands on, working from the XML kept on disk
 * and not from the sale's figures. The send runs in one line: check the address, find and load the
 * XML, build the receipt from it, write the PDF, compose the message, hand it to SMTP. The first
 * step that fails ends it with one text for the user and one for the log. The sending step does
 * not ask whether the sale has a note or whether the accounts are filled in, so a caller wanting
 * those answers asks for them beforehand, with the sale's row unmoved in between.
 */
#include "fiscal/NfceNoteMail.h"

#include "fiscal/KeptNoteFinder.h"

#include "fiscal/NfceProcessedNote.h"
#include "fiscal/NfceStoredNote.h"

#include "data/DataModules.h"
#include "data/dtmStore.h"
#include "data/dtmSistema.h"
#include "platform/mail/SmtpSender.h"
#include "platform/nfe/DanfceLayout.h"
#include "platform/nfe/DanfcePdf.h"
#include "reports/PointOfSaleMailAccount.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

namespace pdv {

Q_LOGGING_CATEGORY(lcNfceMail, "pdv.fiscal.mail")

namespace {

// Null, blank and spaces-only values all come out empty, so callers need only isEmpty().
QString trimmedText(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString().trimmed();
}

// `sent` keeps its default of false; only the end of send() sets it.
NfceNoteMailResult notSent(const QString& message, const QString& detail)
{
    NfceNoteMailResult result;
    result.message = message;
    result.detail = detail;
    return result;
}

} // namespace

NfceNoteMail::NfceNoteMail(DataModules& modules, const NfceIssueSettings& settings)
    : m_modules(modules)
    , m_settings(settings)
{
}

// The column name is pasted into the SQL because a placeholder can stand only for a value. Pass
// fixed names from the code, never input; the user id is bound as a parameter.
QVariant NfceNoteMail::userValue(const char* column)
{
    const std::optional<QVariant> value = m_modules.sistema->connection().selectValue(
        QStringLiteral("SELECT %1 FROM SIS_USUARIOS WHERE ID_USUARIO = ?").arg(QLatin1String(column)),
        {m_modules.sistema->CurrentUserId});
    // A lookup that yields nothing becomes a null value, which trimmedText() turns into an empty
    // text, the same as an unfilled column.
    return value.value_or(QVariant());
}

QString NfceNoteMail::customerAddress()
{
    const QVariant customerId = m_modules.store->tblVendas.value(QStringLiteral("ID_CLIENTE"));
    // A sale without a customer gives an empty address without a query, and accountRefusal() then
    // reports it as a customer without e-mail.
    if (customerId.isNull())
        return {};
    const std::optional<QVariant> value = m_modules.sistema->connection().selectValue(
        QStringLiteral("SELECT TX_EMAIL FROM CTR_CLIENTES WHERE ID_CLIENTE = ?"), {customerId});
    return trimmedText(value.value_or(QVariant()));
}

QString NfceNoteMail::accountRefusal()
{
    // The user is checked before the customer, so when both addresses are missing only the user's
    // message appears.
    if (trimmedText(userValue("TX_EMAIL_CONTA")).isEmpty())
        return QStringLiteral("Não existem uma conta de e-mail configurada para este USUÁRIO.");
    if (customerAddress().isEmpty())
        return QStringLiteral("Não existem uma conta de e-mail configurada para este CLIENTE.");
    return {};
}

bool NfceNoteMail::hasNote() const
{
    return !trimmedText(m_modules.store->tblVendas.value(QStringLiteral("CD_NFE_CHAVE"))).isEmpty();
}

NfceNoteMailResult NfceNoteMail::send(const QString& address)
{
    if (!MailAddress::isValid(address))
        return notSent(QStringLiteral("O endereço de e-mail \"%1\" não é válido.").arg(address),
                       QStringLiteral("invalid recipient address"));
    const Dataset& sale = m_modules.store->tblVendas;
    const QString key = trimmedText(sale.value(QStringLiteral("CD_NFE_CHAVE")));
    // Wherever the note was filed since: the month folder or the sorting
    // folders of the verification and the fiscal summary.
    QString xmlPath = KeptNoteFinder(m_settings.programFolder).find(key, sale.value(QStringLiteral("DT_VENDA")).toDate());
    // When the search finds nothing, the path of a freshly issued note is tried, so that a failed
    // load still has a definite path to put in the log detail.
    if (xmlPath.isEmpty())
        xmlPath = NfceIssuedNotePath(m_settings.programFolder, sale.value(QStringLiteral("DT_VENDA")).toDate(), key);
    QString error;
    const std::optional<NfceStoredNote> note = NfceStoredNote::load(xmlPath, &error);
    if (!note)
        return notSent(QStringLiteral("A NFe da venda não foi encontrada: ") + error,
                       QStringLiteral("kept note not readable at %1").arg(xmlPath));
    const std::optional<DanfceModel> receipt = note->receipt(&error);
    if (!receipt)
        return notSent(QStringLiteral("O DANFCe da NFe não pôde ser gerado: ") + error,
                       QStringLiteral("receipt of %1 not built").arg(key));
    // "Pdf" is appended without a separator, so programFolder must already end in one: "C:/pdv/"
    // gives "C:/pdv/Pdf".
    const QString pdfPath = DanfcePdf::filePath(m_settings.programFolder + QStringLiteral("Pdf"), key);
    // The file has to be written before the message is composed, because attachFile() below takes
    // it by its path.
    if (!DanfcePdf::write(pdfPath, DanfceLayout::blocks(*receipt, m_settings.receipt), m_settings.receipt, &error))
        return notSent(error, QStringLiteral("receipt PDF not written at %1").arg(pdfPath));

    MailMessage message;
    message.to.push_back({address, {}});
    // The copy is optional: a blank TX_EMAIL_COPIA adds no recipient.
    if (const QString copy = trimmedText(userValue("TX_EMAIL_COPIA")); !copy.isEmpty())
        message.cc.push_back({copy, {}});
    message.subject = QStringLiteral("NFe ") + trimmedText(sale.value(QStringLiteral("CD_VENDA")));
    Dataset& company = m_modules.sistema->tblEmpresa;
    // The company table is opened on demand and stays open afterwards. With no company row the
    // closing line simply carries no name.
    if (!company.isActive())
        company.open();
    message.body = QStringLiteral("Segue em anexo a NFe emitida.\r\rAtenciosamente, \r\r")
        + trimmedText(company.isEmpty() ? QVariant() : company.value(QStringLiteral("TX_NOME")));
    // Both attachments are required; if either cannot be attached, nothing is sent.
    if (!message.attachFile(pdfPath) || !message.attachFile(xmlPath))
        return notSent(QStringLiteral("Os anexos da NFe não puderam ser lidos."),
                       QStringLiteral("attachments of %1 not readable").arg(key));

    const MailStatus status = SmtpSender(PointOfSaleMailAccount(m_modules.store->tblPontosVenda)).send(message);
    if (!status.ok())
        return notSent(QStringLiteral("Não foi possível enviar a NFe por e-mail (erro %1).").arg(status.number()),
                       status.detail());
    qCInfo(lcNfceMail) << "NFC-e" << key << "mailed";
    NfceNoteMailResult result;
    result.sent = true;
    return result;
}

} // namespace pdv
