/*
 * Brings notes without a final answer to an end, one at a time. A pass checks the authority's
 * status, goes through the sales that have a key but no protocol, then through the files of the
 * pending folder. The steps of a pass report into one NfceTransmission, and the first that returns
 * false ends it. On both routes the processed note reaches the disk before the sale is updated,
 * and a pending file is removed last. A write that fails midway therefore leaves the sale or the
 * file as it was, for a later pass to take up again.
 */
#include "fiscal/NfceContingency.h"

#include "fiscal/NfceProcessedNote.h"
#include "fiscal/NfceSentNote.h"

#include "data/DataModules.h"
#include "data/dtmSistema.h"
#include "platform/nfe/NfeWebService.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QXmlStreamReader>

namespace pdv {

Q_LOGGING_CATEGORY(lcNfceContingency, "pdv.fiscal.contingency")

namespace {

// What the transmission needs to know of a stored note.
struct PendingNote {
    // The 44 characters that follow "NFe" in the Id attribute of infNFe.
    QString accessKey;
    // The versao attribute of infNFe, handed on to NfceProcessedNote.
    QString layoutVersion;
    // Goes into the path of the authorised copy through NfceIssuedNotePath.
    QDate issued;
};

// Reads forward once and stops at the issue date, so nothing after dhEmi is parsed. infNFe
// encloses dhEmi in the NF-e layout, which is why its attributes have been seen by then.
std::optional<PendingNote> readPendingNote(const QByteArray& xml)
{
    PendingNote note;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("infNFe")) {
            const QString id = reader.attributes().value(QLatin1String("Id")).toString();
            // The prefix and the key make 47 characters; mid(3) leaves the 44 of the key. An Id
            // without the prefix leaves the key empty, which the length check below turns into
            // nullopt.
            if (id.startsWith(QLatin1String("NFe")))
                note.accessKey = id.mid(3);
            note.layoutVersion = reader.attributes().value(QLatin1String("versao")).toString();
        } else if (reader.name() == QLatin1String("dhEmi")) {
            // The date is taken in the offset written in the note, not in UTC:
            // 2024-03-31T23:30:00-03:00 gives 31 March, although it is already 1 April in UTC.
            note.issued = QDateTime::fromString(reader.readElementText(), Qt::ISODate).date();
            break;
        }
    }
    // Malformed XML ends up here too: a parse error makes atEnd() true, and whatever had not been
    // read by then is still empty or invalid. Only the length of the key is tested, not its
    // characters.
    if (note.accessKey.size() != 44 || note.layoutVersion.isEmpty() || !note.issued.isValid())
        return std::nullopt;
    return note;
}

// Creates the folder if needed and replaces the file as a whole. `error` must not be null; it is
// written only on failure.
bool writeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    // QSaveFile writes to a temporary file and puts it in place at commit(). If an earlier step
    // fails, the destructor discards the temporary file and a note already stored at `path` keeps
    // its content.
    QSaveFile file(path);
    if (QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly)
        && file.write(bytes) == bytes.size() && file.commit())
        return true;
    *error = file.errorString();
    return false;
}

} // namespace

// Both arguments are held by reference and must outlive this object. A change to the settings,
// such as another program folder, takes effect at the next call.
NfceContingency::NfceContingency(DataModules& modules, NfceIssueSettings& settings)
    : m_modules(modules)
    , m_settings(settings)
{
}

QString NfceContingency::pendingFolder(const QString& programFolder)
{
    return programFolder + QStringLiteral("NFe/Contigencias");
}

QString NfceContingency::pendingNotePath(const QString& programFolder, const QString& accessKey)
{
    return pendingFolder(programFolder) + QLatin1Char('/') + accessKey + QStringLiteral("-nfe.xml");
}

bool NfceContingency::ExisteContingencia() const
{
    // A missing folder means nothing is pending. Hidden and system entries have to be asked for,
    // as QDir leaves them out otherwise. The pass lists files only, so a sub-folder keeps this
    // true even after every note has gone.
    const QDir folder(pendingFolder(m_settings.programFolder));
    return folder.exists()
        && !folder.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

NfceTransmission NfceContingency::TransmitirContingencia()
{
    NfceTransmission outcome;
    // Without an accepted status no note is read or sent. The user gets the same message whatever
    // the cause; the actual reason goes to `detail`.
    const NfeWebServiceResult status = NfceIssue(m_modules, m_settings).checkStatus();
    if (!status.accepted) {
        outcome.connected = false;
        outcome.message = QStringLiteral("Sem conexão com a internet");
        outcome.detail = QStringLiteral("status service: ") + status.detail;
        return outcome;
    }
    // These come before the offline notes, and one that cannot be settled returns before the
    // pending folder is even listed.
    for (const NfceAwaitingNote& note : awaitingNotes()) {
        if (!settle(note, outcome)) {
            qCWarning(lcNfceContingency).noquote() << "notes awaiting an answer: pass stopped:" << outcome.detail;
            return outcome;
        }
    }
    // The list is taken once, so a file added during the pass waits for the next one. No name
    // filter is applied: a file that is not a note makes transmit() fail and stops the pass there.
    const QFileInfoList files = QDir(pendingFolder(m_settings.programFolder))
                                    .entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& file : files) {
        if (!transmit(file.filePath(), outcome))
            break;
    }
    // ok() looks at the message alone, so a pass that ended with warnings is not logged as
    // stopped. The count includes the awaiting notes settled in the first loop.
    if (!outcome.ok())
        qCWarning(lcNfceContingency).noquote() << "pending notes: pass stopped after" << outcome.sent << "sent:"
                                               << outcome.detail;
    return outcome;
}

QList<NfceAwaitingNote> NfceContingency::awaitingNotes() const
{
    QList<NfceAwaitingNote> notes;
    // A sale leaves this selection in either of two ways, both in apply(): the authorisation
    // writes the protocol, or the rejection clears the key. Without one of them it is selected
    // again at every pass.
    const std::optional<ResultRows> rows = m_modules.sistema->connection().select(
        QStringLiteral("SELECT ID_VENDA, CD_NFCE, CD_NFE_CHAVE FROM STR_VENDAS WHERE TP_VENDA = 'C' "
                       "AND TP_SITUACAO = 'A' AND CD_NFE_CHAVE IS NOT NULL AND CD_NFE_CHAVE <> '' "
                       "AND CD_NFE_PROTOCOLO IS NULL ORDER BY ID_VENDA"));
    // A failed query gives the same empty list as no sale waiting, and the pass then goes on to
    // the pending files.
    if (!rows)
        return notes;
    for (int row = 0; row < rows->rows.size(); ++row)
        notes.append({rows->value(row, QStringLiteral("ID_VENDA")),
                      rows->value(row, QStringLiteral("CD_NFCE")).toString().trimmed(),
                      rows->value(row, QStringLiteral("CD_NFE_CHAVE")).toString().trimmed()});
    return notes;
}

QByteArray NfceContingency::readAwaiting(const NfceAwaitingNote& note, NfceTransmission& outcome) const
{
    const QString& folder = m_settings.programFolder;
    QString error;
    const QByteArray xml = NfceSentNote::readNote(folder, note.accessKey, &error);
    const std::optional<PendingNote> signedNote = xml.isEmpty() ? std::nullopt : readPendingNote(xml);
    // The key inside the file must be the sale's own. Otherwise another note would be delivered
    // and its protocol written to this sale.
    if (!signedNote || signedNote->accessKey != note.accessKey) {
        outcome.message = QStringLiteral("A NFC-e nº %1 aguarda resposta, mas o arquivo \"%2\" não pôde ser lido.")
                              .arg(note.number, QDir::toNativeSeparators(NfceSentNote::notePath(folder, note.accessKey)));
        outcome.detail = QStringLiteral("signed note awaiting an answer not readable: ") + error;
        return {};
    }
    return xml;
}

bool NfceContingency::settle(const NfceAwaitingNote& note, NfceTransmission& outcome)
{
    // readAwaiting() has already put the message into `outcome`, so returning false is enough
    // here.
    const QByteArray xml = readAwaiting(note, outcome);
    if (xml.isEmpty())
        return false;
    return apply(note, xml,
                 NfceIssue::deliver(m_settings.webService, m_settings.programFolder, xml, note.accessKey, true),
                 outcome);
}

bool NfceContingency::apply(const NfceAwaitingNote& note, const QByteArray& xml, const NfceDelivery& delivery,
                            NfceTransmission& outcome)
{
    const QString& folder = m_settings.programFolder;
    QString error;
    // Parsed again because apply() is given only the raw bytes and needs the issue date for the
    // path and the layout version for the processed note.
    const std::optional<PendingNote> signedNote = readPendingNote(xml);
    if (!signedNote) {
        outcome.message = QStringLiteral("A NFC-e nº %1 aguarda resposta, mas não é uma NFC-e assinada.").arg(note.number);
        outcome.detail = QStringLiteral("signed note awaiting an answer unreadable: ") + note.accessKey;
        return false;
    }
    const NfeWebServiceResult& answer = delivery.answer;
    Connection& connection = m_modules.sistema->connection();
    // The update matches both sale and key, so a sale that has received another key meanwhile
    // keeps it. With its key cleared, the sale is no longer selected by awaitingNotes() and does
    // not stop the next pass.
    if (delivery.outcome == NfceDelivery::Outcome::Rejected) {
        // Refused, this key is never authorised: the sale is issued anew.
        connection.execute(QStringLiteral("UPDATE STR_VENDAS SET CD_NFE_CHAVE = NULL WHERE ID_VENDA = ? "
                                          "AND CD_NFE_CHAVE = ?"),
                           {note.saleId, note.accessKey});
        outcome.answerXml = answer.answerXml;
        outcome.message = QStringLiteral("A NFC-e nº %1 não foi autorizada: %2").arg(note.number, answer.message);
        outcome.detail = QStringLiteral("note %1 awaiting an answer was rejected: %2").arg(note.accessKey, answer.detail);
        return false;
    }
    // The sale keeps its key and stays without a protocol, which is what makes the next pass ask
    // about it again.
    if (delivery.outcome == NfceDelivery::Outcome::Unknown) {
        outcome.answerXml = answer.answerXml;
        outcome.message = QStringLiteral("A NFC-e nº %1 continua aguardando resposta da SEFAZ: %2")
                              .arg(note.number, answer.message);
        outcome.detail = QStringLiteral("note %1 still without an outcome: %2").arg(note.accessKey, answer.detail);
        return false;
    }

    // From here on the delivery is taken as authorised.
    const QString protocol = answer.nProt;
    // The answer's own receipt number wins; when it is blank, the one NfceSentNote has for this
    // key is used. If both are empty, the update below binds NULL instead of an empty text.
    const QString receipt =
        answer.nRec.trimmed().isEmpty() ? NfceSentNote::receipt(folder, note.accessKey) : answer.nRec.trimmed();
    const QString issuedPath = NfceIssuedNotePath(folder, signedNote->issued, note.accessKey);
    // Written before the sale changes. If the update then fails, the sale is still awaiting, and
    // the next pass writes the same path again, since the path depends only on the folder, the
    // issue date and the key.
    if (!writeFile(issuedPath, NfceProcessedNote(xml, answer.protocolXml, signedNote->layoutVersion), &error)) {
        outcome.message = QStringLiteral("A NFC-e nº %1 foi autorizada (protocolo %2), mas o arquivo \"%3\" não pôde "
                                         "ser gravado: %4")
                              .arg(note.number, protocol, QDir::toNativeSeparators(issuedPath), error);
        outcome.detail = QStringLiteral("authorised note awaiting an answer not kept at ") + issuedPath;
        return false;
    }
    // The key and situation conditions leave alone a sale that was changed by something else while
    // the authority was being asked.
    if (!connection.execute(QStringLiteral("UPDATE STR_VENDAS SET TP_SITUACAO = 'E', CD_NFE_PROTOCOLO = ?, "
                                           "CD_NFE_RECIBO = ? WHERE ID_VENDA = ? AND CD_NFE_CHAVE = ? "
                                           "AND TP_SITUACAO = 'A'"),
                            {protocol, receipt.isEmpty() ? QVariant() : QVariant(receipt), note.saleId,
                             note.accessKey})) {
        outcome.message = QStringLiteral("A NFC-e nº %1 foi autorizada (chave %2, protocolo %3), mas a venda não pôde "
                                         "ser gravada como emitida.")
                              .arg(note.number, note.accessKey, protocol);
        outcome.detail = QStringLiteral("sale of an authorised note awaiting an answer not written");
        return false;
    }
    qCInfo(lcNfceContingency) << "note" << note.accessKey << "awaiting an answer is authorised, protocol" << protocol;
    ++outcome.sent;
    return true;
}

// Takes one pending file through reading, delivery, storage, the sale's update and removal. Every
// false return comes before the removal, so the file is still there for the next pass.
bool NfceContingency::transmit(const QString& path, NfceTransmission& outcome)
{
    const QString shownPath = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        outcome.message = QStringLiteral("A NFC-e \"%1\" não pôde ser lida: %2").arg(shownPath, file.errorString());
        outcome.detail = QStringLiteral("pending note not readable: ") + path;
        return false;
    }
    const QByteArray xml = file.readAll();
    // Closed here because the file is removed by path at the end, which Windows refuses while it
    // is open.
    file.close();
    // The key used from here on comes from the content; the file name plays no part.
    const std::optional<PendingNote> note = readPendingNote(xml);
    if (!note) {
        outcome.message = QStringLiteral("O arquivo \"%1\" não é uma NFC-e assinada.").arg(shownPath);
        outcome.detail = QStringLiteral("pending file without key, version or emission date: ") + path;
        return false;
    }

    // Sent as a new note, its answers kept by key; a note whose answer went
    // missing at an earlier pass comes back as a duplicate of its own key,
    // and then its protocol is taken.
    const NfceDelivery delivery =
        NfceIssue::deliver(m_settings.webService, m_settings.programFolder, xml, note->accessKey, false);
    const NfeWebServiceResult& sent = delivery.answer;
    // A rejection stops the pass just as a missing answer does. Unlike apply(), this leaves the
    // sale's key in place, and the file is sent again at the next pass.
    if (delivery.outcome != NfceDelivery::Outcome::Authorised) {
        outcome.answerXml = sent.answerXml;
        outcome.message = delivery.outcome == NfceDelivery::Outcome::Unknown
            ? QStringLiteral("A NFC-e %1 foi enviada, mas a resposta da SEFAZ não chegou; ela continua aguardando "
                             "transmissão: %2")
                  .arg(note->accessKey, sent.message)
            : QStringLiteral("A NFC-e %1 não foi autorizada: %2").arg(note->accessKey, sent.message);
        outcome.detail = QStringLiteral("authorisation of pending %1 (receipt %2): %3")
                             .arg(note->accessKey, sent.nRec.trimmed(), sent.detail);
        return false;
    }
    const QString protocol = sent.nProt;
    const QString receipt = sent.nRec.trimmed();

    // Kept before anything else: the authorised note must exist somewhere
    // before its pending copy goes.
    const QString issuedPath = NfceIssuedNotePath(m_settings.programFolder, note->issued, note->accessKey);
    QString error;
    if (!writeFile(issuedPath, NfceProcessedNote(xml, sent.protocolXml, note->layoutVersion), &error)) {
        outcome.message = QStringLiteral("A NFC-e %1 foi autorizada (protocolo %2), mas o arquivo \"%3\" não pôde "
                                         "ser gravado: %4")
                              .arg(note->accessKey, protocol, QDir::toNativeSeparators(issuedPath), error);
        outcome.detail = QStringLiteral("authorised pending note not kept at ") + issuedPath;
        return false;
    }

    // The sale is found by key alone, and its TP_SITUACAO is not touched, unlike in apply(). The
    // row count tells a successful update that matched no sale from one that did.
    int rows = 0;
    if (!m_modules.sistema->connection().execute(
            QStringLiteral("UPDATE STR_VENDAS SET CD_NFE_PROTOCOLO = ?, CD_NFE_RECIBO = ?, CD_NFE_CHAVE = ? "
                           "WHERE CD_NFE_CHAVE = ?"),
            {protocol, receipt, note->accessKey, note->accessKey}, &rows)) {
        outcome.message = QStringLiteral("A NFC-e %1 foi autorizada (protocolo %2, recibo %3), mas a venda não pôde "
                                         "ser atualizada.")
                              .arg(note->accessKey, protocol, receipt);
        outcome.detail = QStringLiteral("sale of authorised pending note not updated");
        return false;
    }
    // Not a reason to stop: the note is authorised and its copy is stored, so sending it again
    // would gain nothing. The user is warned and the pending file still goes.
    if (rows == 0) {
        qCWarning(lcNfceContingency) << "no sale carries the key of authorised pending note" << note->accessKey;
        outcome.warnings << QStringLiteral("A NFC-e %1 foi autorizada (protocolo %2), mas nenhuma venda com essa "
                                           "chave foi encontrada.")
                                .arg(note->accessKey, protocol);
    }
    // Also only a warning, as copy and sale are already written. A file left behind is picked up
    // by the next pass like any other.
    if (!QFile::remove(path)) {
        qCWarning(lcNfceContingency) << "authorised pending note not removed:" << path;
        outcome.warnings << QStringLiteral("A NFC-e %1 foi autorizada, mas o arquivo \"%2\" não pôde ser apagado.")
                                .arg(note->accessKey, shownPath);
    }
    qCInfo(lcNfceContingency) << "pending note" << note->accessKey << "authorised, protocol" << protocol;
    // Counts notes that ended with a warning as well.
    ++outcome.sent;
    return true;
}

} // namespace pdv
