/*
 * Turns one sale item and its product into one line of the note. The product supplies the
 * identity, the item the quantity and money, and the context the values shared by the lines of the
 * sale. The function works only on its arguments and keeps no state between lines.
 */
#include "fiscal/NfceItemMapping.h"

#include "fiscal/NfceIcmsMapping.h"
#include "platform/db/Dataset.h"
#include "platform/text/CentRound.h"
#include "platform/text/TextRoutines.h"

namespace pdv {

std::optional<NfeItem> NfceItemMapping::map(const Dataset& item, const Dataset& product, const NfceItemContext& context,
                                            QString* error)
{
    // Done first because it is the only step that can fail, so the caller gets a whole line or
    // none.
    const std::optional<NfeIcms> icms = NfceIcmsMapping::map(product, item, context.crt, error);
    if (!icms)
        return std::nullopt;

    NfeItem line;
    NfeProduct& prod = line.prod;
    prod.cProd = product.field(QStringLiteral("CD_PRODUTO")).asString();
    prod.xProd = product.field(QStringLiteral("TX_DESCRICAO")).asString();
    prod.NCM = product.field(QStringLiteral("CD_CLASSIFICACAO_FISCAL")).asString();
    // Drops the dot of the stored code: "5.102" becomes "5102".
    prod.CFOP = DigitsOnly(context.cfop);
    prod.uCom = prod.uTrib = product.field(QStringLiteral("TX_UNIDADE_ESTOQUE")).asString();
    // Quantities are kept to four places, as the layout writes them.
    prod.qCom = prod.qTrib = Currency::fromDouble(item.field(QStringLiteral("NR_QUANTIDADE")).asFloat()).toDouble();
    prod.vUnCom = prod.vUnTrib = item.field(QStringLiteral("VL_UNITARIO")).asCurrency();
    const Currency subtotal = item.field(QStringLiteral("VL_SUBTOTAL")).asCurrency();
    prod.vProd = subtotal;
    prod.vDesc = item.field(QStringLiteral("VL_DESCONTO")).asCurrency();

    // For a subtotal of 200.00 and a rate of 31.45 this gives 62.90.
    line.vTotTrib = CentRound(subtotal * (context.approximateTaxPercent / 100.0));
    line.icms = *icms;

    NfeIpi ipi;
    ipi.CST = QStringLiteral("00");
    ipi.vBC = item.field(QStringLiteral("VL_TOTAL")).asCurrency();
    ipi.pIPI = item.field(QStringLiteral("PR_IPI")).asFloat();
    ipi.vIPI = item.field(QStringLiteral("VL_IPI")).asCurrency();
    line.ipi = ipi;
    return line;
}

} // namespace pdv
