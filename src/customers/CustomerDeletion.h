#pragma once

#include <QString>

namespace pdv {

class Dataset;
class dtmController;

// "Apagar" of the customer window, for the current row of the customer
// list (the finance module's tblClientes):
//   the point of sale's default retail customer is refused with "NÃO É
//   POSSÍVEL APAGAR O CLIENTE PADRÃO DE VAREJO.";
//   a customer with sales (STR_VENDAS) or open instalments on its account
//   (CTR_RECEBIMENTOS not settled) is refused with a message that points
//   to inactivating it: the tables have no foreign keys, and deleting it
//   would lose the debt with the account it is booked on;
//   otherwise the customer and, while customers own their account
//   (ChartLinkMode "C"), its account in the chart of accounts (the list's
//   own delete rules) go in one transaction: either both are gone
//   or, after a failure, both are still there and the list is read again.
// Asking "Deseja apagar este registro?" is the window's.
class CustomerDeletion {
public:
    enum class Outcome { Deleted, Refused, Failed };

    static const QString DefaultCustomerMessage;
    static const QString HasDebtsMessage;

    // `defaultCustomer`: ID_CLIENTE of the point of sale's default retail
    // customer, 0 when there is none.
    CustomerDeletion(dtmController& finance, int defaultCustomer);

    // Why the current customer may not be deleted; empty when it may (or
    // when the database could not be read: Delete() then fails).
    QString Refusal() const;
    // Refusal() again (the customer may have bought since it was asked)
    // and, when nothing refuses, the deletion; the refusal's text is in
    // refusal() afterwards, for the window to show.
    Outcome Delete();
    const QString& refusal() const { return m_refusal; }

private:
    QString refusalOf(bool* failed) const;
    bool hasSalesOrOpenInstalments(bool* failed) const;

    dtmController& m_finance;
    Dataset& m_customers;
    int m_defaultCustomer;
    QString m_refusal;
};

} // namespace pdv
