/*
 * Recognises the waiting sale from three fields of its current row and holds the refusal text.
 */
#include "sales/SaleAwaitingNote.h"

#include "data/DatasetFields.h"
#include "platform/db/Dataset.h"

namespace pdv {

const QString SaleAwaitingNote::ChangeRefused = QStringLiteral(
    "A NFC-e desta venda foi enviada e aguarda resposta da SEFAZ: os produtos e os recebimentos não podem ser "
    "alterados. Finalize a venda novamente para consultar a nota, ou mantenha-a aguardando.");

bool SaleAwaitingNote::Applies(const Dataset& sale)
{
    // Without a current row there is nothing to test.
    if (!sale.isActive() || sale.isEmpty())
        return false;
    // A key or protocol made only of blanks counts as missing.
    return !text(sale, "CD_NFE_CHAVE").trimmed().isEmpty() && text(sale, "CD_NFE_PROTOCOLO").trimmed().isEmpty()
        && text(sale, "TP_SITUACAO") == QLatin1String("A");
}

} // namespace pdv
