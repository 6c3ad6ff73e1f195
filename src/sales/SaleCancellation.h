#pragma once

#include "platform/nfe/NfeUnsignedXml.h"
#include "platform/nfe/NfeWebServiceTypes.h"

#include <QString>
#include <QVariant>


namespace pdv {

struct DataModules;

// What a cancellation left behind.
struct SaleCancellationOutcome {
    bool cancelled = false; // the sale is stored "X"
    // For the user when something went wrong (Portuguese); empty when all
    // was done. Set with `cancelled` when the note was cancelled at the
    // authority but the sale's rows could not be removed.
    QString message;
};

// The cancellation of the sale current in the store module ("Cancelar
// Venda " of "Gerência de Vendas"), in the order the window runs it:
//   refusal()         a sale already cancelled ("X") or whose number was
//                     voided ("I") is refused: running again would erase
//                     the cancellation protocol, or turn a voided number
//                     into a cancelled note;
//   confirmation()    the question the user answers;
//   needsEvent()      an issued fiscal sale ("C", "E") is cancelled at the
//                     authority first (event 110111), with a justification
//                     of at least 15 characters (justificationAccepted) and
//                     event(); a sale without a note has no web call;
//   cancel(protocol)  once the event is registered (its protocol) or none
//                     was needed (empty): in ONE transaction the order items
//                     and service-order products the sale billed are freed
//                     (dtmStore::FreeBilledItems), the items with their
//                     components and the receivables deleted, a store-credit
//                     customer given back the credit the completion took
//                     (VL_DISPONIVEL + VL_TOTAL), and the sale written "X"
//                     with CD_PEDIDO_CLIENTE cleared and CD_NFE_CANCELAMENTO
//                     the protocol; then "Cancelou" is logged.
// When that transaction fails after the authority registered the event, the
// note IS cancelled: the sale is still written "X" with the protocol (so it
// is never exported as valid), its rows stay, and the outcome tells the user.
// When it fails for a sale without an event, nothing changed.
class SaleCancellation {
public:
    static const QString FailureMessage;          // "Falha ao cancelar a VENDA via NFC-e"
    static const QString JustificationCaption;    // "WebServices Eventos: Cancelamento"
    static const QString JustificationPrompt;     // "Justificativa (mínimo de 15 caracteres)"
    static const QString JustificationWarning;    // "Justitificativa deve ter o mínimo de 15 caracteres"

    // `modules` must outlive the object.
    explicit SaleCancellation(DataModules& modules);

    QString refusal() const;
    QString confirmation() const;
    bool needsEvent() const;
    static bool justificationAccepted(const QString& justification);
    // The unsigned cancellation event of the sale's note.
    NfeUnsignedXml event(const QString& justification, NfeEnvironment environment) const;

    SaleCancellationOutcome cancel(const QString& eventProtocol);

private:
    bool removeRowsAndMark(const QString& eventProtocol);
    bool giveBackCredit();
    bool markCancelled(const QString& eventProtocol);
    void reloadAfterRollback();

    DataModules& m_modules;
};

} // namespace pdv
