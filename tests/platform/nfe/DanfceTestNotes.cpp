#include "DanfceTestNotes.h"

#include "NfeTestSupport.h"

#include <QTimeZone>

namespace pdv::test {

NfeDocument danfceNote(bool contingency)
{
    NfeDocument d = nfeCashSale();
    d.payments.first().vPag = Currency::fromCents(6000);
    if (contingency) {
        d.ide.tpEmis = 9;
        d.ide.dhCont = d.ide.dhEmi;
        d.ide.xJust = QStringLiteral("Falha de conexão!");
    }
    const QString key = d.accessKey()->text();
    d.supplement = NfeSupplement{
        QStringLiteral("http://www4.fazenda.rj.gov.br/consultaNFCe/QRCode?p=") + key + QStringLiteral("|2|2|1|")
            + QStringLiteral("0123456789ABCDEF0123456789ABCDEF01234567"),
        QStringLiteral("www.fazenda.rj.gov.br/nfce/consulta")};
    return d;
}

DanfceStatus danfceStatus(bool contingency)
{
    DanfceStatus status;
    if (!contingency) {
        status.protocol = QStringLiteral("333240000000123");
        status.authorisedAt = QDateTime(QDate(2024, 5, 6), QTime(14, 3, 12), QTimeZone(-3 * 3600));
    }
    return status;
}

} // namespace pdv::test
