#include "fiscal/NfceIssue.h"

#include "fiscal/NfceNoteBuilder.h"
#include "fiscal/NfceProcessedNote.h"
#include "fiscal/NfceSaleMapping.h"

#include "data/DataModules.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"
#include "platform/nfe/CertificateStore.h"
#include "platform/nfe/DanfceEscPos.h"
#include "platform/nfe/DanfceLayout.h"
#include "platform/print/DevicePrinter.h"
#include "platform/text/Clock.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

namespace pdv {

Q_LOGGING_CATEGORY(lcNfceIssue, "pdv.fiscal.nfce")

NfceIssue::NfceIssue(DataModules& modules, NfceIssueSettings& settings)
    : m_modules(modules)
    , m_settings(settings)
{
}

bool NfceIssue::loadCertificate(NfceIssueResult& result)
{
    if (m_settings.webService.https.clientCertificate)
        return true;
    const CertificateLoad load = CertificateStore(m_settings.note.certificateFolder)
                                     .find(m_settings.note.certificateSerial, m_settings.note.certificatePassword);
    if (!load.ok()) {
        result.message = load.error.message;
        result.detail = load.error.detail;
        return false;
    }
    m_settings.webService.https.clientCertificate = load.certificate;
    return true;
}

NfeWebServiceResult NfceIssue::checkStatus()
{
    NfceIssueResult certificate;
    if (!loadCertificate(certificate)) {
        NfeWebServiceResult result;
        result.failure = NfeWebServiceFailure::TlsFailure;
        result.message = certificate.message;
        result.detail = certificate.detail;
        return result;
    }
    return NfeWebService(m_settings.webService).status();
}

NfceIssueResult NfceIssue::issue(bool scanMenu)
{
    NfceIssueResult result;
    if (!loadCertificate(result))
        return result;
    const NfeWebService service(m_settings.webService);

    // The offline issue is not available: an authority that cannot be
    // reached fails the issue, so that nothing is called issued that was not.
    const NfeWebServiceResult status = service.status();
    if (!status.accepted) {
        result.answerXml = status.answerXml;
        result.message = QStringLiteral("O serviço da NFC-e da SEFAZ não está disponível: ") + status.message;
        result.detail = QStringLiteral("status service: ") + status.detail;
        return result;
    }

    const NfceNote note = NfceNoteBuilder(m_settings.note)
                              .build(m_modules, scanMenu ? NfceEmissionMode::Scan : NfceEmissionMode::Normal, scanMenu);
    if (!note.ok()) {
        result.message = note.message;
        result.detail = note.detail;
        return result;
    }

    const NfeWebServiceResult sent = service.authorise(note.xml, QStringLiteral("0"));
    result.answerXml = sent.answerXml;
    result.receipt = sent.nRec.trimmed();
    if (!sent.accepted) {
        result.message = sent.message;
        result.detail = QStringLiteral("authorisation of %1 (receipt %2): %3")
                            .arg(note.accessKey, result.receipt, sent.detail);
        return result;
    }
    result.authorised = true;
    result.protocol = sent.nProt;
    result.accessKey = sent.chNFe.isEmpty() ? note.accessKey : sent.chNFe;

    keepNote(note.xml, sent.protocolXml, result);
    if (!markSaleIssued(result))
        return result;
    DanfceStatus danfceStatus;
    danfceStatus.protocol = sent.nProt;
    danfceStatus.authorisedAt = QDateTime::fromString(sent.dhRecbto, Qt::ISODate);
    if (const std::optional<DanfceModel> model = DanfceModel::build(note.document, danfceStatus, &result.message)) {
        result.message.clear();
        printReceipt(*model, result);
    } else {
        result.warnings << QStringLiteral("O DANFCe não pôde ser impresso: ") + result.message;
        result.message.clear();
    }
    return result;
}

void NfceIssue::keepNote(const QByteArray& noteXml, const QByteArray& protocolXml, NfceIssueResult& result)
{
    const QString path = NfceIssuedNotePath(m_settings.programFolder, Clock::instance().today(), result.accessKey);
    const QByteArray processed = NfceProcessedNote(noteXml, protocolXml, nfeLayoutVersion(m_settings.note.layout));
    QSaveFile file(path);
    if (QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly)
        && file.write(processed) == processed.size() && file.commit()) {
        result.notePath = path;
        return;
    }
    qCWarning(lcNfceIssue) << "authorised note" << result.accessKey << "not kept at" << path << file.errorString();
    result.warnings << QStringLiteral("A NFC-e foi autorizada, mas o arquivo \"%1\" não pôde ser gravado: %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString());
}

bool NfceIssue::markSaleIssued(NfceIssueResult& result)
{
    dtmStore& store = *m_modules.store;
    Dataset& sale = store.tblVendas;
    const bool written = sale.edit()
        && sale.field(QStringLiteral("TP_SITUACAO")).setString(QStringLiteral("E"))
        && sale.field(QStringLiteral("CD_NFE_PROTOCOLO")).setString(result.protocol)
        && sale.field(QStringLiteral("CD_NFE_RECIBO")).setString(result.receipt)
        && sale.field(QStringLiteral("CD_NFE_CHAVE")).setString(result.accessKey) && sale.post();
    if (!written) {
        if (sale.state() != Dataset::State::Browse)
            sale.cancel();
        // The authority holds the note: a new try would be refused as a
        // duplicate, so the cashier must know the values to write by hand.
        result.authorised = false;
        result.message = QStringLiteral("A NFC-e foi autorizada (chave %1, protocolo %2), mas a venda não pôde ser "
                                        "gravada como emitida.")
                             .arg(result.accessKey, result.protocol);
        result.detail = QStringLiteral("sale not written after authorisation");
        return false;
    }
    if (const FileStatus logged = store.LogSaleAction(QStringLiteral("Emitiu Nota")); !logged)
        result.warnings << logged.message();
    return true;
}

void NfceIssue::printReceipt(const DanfceModel& model, NfceIssueResult& result)
{
    const QByteArray bytes = DanfceEscPos::render(DanfceLayout::blocks(model, m_settings.receipt), m_settings.receipt);
    if (const FileStatus printed = DevicePrinter(m_settings.printerName).Write(bytes); !printed)
        result.warnings << printed.message();
}

std::optional<DanfceModel> NfceIssue::draft(bool scanMenu, QString* error)
{
    NfceMappingOptions options;
    options.mode = scanMenu ? NfceEmissionMode::Scan : NfceEmissionMode::Normal;
    options.scanMenu = scanMenu;
    options.environment = m_settings.note.environment;
    options.layout = m_settings.note.layout;
    options.approximateTaxPercent = m_settings.note.approximateTaxPercent;
    options.programVersion = m_settings.note.programVersion;
    const NfceMapping mapping = NfceSaleMapping(m_modules).map(options);
    if (!mapping.ok()) {
        *error = mapping.error;
        return std::nullopt;
    }
    DanfceStatus status;
    status.draft = true;
    return DanfceModel::build(*mapping.document, status, error);
}

} // namespace pdv
