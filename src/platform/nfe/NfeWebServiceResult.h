#pragma once

#include <QByteArray>
#include <QString>

namespace pdv {

// Why a web-service call brought back no answer of the authority.
enum class NfeWebServiceFailure {
    None,
    NoAddress,       // the state has no address for the service in this layout
    CouldNotConnect, // network down, server closed, connection dropped
    TimedOut,        // no answer within the configured seconds
    TlsFailure,      // a certificate was refused, by either side
    HttpStatus,      // the server answered an HTTP error (a SOAP fault)
    InvalidAnswer,   // the server answered something that is not the service's answer
};

// The outcome of one NF-e web-service operation, with the fields of the
// authority's answer read back. Fields the answer does not carry stay empty.
struct NfeWebServiceResult {
    NfeWebServiceFailure failure = NfeWebServiceFailure::None;
    // True when the authority did what was asked: service in operation
    // (107), note authorised (100, 150), numbers voided (102), event
    // registered (135, 136, 155).
    bool accepted = false;

    int cStat = 0;      // status code of the outcome (the note's, the event's)
    QString xMotivo;    // its text, as the authority wrote it
    QString nRec;       // receipt number of a lot
    QString nProt;      // protocol number of the authorisation, voiding or event
    QString dhRecbto;   // when the authority received it (dhRegEvento for events)
    QString chNFe;      // access key of the note
    QString digVal;     // digest of the note the authority saw

    QByteArray answerXml;   // the last answer element, as received, for storage
    QByteArray protocolXml; // protNFe, retEvento or infInut's answer: the proof to keep

    // For the user when not accepted (Portuguese): the transport failure, or
    // "cStat - xMotivo" of a rejection.
    QString message;
    // For the log (English): what the library or the server said.
    QString detail;

    // True when the authority answered at all, accepted or not.
    bool answered() const { return failure == NfeWebServiceFailure::None; }
};

} // namespace pdv
