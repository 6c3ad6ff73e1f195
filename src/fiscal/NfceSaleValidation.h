#pragma once

#include <QString>

namespace pdv {

struct DataModules;

// The checks a sale passes before its NFC-e is built, in the order the
// cashier meets them: the operation code, the customer's address data,
// then each item's code, unit, CSOSN (Simples Nacional only) and tax
// situation code. Reads the sale current in the store data module with its
// items, the company, the customer and the product list; changes nothing
// but the items' cursor (left on the first item).
class NfceSaleValidation {
public:
    explicit NfceSaleValidation(DataModules& modules);

    // The first refusal's message; empty when the sale may be issued.
    QString firstRefusal();

    static bool isValidCsosn(const QString& csosn);
    // The message of a tax situation code (CD_SITUACAO_TRIBUTARIA) that is
    // refused; empty when it is accepted.
    static QString taxSituationRefusal(const QString& situation);

private:
    QString customerRefusal();
    QString itemRefusal();

    DataModules& m_modules;
};

} // namespace pdv
