/*
 * Cancels the store module's current sale, working on its dataset row rather than on a copy. The
 * question and event methods only read that row; cancel writes, and comes after the event because
 * it needs the event's protocol. Deletions, credit and the "X" mark share one transaction through
 * removeRowsAndMark. When that fails, the rows in memory are read again, and a sale with a
 * protocol is marked once more on its own.
 */
#include "sales/SaleCancellation.h"
#include "sales/SaleAwaitingNote.h"

#include "data/DataModules.h"
#include "data/DatasetFields.h"
#include "data/dtmController.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"
#include "platform/nfe/NfeCancellationXml.h"
#include "platform/text/Clock.h"
#include "platform/text/TaxpayerNumbers.h"
#include "platform/text/TextRoutines.h"

#include <QLoggingCategory>

namespace pdv {

Q_LOGGING_CATEGORY(lcSaleCancellation, "pdv.sales.cancellation")

const QString SaleCancellation::FailureMessage = QStringLiteral("Falha ao cancelar a VENDA via NFC-e");
const QString SaleCancellation::JustificationCaption = QStringLiteral("WebServices Eventos: Cancelamento");
const QString SaleCancellation::JustificationPrompt = QStringLiteral("Justificativa (mínimo de 15 caracteres)");
const QString SaleCancellation::JustificationWarning =
    QStringLiteral("Justitificativa deve ter o mínimo de 15 caracteres");

namespace {

constexpr int kMinimumJustification = 15;

} // namespace

SaleCancellation::SaleCancellation(DataModules& modules)
    : m_modules(modules)
{
}

// An empty text means the sale may be cancelled. The checks run in order, so the missing sale is
// ruled out before its fields are read.
QString SaleCancellation::refusal() const
{
    const Dataset& sale = m_modules.store->tblVendas;
    if (!sale.isActive() || sale.isEmpty())
        return QStringLiteral("Sem vendas para cancelar");
    const QString state = text(sale, "TP_SITUACAO");
    if (state == QLatin1String("X"))
        return QStringLiteral("A venda %1 já está CANCELADA.").arg(text(sale, "CD_VENDA"));
    if (state == QLatin1String("I"))
        return QStringLiteral("A venda %1 teve o número da NFC-e INUTILIZADO e não pode ser cancelada.")
            .arg(text(sale, "CD_VENDA"));
    if (SaleAwaitingNote::Applies(sale))
        return QStringLiteral("A NFC-e da venda %1 foi enviada e aguarda resposta da SEFAZ: ela pode ter sido "
                              "autorizada. Finalize a venda novamente para consultar a nota antes de cancelá-la.")
            .arg(text(sale, "CD_VENDA"));
    return {};
}

QString SaleCancellation::confirmation() const
{
    return QStringLiteral("Ao cancelar a venda %1, todos os produtos e recebimentos serão apagados. Confirma?")
        .arg(text(m_modules.store->tblVendas, "CD_VENDA"));
}

// Both flags must match: a counter sale, or a fiscal sale that is not in state "E", goes straight
// to cancel with an empty protocol.
bool SaleCancellation::needsEvent() const
{
    const Dataset& sale = m_modules.store->tblVendas;
    return isFlag(sale, S("TP_VENDA"), "C") && isFlag(sale, S("TP_SITUACAO"), "E");
}

bool SaleCancellation::justificationAccepted(const QString& justification)
{
    // Spaces at the ends do not count: 14 letters and three trailing spaces give 14 and are
    // refused. event trims the same way, so the text sent is the text measured.
    return justification.trimmed().size() >= kMinimumJustification;
}

NfeUnsignedXml SaleCancellation::event(const QString& justification, NfeEnvironment environment) const
{
    const Dataset& sale = m_modules.store->tblVendas;
    NfeCancellationRequest request;
    request.environment = environment;
    request.CNPJ = CnpjCharacters(m_modules.sistema->tblEmpresa.field(S("TX_CNPJ")).asString());
    request.accessKey = text(sale, "CD_NFE_CHAVE").trimmed();
    request.protocol = text(sale, "CD_NFE_PROTOCOLO").trimmed();
    request.moment = Clock::instance().now();
    request.justification = justification.trimmed();
    return NfeCancellationXml::write(request);
}

// An empty `eventProtocol` means no event was registered, and that alone decides how a failed
// transaction ends: with the protocol the sale is still marked, without it the stored sale stays
// as it was.
SaleCancellationOutcome SaleCancellation::cancel(const QString& eventProtocol)
{
    dtmStore& store = *m_modules.store;
    Dataset& sale = store.tblVendas;
    // Kept before anything changes, because the reload after a rollback may leave another sale
    // current.
    const QVariant saleId = sale.value(S("ID_VENDA"));
    Connection& db = m_modules.sistema->connection();

    SaleCancellationOutcome outcome;
    if (db.beginTransaction()) {
        // The commit is part of the condition, so a commit that fails is rolled back and reloaded
        // just like a failed deletion.
        if (removeRowsAndMark(eventProtocol) && db.commit()) {
            // The credit was changed by SQL behind the customer list's back; without this refresh
            // the list would keep the old balance.
            if (m_modules.controller && m_modules.controller->tblClientes.isActive())
                m_modules.controller->tblClientes.refresh();
            outcome.cancelled = true;
        } else {
            db.rollback();
            reloadAfterRollback();
        }
    }
    if (!outcome.cancelled && !eventProtocol.isEmpty()) {
        // Cancelled at the authority whatever happens here: the sale must
        // not stay "E" and be sent to the head office as valid.
        qCCritical(lcSaleCancellation) << "sale" << saleId << "cancelled at the authority (protocol"
                                       << eventProtocol << ") but its rows could not be removed";
        // The sale is found again by its key first; if it cannot be, the && keeps markCancelled
        // from marking whichever sale is current.
        outcome.cancelled = sale.locate(S("ID_VENDA"), saleId) && markCancelled(eventProtocol);
        outcome.message =
            outcome.cancelled
                ? QStringLiteral("A NFC-e foi cancelada na SEFAZ (protocolo %1) e a venda foi marcada como "
                                 "CANCELADA, mas os produtos e recebimentos não puderam ser apagados. "
                                 "Verifique os recebimentos desta venda.")
                      .arg(eventProtocol)
                : QStringLiteral("A NFC-e foi cancelada na SEFAZ (protocolo %1), mas a venda não pôde ser "
                                 "gravada como CANCELADA. Anote o protocolo e procure o suporte.")
                      .arg(eventProtocol);
    } else if (!outcome.cancelled) {
        outcome.message = QStringLiteral("Não foi possível cancelar a venda.");
    }
    // Logged only once the sale is stored as cancelled, also when just the mark succeeded. A log
    // that fails is a warning and does not change the outcome.
    if (outcome.cancelled) {
        if (const FileStatus logged = store.LogSaleAction(S("Cancelou")); !logged)
            qCWarning(lcSaleCancellation).noquote() << logged.message();
    }
    return outcome;
}

// Runs inside the transaction cancel has opened. A false from here leaves some rows already
// deleted, and the caller must roll back and reload.
bool SaleCancellation::removeRowsAndMark(const QString& eventProtocol)
{
    dtmStore& store = *m_modules.store;
    Dataset& sale = store.tblVendas;
    Dataset& items = store.tblVendasProdutos;
    Dataset& components = store.tblVendasComponentes;
    Dataset& receivables = store.tblVendasRecebimentos;
    for (Dataset* detail : {&items, &receivables})
        if (!detail->isActive() && !detail->open())
            return false;

    // Must come before the deletions, while the sale's items still exist.
    if (!store.FreeBilledItems(sale.field(S("ID_VENDA")).asInteger()))
        return false;
    // Deleting shrinks the dataset, so the loop takes the first item until none is left instead of
    // counting rows. An item's components go before the item itself.
    while (!items.isEmpty()) {
        items.first();
        if (components.isActive() || components.open()) {
            while (!components.isEmpty())
                if (!components.deleteRecord())
                    return false;
        }
        if (!items.deleteRecord())
            return false;
    }
    while (!receivables.isEmpty())
        if (!receivables.deleteRecord())
            return false;
    return giveBackCredit() && markCancelled(eventProtocol);
}

bool SaleCancellation::giveBackCredit()
{
    // The completion took VL_TOTAL from a store-credit customer ("F") and
    // marked it by writing VL_VENDA; a relative update keeps what other
    // counters did to the same customer meanwhile.
    const Dataset& sale = m_modules.store->tblVendas;
    // A null VL_VENDA means no finish took credit, and without a customer there is no balance to
    // correct; both count as success so that the cancellation goes on.
    if (sale.value(S("VL_VENDA")).isNull() || !hasKey(sale, S("ID_CLIENTE")))
        return true;
    // With 50.00 available and a sale of 30.00 the balance becomes 80.00. For a customer of
    // another kind the WHERE matches no row.
    return m_modules.sistema->connection().execute(
        S("UPDATE CTR_CLIENTES SET VL_DISPONIVEL = COALESCE(VL_DISPONIVEL, 0) + ? "
          "WHERE ID_CLIENTE = ? AND TP_CADASTRO = 'F'"),
        {money(sale, "VL_TOTAL").toDouble(), sale.value(S("ID_CLIENTE"))});
}

// Called inside the transaction and again, after a rollback, outside it, so it opens and commits
// nothing itself.
bool SaleCancellation::markCancelled(const QString& eventProtocol)
{
    Dataset& sale = m_modules.store->tblVendas;
    if (!sale.edit())
        return false;
    // The chain stops at the first field that refuses its value, and then nothing is posted.
    // Without an event the protocol field is cleared, so no old value stays in it.
    const bool written = sale.field(S("TP_SITUACAO")).setString(S("X")) && sale.field(S("CD_PEDIDO_CLIENTE")).clear()
                         && (eventProtocol.isEmpty() ? sale.field(S("CD_NFE_CANCELAMENTO")).clear()
                                                     : sale.field(S("CD_NFE_CANCELAMENTO")).setString(eventProtocol));
    if (written && sale.post())
        return true;
    sale.cancel();
    return false;
}

void SaleCancellation::reloadAfterRollback()
{
    // The rows in memory went ahead of the database: read what is stored.
    dtmStore& store = *m_modules.store;
    Dataset& sale = store.tblVendas;
    // An open edit is dropped before the refresh, so that values from the failed attempt are not
    // kept or posted.
    if (isEditing(sale))
        sale.cancel();
    const QVariant saleId = sale.value(S("ID_VENDA"));
    sale.refresh();
    sale.locate(S("ID_VENDA"), saleId);
    // Lists that are closed stay closed. tblPedidos is read again too, because freeing the billed
    // items may have touched orders.
    for (Dataset* ds : {&store.tblVendasProdutos, &store.tblVendasRecebimentos, &store.tblPedidos})
        if (ds->isActive())
            ds->refresh();
}

} // namespace pdv
