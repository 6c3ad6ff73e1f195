/*
 * Plays the tax authority's side of the services in memory: it parses a request message, decides
 * an outcome, updates its registers and builds the answer XML. Authorised notes, voided number
 * ranges and received lots are shared state, so a note authorised through a lot is later found by
 * the queries, blocks the voiding of its number and can be cancelled by an event. Each public
 * operation takes m_mutex for its whole run, and the private helpers take no lock and rely on
 * their caller's. A forced outcome replaces the decision, but a forced success code still
 * registers its effect. Protocols are drawn only for successes, and only answers with a protocol
 * get an Id and can be signed.
 */
#include "sefaz/SefazAuthority.h"

#include "sefaz/SefazBusinessRules.h"

#include "platform/nfe/NfeWebServiceXml.h"
#include "platform/nfe/SoapEnvelope.h"
#include "platform/nfe/XmlSignature.h"

#include <QDateTime>

#include <utility>

namespace pdv::test {

namespace {

using Element = NfeWebServiceXml::Element;

const QByteArray kNamespace = "http://www.portalfiscal.inf.br/nfe";
const QString kApplication = QStringLiteral("SEFAZ-LOCAL-TESTE");

// Codes and texts as the authorities send them (without accents, as most
// do; the voiding window looks for the unaccented "Um numero da faixa").
const SefazOutcome kInOperation{107, QStringLiteral("Servico em Operacao")};
const SefazOutcome kLotReceived{103, QStringLiteral("Lote recebido com sucesso")};
const SefazOutcome kLotProcessed{104, QStringLiteral("Lote processado")};
const SefazOutcome kLotInProcess{105, QStringLiteral("Lote em processamento")};
const SefazOutcome kLotNotFound{106, QStringLiteral("Lote nao localizado")};
const SefazOutcome kAuthorised{100, QStringLiteral("Autorizado o uso da NF-e")};
const SefazOutcome kCancelled{101, QStringLiteral("Cancelamento de NF-e homologado")};
const SefazOutcome kVoided{102, QStringLiteral("Inutilizacao de numero homologado")};
const SefazOutcome kEventLotProcessed{128, QStringLiteral("Lote de Evento Processado")};
const SefazOutcome kEventRegistered{135,
                                    QStringLiteral("Evento registrado e vinculado a NF-e")};
// judgeNote() appends the protocol of the note already registered to this text.
const SefazOutcome kDuplicateNote{204, QStringLiteral("Rejeicao: Duplicidade de NF-e")};
const SefazOutcome kNumberVoided{
    206, QStringLiteral("Rejeicao: NF-e ja esta inutilizada na Base de dados da SEFAZ")};
const SefazOutcome kUnknownNote{217,
                                QStringLiteral("Rejeicao: NF-e nao consta na base de dados da SEFAZ")};
const SefazOutcome kWrongProtocol{
    222, QStringLiteral("Rejeicao: Protocolo de Autorizacao de Uso difere do cadastrado")};
const SefazOutcome kNumberUsed{241,
                               QStringLiteral("Rejeicao: Um numero da faixa ja foi utilizado")};
const SefazOutcome kRangeVoided{
    256, QStringLiteral("Rejeicao: Uma NF-e da faixa ja esta inutilizada na Base de dados da SEFAZ")};
const SefazOutcome kBadSignature{297, QStringLiteral("Rejeicao: Assinatura difere do calculado")};
// The lot rules of the authorisation: synchronous with several notes,
// synchronous where not offered, and (layout 4.00) one NFC-e sent the
// asynchronous way.
const SefazOutcome kSynchronousSeveralNotes{
    764, QStringLiteral("Rejeicao: Solicitada resposta sincrona para Lote com mais de uma NF-e (indSinc=1)")};
const SefazOutcome kSynchronousNotOffered{
    776, QStringLiteral("Rejeicao: Solicitada resposta sincrona para UF que nao disponibiliza este "
                        "atendimento (indSinc=1)")};
const SefazOutcome kAsynchronousSingleNfce{
    452, QStringLiteral("Rejeicao: Solicitada resposta assincrona para Lote com somente 1 (uma) NFC-e")};
const SefazOutcome kDeadlinePassed{
    501, QStringLiteral("Rejeicao: Prazo de cancelamento superior ao previsto na Legislacao")};
const SefazOutcome kDuplicateEvent{573, QStringLiteral("Rejeicao: Duplicidade de Evento")};
const SefazOutcome kSchemaFailure{215, QStringLiteral("Rejeicao: Falha no schema XML")};
const SefazOutcome kLotSchemaFailure{225,
                                     QStringLiteral("Rejeicao: Falha no Schema XML do lote de NFe")};

QByteArray escaped(const QString& text)
{
    // Replaces the characters <, >, & and the double quote, so the result fits both as element
    // text and inside the double-quoted attribute that open() writes.
    return text.toHtmlEscaped().toUtf8();
}

QByteArray field(const char* name, const QString& value)
{
    // Only the value is escaped; the name goes in as it is, so it must be a valid element name.
    return QByteArray("<") + name + '>' + escaped(value) + "</" + name + '>';
}

QByteArray outcomeFields(const SefazOutcome& outcome)
{
    return field("cStat", QString::number(outcome.cStat)) + field("xMotivo", outcome.xMotivo);
}

// Writes the start tag only, and the caller appends the matching end tag. The attributes are
// inserted raw, so they must begin with a space and be escaped already.
QByteArray open(const char* name, const QString& version, const QByteArray& attributes = {})
{
    return QByteArray("<") + name + " xmlns=\"" + kNamespace + "\" versao=\"" + escaped(version)
        + '"' + attributes + '>';
}

QString version(NfeLayout layout)
{
    return nfeLayoutVersion(layout);
}

// The signed element alone, as the signer signed it: canonicalisation must
// not see the envelope's or the lot's namespaces.
bool signatureHolds(const Element& signedElement)
{
    return XmlSignature::verify(QString::fromUtf8(signedElement.toXml())).ok;
}

QString accessKeyOf(const Element& note)
{
    const QString id = note.child(QStringLiteral("infNFe")).attribute(QStringLiteral("Id"));
    // The Id attribute is the access key behind the prefix "NFe", so "NFe35..." gives "35...". An
    // Id without the prefix is taken whole.
    return id.startsWith(QLatin1String("NFe")) ? id.mid(3) : id;
}

} // namespace

// Without a signer, the answers go out unsigned.
SefazAuthority::SefazAuthority(std::optional<Certificate> answerSigner)
    : m_signer(std::move(answerSigner))
    , m_rules(std::make_unique<SefazBusinessRules>())
{
}

// Defined here because destroying the unique_ptr needs the complete SefazBusinessRules type, which
// this file includes.
SefazAuthority::~SefazAuthority() = default;

void SefazAuthority::setCancellationDeadline(std::chrono::seconds deadline)
{
    // The deadline is compared when a cancellation arrives, so a change also applies to notes
    // authorised earlier.
    std::lock_guard lock(m_mutex);
    m_cancellationDeadline = deadline;
}

void SefazAuthority::setQueriesInProcess(int count)
{
    // The count is copied into each lot on arrival, so a change does not affect lots already
    // received. Any value other than 0 also stops synchronous lots from being answered at once.
    std::lock_guard lock(m_mutex);
    m_queriesInProcess = count;
}

void SefazAuthority::setSynchronousService(Synchronous mode)
{
    std::lock_guard lock(m_mutex);
    m_synchronous = mode;
}

void SefazAuthority::setStateCode(const QString& code)
{
    // The code goes into the answers and in front of new protocol and receipt numbers; numbers
    // already issued keep the old one.
    std::lock_guard lock(m_mutex);
    m_stateCode = code;
}

QString SefazAuthority::noteSituation(const QString& accessKey) const
{
    std::lock_guard lock(m_mutex);
    const auto note = m_notes.constFind(accessKey);
    if (note == m_notes.cend())
        return {};
    // Returns the same status codes the situation query gives, 101 for cancelled and 100 for
    // authorised; a key never authorised gives an empty string.
    return note->cancelled ? QStringLiteral("101") : QStringLiteral("100");
}

int SefazAuthority::authorisedNotesNumbered(int number) const
{
    std::lock_guard lock(m_mutex);
    int count = 0;
    // Compares the number alone, whatever the issuer, model or series. Cancelled notes stay in the
    // register and are counted too.
    for (const Note& note : m_notes)
        count += note.number == number ? 1 : 0;
    return count;
}

QString SefazAuthority::nextProtocol()
{
    // State code, the digit 1, then the counter padded to 12 digits: counter 7 gives the state
    // code followed by 1000000000007. The caller must hold m_mutex.
    return m_stateCode + QStringLiteral("1") + QString::number(++m_counter).rightJustified(12, '0');
}

QString SefazAuthority::nextReceipt()
{
    // Shares the counter with nextProtocol() and differs in the digit 2. A lot with receipt 1
    // whose only note is authorised therefore gets protocol 2.
    return m_stateCode + QStringLiteral("2") + QString::number(++m_counter).rightJustified(12, '0');
}

QString SefazAuthority::now() const
{
    // Converts UTC to a fixed offset of three hours behind, whatever the machine's time zone:
    // 12:00 UTC is written as 09:00:00-03:00.
    return QDateTime::currentDateTimeUtc().toOffsetFromUtc(-3 * 3600).toString(Qt::ISODate);
}

QByteArray SefazAuthority::header(const QString& environment) const
{
    return field("tpAmb", environment) + field("verAplic", kApplication);
}

QByteArray SefazAuthority::signedAnswer(const QByteArray& xml, const QString& id) const
{
    // An empty id means there is no element to refer to, which is the case for refusals. If
    // signing fails, the unsigned XML is returned.
    if (!m_signer || id.isEmpty())
        return xml;
    const XmlSignatureResult signedXml = XmlSignature(*m_signer).sign(QString::fromUtf8(xml), id);
    return signedXml.ok ? signedXml.text.toUtf8() : xml;
}

QByteArray SefazAuthority::status(NfeLayout layout, const QByteArray& message,
                                  const std::optional<SefazOutcome>& forced)
{
    std::lock_guard lock(m_mutex);
    const NfeWebServiceXml request(message);
    // Only reads state; a forced outcome takes the place of "in operation".
    return open("retConsStatServ", version(layout))
        + header(request.root().text(QStringLiteral("tpAmb")))
        + outcomeFields(forced.value_or(kInOperation)) + field("cUF", m_stateCode)
        + field("dhRecbto", now()) + field("tMed", QStringLiteral("1")) + "</retConsStatServ>";
}

QByteArray SefazAuthority::receiveLot(NfeLayout layout, const QByteArray& message,
                                      const std::optional<SefazOutcome>& forced)
{
    std::lock_guard lock(m_mutex);
    const NfeWebServiceXml request(message);
    const QString environment = request.root().find(QStringLiteral("tpAmb")).text();
    const auto notes = request.root().children(QStringLiteral("NFe"));
    const bool synchronous = request.root().text(QStringLiteral("indSinc")) == QLatin1String("1");
    // Head and tail are built once because the outcome fields sit between them in each of the
    // answers below.
    const QByteArray answerHead = open("retEnviNFe", version(layout)) + header(environment);
    const QByteArray answerTail = field("cUF", m_stateCode) + field("dhRecbto", now());

    std::optional<SefazOutcome> lotRefusal;
    // These rules refuse the lot as a whole, before a receipt is drawn or a note judged. They also
    // come before a forced outcome, which only applies to the notes.
    if (synchronous && notes.size() > 1)
        lotRefusal = kSynchronousSeveralNotes;
    else if (synchronous && m_synchronous == Synchronous::Refused)
        lotRefusal = kSynchronousNotOffered;
    else if (!synchronous && notes.size() == 1 && layout == NfeLayout::V400
             && notes.first().text(QStringLiteral("infNFe/ide/mod")) == QLatin1String("65"))
        lotRefusal = kAsynchronousSingleNfce;
    if (lotRefusal)
        return answerHead + outcomeFields(*lotRefusal) + answerTail + "</retEnviNFe>";

    const QString receipt = nextReceipt();
    // The rules above leave one note at most in a synchronous lot, so its protocol goes straight
    // into the answer. A synchronous request that misses one of these conditions falls through and
    // gets a receipt like an asynchronous one.
    if (synchronous && m_synchronous == Synchronous::Offered && m_queriesInProcess == 0) {
        const QByteArray protocol = judgeNote(layout, notes.first().toXml(), receipt, forced);
        return answerHead + outcomeFields(kLotProcessed) + answerTail + protocol + "</retEnviNFe>";
    }
    Lot lot;
    lot.queriesLeft = m_queriesInProcess;
    // Notes are judged now, not when the result is fetched, and in order: if two notes of a lot
    // share a number, the second is checked against the first once that one is authorised.
    for (const Element& note : notes)
        lot.protocols.append(judgeNote(layout, note.toXml(), receipt, forced));
    m_lots.insert(receipt, lot);
    return answerHead + outcomeFields(kLotReceived) + answerTail + "<infRec>" + field("nRec", receipt)
        + field("tMed", QStringLiteral("1")) + "</infRec></retEnviNFe>";
}

QByteArray SefazAuthority::judgeNote(NfeLayout layout, const QByteArray& noteXml,
                                     const QString& receipt,
                                     const std::optional<SefazOutcome>& forced)
{
    // The note is parsed again on its own, apart from the lot it came in.
    const NfeWebServiceXml document(noteXml);
    const Element note = document.root();
    const Element info = note.child(QStringLiteral("infNFe"));
    Note candidate;
    candidate.key = accessKeyOf(note);
    candidate.cnpj = info.text(QStringLiteral("emit/CNPJ"));
    candidate.model = info.text(QStringLiteral("ide/mod")).toInt();
    candidate.series = info.text(QStringLiteral("ide/serie")).toInt();
    candidate.number = info.text(QStringLiteral("ide/nNF")).toInt();
    // Taken before the verdict because refusals carry the digest as well; protocolOfNote() leaves
    // the field out when it is empty.
    candidate.digest = XmlSignature::digestValue(QString::fromUtf8(noteXml)).text;
    const QString environment = info.text(QStringLiteral("ide/tpAmb"));

    SefazOutcome outcome = kAuthorised;
    // The first failing check decides: signature, then business rules, then the registers. A
    // forced outcome skips them all.
    if (forced) {
        outcome = *forced;
    } else if (!signatureHolds(note)) {
        outcome = kBadSignature;
    } else if (const std::optional<SefazOutcome> broken =
                   m_rules->firstBroken(note, QDateTime::currentDateTimeUtc())) {
        outcome = *broken;
    } else {
        for (const VoidedRange& range : std::as_const(m_voided)) {
            // Both ends of a range are included: with 10 to 12 voided, the numbers 10, 11 and 12
            // are refused and 13 is not.
            if (range.cnpj == candidate.cnpj && range.model == candidate.model
                && range.series == candidate.series && range.first <= candidate.number
                && candidate.number <= range.last)
                outcome = kNumberVoided;
        }
        for (const Note& known : std::as_const(m_notes)) {
            // Issuer, model, series and number together identify a note. Cancelled notes are still
            // in the register, so their numbers stay taken.
            if (known.cnpj != candidate.cnpj || known.model != candidate.model
                || known.series != candidate.series || known.number != candidate.number)
                continue;
            // The same key means the same note sent again, and the answer names its protocol. A
            // different key means another note claims the number, so the answer names the
            // registered key and the current receipt.
            if (known.key == candidate.key)
                outcome = {kDuplicateNote.cStat, kDuplicateNote.xMotivo
                               + QStringLiteral(" [nProt:%1]").arg(known.protocol)};
            else
                outcome = {539, QStringLiteral("Rejeicao: Duplicidade de NF-e, com diferenca na "
                                               "Chave de Acesso [chNFe: %1][nRec:%2]")
                                    .arg(known.key, receipt)};
        }
    }

    // Only the code is compared, so a forced 100 with any text goes on to register the note. A
    // refused note leaves no trace, and its number can be used by a corrected one.
    if (outcome.cStat != kAuthorised.cStat)
        return protocolOfNote(layout, environment, candidate.key, candidate.digest, {}, outcome);
    candidate.protocol = nextProtocol();
    // A steady clock measures the cancellation deadline, so changes to the system time do not
    // shift it.
    candidate.authorisedAt = std::chrono::steady_clock::now();
    // The finished XML is kept so that a later situation query returns the same protocol, with its
    // original time and signature.
    candidate.protocolXml =
        protocolOfNote(layout, environment, candidate.key, candidate.digest, candidate.protocol,
                       outcome);
    m_notes.insert(candidate.key, candidate);
    return candidate.protocolXml;
}

QByteArray SefazAuthority::protocolOfNote(NfeLayout layout, const QString& environment,
                                          const QString& key, const QString& digest,
                                          const QString& protocol, const SefazOutcome& outcome)
{
    // The Id is "ID" plus the protocol and is what the signature refers to. With no protocol there
    // is neither Id nor nProt, and signedAnswer() returns the XML unsigned.
    const QString id = protocol.isEmpty() ? QString() : QStringLiteral("ID") + protocol;
    const QByteArray idAttribute = id.isEmpty() ? QByteArray() : " Id=\"" + id.toUtf8() + '"';
    QByteArray xml = open("protNFe", version(layout)) + "<infProt" + idAttribute + '>'
        + header(environment) + field("chNFe", key) + field("dhRecbto", now());
    if (!protocol.isEmpty())
        xml += field("nProt", protocol);
    if (!digest.isEmpty())
        xml += field("digVal", digest);
    xml += outcomeFields(outcome) + "</infProt></protNFe>";
    return SoapEnvelope::bareElement(signedAnswer(xml, id));
}

QByteArray SefazAuthority::lotResult(NfeLayout layout, const QByteArray& message,
                                     const std::optional<SefazOutcome>& forced)
{
    std::lock_guard lock(m_mutex);
    const NfeWebServiceXml request(message);
    const QString receipt = request.root().text(QStringLiteral("nRec"));
    const auto lot = m_lots.find(receipt);

    SefazOutcome outcome = kLotProcessed;
    QByteArray protocols;
    if (forced)
        outcome = *forced;
    else if (lot == m_lots.end())
        outcome = kLotNotFound;
    else if (lot->queriesLeft > 0) {
        // Counts down in the stored lot: with 2 queries left, the first two answer 105 and the
        // third answers 104 with the protocols. The lot is kept, so further queries repeat that
        // result. A forced outcome does not use up a query.
        --lot->queriesLeft;
        outcome = kLotInProcess;
    } else
        protocols = lot->protocols.join();

    return open("retConsReciNFe", version(layout))
        + header(request.root().text(QStringLiteral("tpAmb"))) + field("nRec", receipt)
        + outcomeFields(outcome) + field("cUF", m_stateCode) + field("dhRecbto", now())
        + protocols + "</retConsReciNFe>";
}

QByteArray SefazAuthority::situation(NfeLayout layout, const QByteArray& message,
                                     const std::optional<SefazOutcome>& forced)
{
    std::lock_guard lock(m_mutex);
    const NfeWebServiceXml request(message);
    const QString key = request.root().text(QStringLiteral("chNFe"));
    const auto note = m_notes.constFind(key);

    SefazOutcome outcome = kUnknownNote;
    QByteArray protocol;
    if (note != m_notes.cend()) {
        // A cancelled note still returns its authorisation protocol; only the status code tells
        // that it was cancelled.
        outcome = note->cancelled ? kCancelled : kAuthorised;
        protocol = note->protocolXml;
    }
    // Replaces the code and text only, so the protocol of a known note is still sent along.
    if (forced)
        outcome = *forced;
    return open("retConsSitNFe", version(layout))
        + header(request.root().text(QStringLiteral("tpAmb"))) + outcomeFields(outcome)
        + field("cUF", m_stateCode) + field("dhRecbto", now()) + field("chNFe", key) + protocol
        + "</retConsSitNFe>";
}

QByteArray SefazAuthority::voidNumbers(NfeLayout layout, const QByteArray& message,
                                       const std::optional<SefazOutcome>& forced)
{
    std::lock_guard lock(m_mutex);
    const NfeWebServiceXml request(message);
    const Element info = request.root().child(QStringLiteral("infInut"));
    VoidedRange range;
    range.cnpj = info.text(QStringLiteral("CNPJ"));
    range.model = info.text(QStringLiteral("mod")).toInt();
    range.series = info.text(QStringLiteral("serie")).toInt();
    range.first = info.text(QStringLiteral("nNFIni")).toInt();
    range.last = info.text(QStringLiteral("nNFFin")).toInt();

    SefazOutcome outcome = kVoided;
    if (forced) {
        outcome = *forced;
    } else if (!signatureHolds(request.root())) {
        outcome = kBadSignature;
    } else {
        // A cancelled note counts as a used number here, since it stays in the register.
        for (const Note& note : std::as_const(m_notes)) {
            if (note.cnpj == range.cnpj && note.model == range.model
                && note.series == range.series && range.first <= note.number
                && note.number <= range.last)
                outcome = kNumberUsed;
        }
        for (const VoidedRange& voided : std::as_const(m_voided)) {
            // Two ranges overlap when each starts no later than the other ends: 10 to 20 against
            // 15 to 25 holds, as 10 <= 25 and 15 <= 20. The first condition keeps an earlier
            // "number used" verdict from being overwritten.
            if (outcome.cStat == kVoided.cStat && voided.cnpj == range.cnpj
                && voided.model == range.model && voided.series == range.series
                && voided.first <= range.last && range.first <= voided.last)
                outcome = kRangeVoided;
        }
    }

    QString protocol;
    // The range is recorded only on success, and from then on judgeNote() refuses its numbers. A
    // forced 102 records it without the checks above.
    if (outcome.cStat == kVoided.cStat) {
        protocol = nextProtocol();
        m_voided.append(range);
    }
    const QString id = protocol.isEmpty() ? QString() : QStringLiteral("ID") + protocol;
    const QByteArray idAttribute = id.isEmpty() ? QByteArray() : " Id=\"" + id.toUtf8() + '"';
    // The fields are echoed from the request's own text rather than from the parsed integers, so
    // they return exactly as they were sent.
    QByteArray xml = open("retInutNFe", version(layout)) + "<infInut" + idAttribute + '>'
        + header(info.text(QStringLiteral("tpAmb"))) + outcomeFields(outcome)
        + field("cUF", m_stateCode) + field("ano", info.text(QStringLiteral("ano")))
        + field("CNPJ", range.cnpj) + field("mod", info.text(QStringLiteral("mod")))
        + field("serie", info.text(QStringLiteral("serie")))
        + field("nNFIni", info.text(QStringLiteral("nNFIni")))
        + field("nNFFin", info.text(QStringLiteral("nNFFin"))) + field("dhRecbto", now());
    if (!protocol.isEmpty())
        xml += field("nProt", protocol);
    xml += "</infInut></retInutNFe>";
    return SoapEnvelope::bareElement(signedAnswer(xml, id));
}

QByteArray SefazAuthority::receiveEvents(NfeLayout, const QByteArray& message,
                                         const std::optional<SefazOutcome>& forced)
{
    std::lock_guard lock(m_mutex);
    const NfeWebServiceXml request(message);
    QByteArray results;
    // Stands when the message holds no event; otherwise the outer header carries the environment
    // of the last one.
    QString environment = QStringLiteral("2");
    for (const Element& event : request.root().children(QStringLiteral("evento"))) {
        const Element info = event.child(QStringLiteral("infEvento"));
        environment = info.text(QStringLiteral("tpAmb"));
        const QString key = info.text(QStringLiteral("chNFe"));
        const auto note = m_notes.find(key);

        SefazOutcome outcome = kEventRegistered;
        // The order matters: the note must be known before its fields are read, and a note already
        // cancelled is a duplicate event whatever protocol is given. A second cancellation of one
        // note in the same message therefore gets 573.
        if (forced)
            outcome = *forced;
        else if (!signatureHolds(event))
            outcome = kBadSignature;
        else if (note == m_notes.end())
            outcome = kUnknownNote;
        else if (note->cancelled)
            outcome = kDuplicateEvent;
        else if (info.text(QStringLiteral("detEvento/nProt")) != note->protocol)
            outcome = kWrongProtocol;
        else if (std::chrono::steady_clock::now() - note->authorisedAt >= m_cancellationDeadline)
            outcome = kDeadlinePassed;

        QString protocol;
        if (outcome.cStat == kEventRegistered.cStat) {
            protocol = nextProtocol();
            // A forced 135 can arrive for a key that is not registered; a protocol is still
            // issued, but there is no note to mark.
            if (note != m_notes.end())
                note->cancelled = true;
        }
        const QString id = protocol.isEmpty() ? QString() : QStringLiteral("ID") + protocol;
        const QByteArray idAttribute =
            id.isEmpty() ? QByteArray() : " Id=\"" + id.toUtf8() + '"';
        // Events carry their own version, 1.00, whichever layout the request used, which is why
        // the layout parameter has no name.
        QByteArray xml = open("retEvento", QStringLiteral("1.00")) + "<infEvento" + idAttribute
            + '>' + header(environment) + field("cOrgao", m_stateCode) + outcomeFields(outcome)
            + field("chNFe", key) + field("tpEvento", info.text(QStringLiteral("tpEvento")))
            + field("xEvento", QStringLiteral("Cancelamento registrado"))
            + field("nSeqEvento", info.text(QStringLiteral("nSeqEvento")))
            + field("dhRegEvento", now());
        if (!protocol.isEmpty())
            xml += field("nProt", protocol);
        xml += "</infEvento></retEvento>";
        results += SoapEnvelope::bareElement(signedAnswer(xml, id));
    }
    // The outer code says that the lot was processed even if each event was refused; the verdicts
    // are in the individual results.
    return open("retEnvEvento", QStringLiteral("1.00"))
        + field("idLote", request.root().text(QStringLiteral("idLote"))) + header(environment)
        + field("cOrgao", m_stateCode) + outcomeFields(kEventLotProcessed) + results
        + "</retEnvEvento>";
}

QByteArray SefazAuthority::schemaRejection(NfeService service, NfeLayout layout)
{
    // Needed although nothing is registered, because the state code written into the answer is
    // shared.
    std::lock_guard lock(m_mutex);
    // The method is not given the message, so the environment, and below it the event lot's id,
    // are fixed values and not echoes.
    const QString environment = QStringLiteral("2");
    switch (service) {
    case NfeService::Autorizacao:
        return open("retEnviNFe", version(layout)) + header(environment)
            + outcomeFields(kLotSchemaFailure)
            + field("cUF", m_stateCode) + field("dhRecbto", now()) + "</retEnviNFe>";
    case NfeService::Inutilizacao:
        return open("retInutNFe", version(layout)) + "<infInut>" + header(environment)
            + outcomeFields(kSchemaFailure)
            + field("cUF", m_stateCode) + field("dhRecbto", now()) + "</infInut></retInutNFe>";
    case NfeService::RecepcaoEvento:
        return open("retEnvEvento", QStringLiteral("1.00")) + field("idLote", QStringLiteral("0"))
            + header(environment) + field("cOrgao", m_stateCode)
            + outcomeFields(kSchemaFailure)
            + "</retEnvEvento>";
    case NfeService::StatusServico:
    case NfeService::RetAutorizacao:
    case NfeService::ConsultaProtocolo:
        break;
    }
    // The three queries share one flat answer shape and differ only in the element name, while the
    // services above each need a structure of their own.
    const char* element = service == NfeService::StatusServico ? "retConsStatServ"
        : service == NfeService::RetAutorizacao               ? "retConsReciNFe"
                                                               : "retConsSitNFe";
    return open(element, version(layout)) + header(environment)
        + outcomeFields(kSchemaFailure)
        + field("cUF", m_stateCode) + field("dhRecbto", now()) + QByteArray("</") + element + '>';
}

} // namespace pdv::test
