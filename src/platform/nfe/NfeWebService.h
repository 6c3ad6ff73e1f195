#pragma once

#include "platform/nfe/HttpsClient.h"
#include "platform/nfe/NfeWebServiceResult.h"
#include "platform/nfe/NfeWebServiceTypes.h"
#include "platform/nfe/WebServiceAddresses.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace pdv {

struct NfeWebServiceSettings {
    QString state = QStringLiteral("RJ"); // UF whose authority is used
    NfeEnvironment environment = NfeEnvironment::Homologation;
    NfeLayout layout = NfeLayout::V310;
    // Addresses that replace the table's (settings, test servers).
    WebServiceAddressOverrides addressOverrides;
    // Client certificate, extra trusted CAs and timeouts of every call.
    HttpsClientOptions https;
    // Whether a lot asks to be processed at once (indSinc 1): the note's
    // protocol comes back with the lot's answer, in one exchange. Unset, the
    // state's authoriser decides (WebServiceAddresses::authorisesSynchronously);
    // set, the workstation's choice wins.
    std::optional<bool> synchronous;
    // After sending a lot asynchronously (or when the authority answers a
    // synchronous request with "103 Lote recebido"), how many times its receipt is queried while the
    // authority answers "105 Lote em processamento", and the wait before
    // each query. Each query is a call bounded by the https timeout.
    int receiptAttempts = 20;
    std::chrono::milliseconds receiptInterval{1000};
    // Told of each exchange just before it starts, on the thread that runs
    // the call, so that a caller off the user-interface thread can say
    // what the authority is being asked. Must not block.
    std::function<void(NfeService)> beforeCall;
    // Told of each answer of the authority as soon as it is read, on the
    // thread that runs the call, before the next exchange starts: a caller
    // that must keep every answer has it even if the process dies during
    // the next one. Must not block for long.
    std::function<void(NfeService, const QByteArray& answerXml)> afterAnswer;
};

// The NFC-e web services of the state's authority: service status,
// authorisation of a signed note (lot sent asynchronously, then its receipt
// queried), consultation by access key, voiding of numbers and events.
//
// Every operation blocks until the authority's answer, a failure or the
// configured timeout, and reports the outcome as a value: failure kind,
// whether the authority accepted, and the answer's fields. A rejection is an
// answer, not a failure. Documents are signed by the caller and sent byte
// for byte. Holds no state between calls.
class NfeWebService {
public:
    explicit NfeWebService(NfeWebServiceSettings settings);

    // Sets up, for the whole process, the libraries the calls use (the
    // transfer library and the XML parser), whose global set-up is not
    // thread-safe. A program that calls the services off its main thread
    // calls this on the main thread first; calling it again does nothing.
    static void initialiseLibraries();

    // consStatServ. Accepted when the service is in operation (107); any
    // other outcome is the signal to issue in contingency.
    NfeWebServiceResult status() const;

    // enviNFe with one signed NFe. Synchronous (see the settings), the
    // answer carries the note's protocol and that is all; otherwise, or when
    // the authority only received the lot (103), consReciNFe with the
    // receipt until the lot is processed or the attempts run out; a query
    // without an answer (timeout, connection cut) uses up one attempt, and
    // the last one's failure is the result's. The result
    // carries the receipt (nRec) whenever the lot was received, so an
    // unfinished lot can be asked for later with queryReceipt. The note's
    // outcome (100 authorised, 539 duplicate, ...) is in cStat/xMotivo;
    // a lot refused as a whole (225) has the lot's.
    NfeWebServiceResult authorise(const QByteArray& signedNfe, const QString& lotId) const;

    // One consReciNFe for a receipt; `accessKey` picks the note's protocol
    // in the lot (the first one when empty).
    NfeWebServiceResult queryReceipt(const QString& receipt, const QString& accessKey = {}) const;

    // consSitNFe. Accepted while the note is authorised (100, 150); a
    // cancelled note (101) or one unknown to the authority (217) is answered
    // but not accepted.
    NfeWebServiceResult consult(const QString& accessKey) const;

    // inutNFe, signed by the caller. Accepted when voided (102).
    NfeWebServiceResult voidNumbers(const QByteArray& signedInutNfe) const;

    // envEvento around one signed evento (the cancellation 110111, ...).
    // Accepted when the event was registered (135, 136, 155); the event's
    // protocol is nProt.
    NfeWebServiceResult sendEvent(const QByteArray& signedEvent, const QString& lotId) const;

    const NfeWebServiceSettings& settings() const { return m_settings; }
    // Whether authorise() asks for the synchronous answer.
    bool synchronous() const;

private:
    struct Exchange;
    Exchange call(NfeService service, const QByteArray& message,
                  const QString& answerElement) const;

    NfeWebServiceSettings m_settings;
};

} // namespace pdv
