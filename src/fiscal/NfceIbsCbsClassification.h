#pragma once

#include "platform/nfe/NfeIbsCbsRules.h"

#include <QHash>
#include <QString>

#include <optional>

namespace pdv {

class Connection;

// The IBS/CBS classification of the shop's items, from the point of sale's
// own table PDV_IBSCBS_CLASSIFICACAO (the suite's product and CFOP tables
// have no such columns and the head office does not send them):
//   - a row naming an operation (ID_CFOP) wins: it states that the
//     operation itself changes how every good is taxed (a gift, a return),
//     which no product's own class can know;
//   - otherwise a row naming the product (ID_PRODUTO);
//   - otherwise the store's row (neither column set);
//   - without a store row, full taxation (CST 000, cClassTrib 000001), the
//     law's general rule.
// Rows are read once per note; a row whose codes are not three and six
// digits, or two rows for the same product, operation or the store, make
// the reading fail with a message: a wrong code would only come back as a
// rejection after the note was signed and sent.
class NfceIbsCbsClassification {
public:
    // nullopt with the cashier's message in `error` when the table cannot
    // be read or holds a row described above.
    static std::optional<NfceIbsCbsClassification> read(Connection& connection, QString* error);

    IbsCbsClassification of(qint64 productId, qint64 cfopId) const;

private:
    std::optional<IbsCbsClassification> m_store;
    QHash<qint64, IbsCbsClassification> m_products;
    QHash<qint64, IbsCbsClassification> m_operations;
};

} // namespace pdv
