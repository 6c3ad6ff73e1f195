#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace pdv {

// One reason (xMotivo) of a tax-authority answer and the status code (cStat)
// beside it in the same group; cStat is empty when the group has none.
struct NfeMotivo {
    QString cStat;
    QString xMotivo;

    friend bool operator==(const NfeMotivo&, const NfeMotivo&) = default;
};

// Lists the reasons of a tax-authority answer (a SOAP envelope, a
// retConsReciNFe, a processed note...) in document order: every element
// whose local name is xMotivo, with any namespace or prefix. It never fails:
//   - an answer that embeds an XML document as escaped text (some services
//     return their result that way) is scanned inside that text too;
//   - an answer that is not well-formed (cut off, an HTML error page) is
//     scanned by its tags, so the reasons it does contain are still shown.
class NfeMotivoScanner {
public:
    static QList<NfeMotivo> scan(const QByteArray& answer);
    // Only the texts, as the NFC-e window shows them line by line.
    static QStringList motivos(const QByteArray& answer);
};

} // namespace pdv
