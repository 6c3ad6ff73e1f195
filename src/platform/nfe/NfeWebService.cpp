#include "platform/nfe/NfeWebService.h"

#include "platform/nfe/NfeWebServiceXml.h"
#include "platform/nfe/SoapEnvelope.h"

#include <libxml/parser.h>

#include <algorithm>
#include <mutex>
#include <thread>

namespace pdv {

namespace {

using Element = NfeWebServiceXml::Element;

const QByteArray kPortalNamespace = "http://www.portalfiscal.inf.br/nfe";

// Status codes of the national standard that mean "done as asked".
constexpr int kServiceInOperation = 107;
constexpr int kAuthorised = 100;
constexpr int kAuthorisedLate = 150;
constexpr int kLotReceived = 103;
constexpr int kLotProcessed = 104;
constexpr int kLotInProcess = 105;
// "Solicitada resposta sincrona para UF que nao disponibiliza este
// atendimento": the lot was refused before any note in it was looked at.
constexpr int kSynchronousNotOffered = 776;
constexpr int kNumbersVoided = 102;
constexpr int kEventRegistered = 135;
constexpr int kEventRegisteredUnlinked = 136;
constexpr int kCancellationLate = 155;

QByteArray escaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

QByteArray openElement(const char* name, const QString& version)
{
    return QByteArray("<") + name + " xmlns=\"" + kPortalNamespace + "\" versao=\""
        + escaped(version) + "\">";
}

QByteArray field(const char* name, const QString& value)
{
    return QByteArray("<") + name + '>' + escaped(value) + "</" + name + '>';
}

NfeWebServiceFailure failureOf(HttpsFailure failure)
{
    switch (failure) {
    case HttpsFailure::None:
        return NfeWebServiceFailure::None;
    case HttpsFailure::CouldNotConnect:
        return NfeWebServiceFailure::CouldNotConnect;
    case HttpsFailure::TimedOut:
        return NfeWebServiceFailure::TimedOut;
    case HttpsFailure::TlsFailure:
        return NfeWebServiceFailure::TlsFailure;
    case HttpsFailure::HttpStatus:
        return NfeWebServiceFailure::HttpStatus;
    }
    return NfeWebServiceFailure::CouldNotConnect;
}

// Reads the outcome fields an answer element shares: cStat and xMotivo, and
// whichever of the others it carries.
void readOutcome(const Element& element, NfeWebServiceResult& result)
{
    result.cStat = element.text(QStringLiteral("cStat")).toInt();
    result.xMotivo = element.text(QStringLiteral("xMotivo"));
    for (const auto& [name, target] :
         {std::pair{QStringLiteral("nProt"), &result.nProt},
          std::pair{QStringLiteral("dhRecbto"), &result.dhRecbto},
          std::pair{QStringLiteral("chNFe"), &result.chNFe},
          std::pair{QStringLiteral("digVal"), &result.digVal}}) {
        const QString value = element.text(name);
        if (!value.isEmpty())
            *target = value;
    }
}

void judge(NfeWebServiceResult& result, std::initializer_list<int> acceptedCodes)
{
    result.accepted = std::find(acceptedCodes.begin(), acceptedCodes.end(), result.cStat)
        != acceptedCodes.end();
    if (!result.accepted)
        result.message = QStringLiteral("%1 - %2").arg(result.cStat).arg(result.xMotivo);
}

// The protocol of the note with this key among those of an answer; the
// first when no key is given.
Element protocolOf(const Element& answer, const QString& accessKey)
{
    for (const Element& protocol : answer.children(QStringLiteral("protNFe"))) {
        if (accessKey.isEmpty() || protocol.text(QStringLiteral("infProt/chNFe")) == accessKey)
            return protocol;
    }
    return Element();
}

void readProtocol(const Element& protocol, NfeWebServiceResult& result)
{
    readOutcome(protocol.child(QStringLiteral("infProt")), result);
    result.protocolXml = protocol.toXml();
    judge(result, {kAuthorised, kAuthorisedLate});
}

QString accessKeyOf(const QByteArray& signedNfe)
{
    const NfeWebServiceXml note(signedNfe);
    QString id = note.root().child(QStringLiteral("infNFe")).attribute(QStringLiteral("Id"));
    return id.startsWith(QLatin1String("NFe")) ? id.mid(3) : id;
}

QString environmentCode(NfeEnvironment environment)
{
    return QString::number(static_cast<int>(environment));
}

} // namespace

struct NfeWebService::Exchange {
    NfeWebServiceResult result; // failure fields when there is no answer
    QByteArray answerXml;

    bool answered() const { return !answerXml.isEmpty(); }
};

void NfeWebService::initialiseLibraries()
{
    HttpsClient::initialiseLibrary();
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

NfeWebService::NfeWebService(NfeWebServiceSettings settings)
    : m_settings(std::move(settings))
{
}

NfeWebService::Exchange NfeWebService::call(NfeService service, const QByteArray& message,
                                            const QString& answerElement) const
{
    if (m_settings.beforeCall)
        m_settings.beforeCall(service);
    Exchange exchange;
    NfeWebServiceResult& result = exchange.result;
    const QString url =
        WebServiceAddresses::address(m_settings.state, m_settings.environment, m_settings.layout,
                                     service, m_settings.addressOverrides);
    if (url.isEmpty()) {
        result.failure = NfeWebServiceFailure::NoAddress;
        result.message = QStringLiteral("Não há endereço do serviço %1 da NFC-e para a UF %2 "
                                        "no layout %3.")
                             .arg(nfeServiceName(service), m_settings.state,
                                  nfeLayoutVersion(m_settings.layout));
        result.detail = QStringLiteral("no address for %1 in %2, layout %3")
                            .arg(nfeServiceName(service), m_settings.state,
                                 nfeLayoutVersion(m_settings.layout));
        return exchange;
    }

    const QByteArray envelope =
        SoapEnvelope::build(service, m_settings.layout,
                            WebServiceAddresses::stateCode(m_settings.state), message);
    const HttpsResult response = HttpsClient(m_settings.https)
                                     .post(url, envelope,
                                           SoapEnvelope::contentType(service, m_settings.layout));
    const SoapAnswer answer = SoapEnvelope::answer(response.body, answerElement);
    if (!response.ok()) {
        result.failure = failureOf(response.failure);
        result.message = response.message;
        result.detail = answer.fault.isEmpty()
            ? response.detail
            : response.detail + QStringLiteral("; SOAP fault: ") + answer.fault;
        return exchange;
    }
    if (!answer.ok()) {
        result.failure = NfeWebServiceFailure::InvalidAnswer;
        result.message = answer.fault.isEmpty()
            ? QStringLiteral("A resposta do servidor da SEFAZ não pôde ser lida.")
            : QStringLiteral("O servidor da SEFAZ recusou a mensagem: %1").arg(answer.fault);
        result.detail = QStringLiteral("%1: %2").arg(url, answer.error);
        return exchange;
    }
    exchange.answerXml = answer.xml;
    result.answerXml = answer.xml;
    if (m_settings.afterAnswer)
        m_settings.afterAnswer(service, answer.xml);
    return exchange;
}

bool NfeWebService::synchronous() const
{
    return m_settings.synchronous.value_or(
        WebServiceAddresses::authorisesSynchronously(m_settings.state, m_settings.layout));
}

NfeWebServiceResult NfeWebService::status() const
{
    const QString version = nfeLayoutVersion(m_settings.layout);
    const QByteArray message = openElement("consStatServ", version)
        + field("tpAmb", environmentCode(m_settings.environment))
        + field("cUF", WebServiceAddresses::stateCode(m_settings.state))
        + field("xServ", QStringLiteral("STATUS")) + "</consStatServ>";
    Exchange exchange = call(NfeService::StatusServico, message, QStringLiteral("retConsStatServ"));
    if (!exchange.answered())
        return exchange.result;
    const NfeWebServiceXml answer(exchange.answerXml);
    readOutcome(answer.root(), exchange.result);
    judge(exchange.result, {kServiceInOperation});
    return exchange.result;
}

NfeWebServiceResult NfeWebService::authorise(const QByteArray& signedNfe,
                                             const QString& lotId) const
{
    const QString accessKey = accessKeyOf(signedNfe);
    auto send = [&](bool synchronously) {
        const QByteArray message = openElement("enviNFe", nfeLayoutVersion(m_settings.layout))
            + field("idLote", lotId)
            + field("indSinc", synchronously ? QStringLiteral("1") : QStringLiteral("0"))
            + SoapEnvelope::bareElement(signedNfe) + "</enviNFe>";
        return call(NfeService::Autorizacao, message, QStringLiteral("retEnviNFe"));
    };
    Exchange exchange = send(synchronous());
    if (exchange.answered() && synchronous()
        && NfeWebServiceXml(exchange.answerXml).root().text(QStringLiteral("cStat")).toInt()
            == kSynchronousNotOffered)
        exchange = send(false); // nothing was judged: the same lot, the receipt way
    NfeWebServiceResult sent = exchange.result;
    sent.chNFe = accessKey;
    if (!exchange.answered())
        return sent;

    const NfeWebServiceXml answer(exchange.answerXml);
    readOutcome(answer.root(), sent);
    sent.nRec = answer.root().text(QStringLiteral("infRec/nRec"));
    // Processed at once (synchronous, 104): the note's protocol is here.
    const Element protocol = protocolOf(answer.root(), accessKey);
    if (!protocol.isNull()) {
        readProtocol(protocol, sent);
        return sent;
    }
    if (sent.cStat != kLotReceived || sent.nRec.isEmpty()) {
        judge(sent, {});
        return sent;
    }

    NfeWebServiceResult result;
    for (int attempt = 0; attempt < qMax(1, m_settings.receiptAttempts); ++attempt) {
        std::this_thread::sleep_for(m_settings.receiptInterval);
        result = queryReceipt(sent.nRec, accessKey);
        if (result.chNFe.isEmpty())
            result.chNFe = accessKey;
        // The lot was received: a query that got no answer (timed out, cut)
        // is one attempt like an answer "in process", not the end.
        if (result.answered() && result.cStat != kLotInProcess)
            return result;
    }
    if (result.answered())
        result.message = QStringLiteral("O lote do recibo %1 continua em processamento após %2 "
                                        "consultas; consulte o recibo mais tarde.")
                             .arg(sent.nRec)
                             .arg(qMax(1, m_settings.receiptAttempts));
    return result;
}

NfeWebServiceResult NfeWebService::queryReceipt(const QString& receipt,
                                                const QString& accessKey) const
{
    const QByteArray message = openElement("consReciNFe", nfeLayoutVersion(m_settings.layout))
        + field("tpAmb", environmentCode(m_settings.environment)) + field("nRec", receipt)
        + "</consReciNFe>";
    Exchange exchange =
        call(NfeService::RetAutorizacao, message, QStringLiteral("retConsReciNFe"));
    NfeWebServiceResult& result = exchange.result;
    result.nRec = receipt;
    if (!exchange.answered())
        return result;

    const NfeWebServiceXml answer(exchange.answerXml);
    readOutcome(answer.root(), result);
    const Element protocol = protocolOf(answer.root(), accessKey);
    if (result.cStat == kLotProcessed && !protocol.isNull())
        readProtocol(protocol, result);
    else
        judge(result, {});
    return result;
}

NfeWebServiceResult NfeWebService::consult(const QString& accessKey) const
{
    const QByteArray message = openElement("consSitNFe", nfeLayoutVersion(m_settings.layout))
        + field("tpAmb", environmentCode(m_settings.environment))
        + field("xServ", QStringLiteral("CONSULTAR")) + field("chNFe", accessKey)
        + "</consSitNFe>";
    Exchange exchange =
        call(NfeService::ConsultaProtocolo, message, QStringLiteral("retConsSitNFe"));
    NfeWebServiceResult& result = exchange.result;
    if (!exchange.answered())
        return result;

    const NfeWebServiceXml answer(exchange.answerXml);
    readOutcome(answer.root(), result);
    const Element protocol = answer.root().child(QStringLiteral("protNFe"));
    if (!protocol.isNull()) {
        // The situation is the answer's cStat (101 when cancelled since);
        // the protocol gives the authorisation's number and digest.
        const Element info = protocol.child(QStringLiteral("infProt"));
        result.nProt = info.text(QStringLiteral("nProt"));
        result.digVal = info.text(QStringLiteral("digVal"));
        // When it was authorised, which the receipt prints, not when asked.
        if (const QString authorisedAt = info.text(QStringLiteral("dhRecbto")); !authorisedAt.isEmpty())
            result.dhRecbto = authorisedAt;
        result.protocolXml = protocol.toXml();
    }
    judge(result, {kAuthorised, kAuthorisedLate});
    return result;
}

NfeWebServiceResult NfeWebService::voidNumbers(const QByteArray& signedInutNfe) const
{
    Exchange exchange = call(NfeService::Inutilizacao, SoapEnvelope::bareElement(signedInutNfe),
                             QStringLiteral("retInutNFe"));
    NfeWebServiceResult& result = exchange.result;
    if (!exchange.answered())
        return result;

    const NfeWebServiceXml answer(exchange.answerXml);
    readOutcome(answer.root().child(QStringLiteral("infInut")), result);
    result.protocolXml = exchange.answerXml;
    judge(result, {kNumbersVoided});
    return result;
}

NfeWebServiceResult NfeWebService::sendEvent(const QByteArray& signedEvent,
                                             const QString& lotId) const
{
    const QByteArray message = openElement("envEvento", QStringLiteral("1.00"))
        + field("idLote", lotId) + SoapEnvelope::bareElement(signedEvent) + "</envEvento>";
    Exchange exchange =
        call(NfeService::RecepcaoEvento, message, QStringLiteral("retEnvEvento"));
    NfeWebServiceResult& result = exchange.result;
    if (!exchange.answered())
        return result;

    const NfeWebServiceXml answer(exchange.answerXml);
    readOutcome(answer.root(), result);
    const Element event = answer.root().child(QStringLiteral("retEvento"));
    if (!event.isNull()) {
        const Element info = event.child(QStringLiteral("infEvento"));
        readOutcome(info, result);
        result.dhRecbto = info.text(QStringLiteral("dhRegEvento"));
        result.protocolXml = event.toXml();
    }
    judge(result, {kEventRegistered, kEventRegisteredUnlinked, kCancellationLate});
    return result;
}

} // namespace pdv
