#pragma once

#include "platform/nfe/Certificate.h"
#include "platform/nfe/NfeWebServiceTypes.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

namespace pdv::test {

class SefazBusinessRules;

// A forced outcome for one request's decision: the note's protocol of a lot,
// the event's result, the voiding's or the status' code.
struct SefazOutcome {
    int cStat = 0;
    QString xMotivo;
};

// The tax authority's bookkeeping behind the local server: the notes it
// authorised, its lots and receipts, voided ranges and cancellations, with
// the rules of the national standard that tests meet (duplicate numbers,
// signatures, voiding a used number, cancelling with the wrong protocol).
//
// Each answer method takes a message element already checked against its
// schema and returns the answer element (retEnviNFe, ...) in the portal's
// namespace, without an XML declaration. Thread-safe.
class SefazAuthority {
public:
    // `answerSigner`: when set, protocols (protNFe, retEvento, retInutNFe)
    // carry the authority's signature made with it.
    explicit SefazAuthority(std::optional<Certificate> answerSigner = std::nullopt);
    ~SefazAuthority();

    // Each lot answers "105 Lote em processamento" to this many receipt
    // queries before it is processed. 0 by default.
    void setQueriesInProcess(int count);

    // What it does with a lot of one note that asks to be processed at once
    // (indSinc 1). Lots that must wait (setQueriesInProcess) are answered
    // with a receipt whatever the choice.
    enum class Synchronous {
        Offered,        // the note's protocol in the answer (104); the default
        ReceiptInstead, // received (103), its receipt queried as for indSinc 0
        Refused,        // the lot refused (776), as an authority without the service may
    };
    void setSynchronousService(Synchronous mode);

    // How long after its authorisation a note may be cancelled; a later
    // cancellation gets 501. The NFC-e's usual 24 hours unless changed.
    void setCancellationDeadline(std::chrono::seconds deadline);

    QByteArray status(NfeLayout layout, const QByteArray& message,
                      const std::optional<SefazOutcome>& forced);
    QByteArray receiveLot(NfeLayout layout, const QByteArray& message,
                          const std::optional<SefazOutcome>& forced);
    QByteArray lotResult(NfeLayout layout, const QByteArray& message,
                         const std::optional<SefazOutcome>& forced);
    QByteArray situation(NfeLayout layout, const QByteArray& message,
                         const std::optional<SefazOutcome>& forced);
    QByteArray voidNumbers(NfeLayout layout, const QByteArray& message,
                           const std::optional<SefazOutcome>& forced);
    QByteArray receiveEvents(NfeLayout layout, const QByteArray& message,
                             const std::optional<SefazOutcome>& forced);

    // The answer to a message that failed its schema: 225 for a lot of
    // notes, 215 for the other services.
    QByteArray schemaRejection(NfeService service, NfeLayout layout);

    // What the authority knows of a note: "" unknown, "100" authorised,
    // "101" cancelled.
    QString noteSituation(const QString& accessKey) const;

    // How many notes it authorised with this number (any key, series or
    // issuer): more than one is a number used twice.
    int authorisedNotesNumbered(int number) const;

    // The state code its answers carry (cUF); "33" unless changed.
    void setStateCode(const QString& code);

    // The business rules every note meets after its signature
    // (SefazBusinessRules); tests change which states require infRespTec.
    SefazBusinessRules& businessRules() { return *m_rules; }

private:
    struct Note {
        QString key;
        QString cnpj;
        int model = 0;
        int series = 0;
        int number = 0;
        QString protocol;
        QString digest;
        QByteArray protocolXml;
        bool cancelled = false;
        std::chrono::steady_clock::time_point authorisedAt;
    };
    struct Lot {
        QList<QByteArray> protocols;
        int queriesLeft = 0;
    };
    struct VoidedRange {
        QString cnpj;
        int model = 0;
        int series = 0;
        int first = 0;
        int last = 0;
    };

    QByteArray judgeNote(NfeLayout layout, const QByteArray& noteXml, const QString& receipt,
                         const std::optional<SefazOutcome>& forced);
    QByteArray protocolOfNote(NfeLayout layout, const QString& environment, const QString& key,
                              const QString& digest, const QString& protocol,
                              const SefazOutcome& outcome);
    QByteArray signedAnswer(const QByteArray& xml, const QString& id) const;
    QString nextProtocol();
    QString nextReceipt();
    QString now() const;
    QByteArray header(const QString& environment) const;

    mutable std::mutex m_mutex;
    std::optional<Certificate> m_signer;
    std::unique_ptr<SefazBusinessRules> m_rules;
    QString m_stateCode = QStringLiteral("33");
    int m_queriesInProcess = 0;
    Synchronous m_synchronous = Synchronous::Offered;
    std::chrono::seconds m_cancellationDeadline{24 * 60 * 60};
    qint64 m_counter = 0;
    QHash<QString, Note> m_notes;
    QHash<QString, Lot> m_lots;
    QList<VoidedRange> m_voided;
};

} // namespace pdv::test
