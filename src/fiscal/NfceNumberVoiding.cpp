/*
 * Builds unsigned requests to void note numbers, either for a given range or for the number of the
 * sale tblVendas stands on. For a sale the steps are meant to run in order: the refusal, the
 * warning to confirm, the request, and the mark once the number is voided. Each step reads the
 * current row afresh, so the row must not move in between. Signing and sending are left to the
 * caller.
 */
#include "fiscal/NfceNumberVoiding.h"

#include "data/DataModules.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"
#include "platform/nfe/NfeVoidingXml.h"
#include "platform/nfe/WebServiceAddresses.h"
#include "platform/text/Clock.h"
#include "platform/text/TaxpayerNumbers.h"
#include "platform/text/TextRoutines.h"

namespace pdv {

const QString NfceNumberVoiding::HoleJustification = QStringLiteral("NÚMERO NÃO UTILIZADO POR FALHA TÉCNICA");

namespace {

QString text(const Dataset& sale, const char* name)
{
    return sale.field(QString::fromLatin1(name)).asString().trimmed();
}

} // namespace

NfceNumberVoiding::NfceNumberVoiding(DataModules& modules, const NfceIssueSettings& settings)
    : m_modules(modules)
    , m_settings(settings)
{
}

NfeUnsignedXml NfceNumberVoiding::request(int first, int last, const QString& justification, int series) const
{
    NfeVoidingRequest request;
    // The environment comes from the note settings, whereas state and layout come from the web
    // service settings.
    request.environment = m_settings.note.environment;
    request.cUF = WebServiceAddresses::stateCode(m_settings.webService.state).toInt();
    // The year is that of the clock at the time of the request, not of the sale's date.
    request.year = Clock::instance().today().year();
    request.CNPJ = CnpjCharacters(m_modules.sistema->tblEmpresa.field(QStringLiteral("TX_CNPJ")).asString());
    request.mod = 65;
    request.serie = series;
    request.first = first;
    request.last = last;
    request.justification = justification;
    return NfeVoidingXml::write(request, m_settings.webService.layout);
}

QString NfceNumberVoiding::saleRefusal() const
{
    const Dataset& sale = m_modules.store->tblVendas;
    if (!sale.isActive() || sale.isEmpty())
        return QStringLiteral("Nenhuma venda selecionada.");
    const QString number = text(sale, "CD_NFCE");
    // toInt() gives 0 for blank or non-numeric text, so this one test covers a missing number and
    // an unreadable one.
    if (number.toInt() <= 0)
        return QStringLiteral("Esta venda não tem número de NFC-e para inutilizar.");
    const QString state = text(sale, "TP_SITUACAO");
    // Tested before the note fields, so that a voided sale gets this message even if it carries a
    // key or protocol.
    if (state == QLatin1String("I"))
        return QStringLiteral("O número %1 desta venda já foi INUTILIZADO.").arg(number);
    // Any one of these signs is enough. A key without a protocol already blocks the voiding,
    // because the note may still reach the authority.
    if (!text(sale, "CD_NFE_PROTOCOLO").isEmpty() || !text(sale, "CD_NFE_CHAVE").isEmpty()
        || state == QLatin1String("E") || state == QLatin1String("X"))
        return QStringLiteral("A NFC-e %1 desta venda foi emitida: o número está em uso e não pode ser inutilizado.")
            .arg(number);
    return {};
}

QString NfceNumberVoiding::saleWarning() const
{
    const Dataset& sale = m_modules.store->tblVendas;
    const QString state = text(sale, "TP_SITUACAO");
    // A blank situation is treated like "A", so such a sale also asks for confirmation.
    if (state != QLatin1String("A") && !state.isEmpty())
        return {};
    return QStringLiteral("A venda %1 está AGUARDANDO. Inutilizado o número %2, ela não poderá ser emitida com "
                          "ele. Confirma a inutilização?")
        .arg(text(sale, "CD_VENDA"), text(sale, "CD_NFCE"));
}

NfeUnsignedXml NfceNumberVoiding::saleRequest(const QString& justification, int series) const
{
    // Call this after saleRefusal() came back empty: a sale without a readable number would give a
    // request for 0.
    const int number = text(m_modules.store->tblVendas, "CD_NFCE").toInt();
    return request(number, number, justification, series);
}

bool NfceNumberVoiding::markSaleVoided()
{
    Dataset& sale = m_modules.store->tblVendas;
    // The chain stops at the first step that fails, so nothing is posted unless the new situation
    // was accepted.
    if (sale.edit() && sale.field(QStringLiteral("TP_SITUACAO")).setString(QStringLiteral("I")) && sale.post())
        return true;
    // A failure after edit() can leave the row in editing; cancelling drops the pending "I" and
    // returns the dataset to browsing.
    if (sale.state() != Dataset::State::Browse)
        sale.cancel();
    return false;
}

} // namespace pdv
