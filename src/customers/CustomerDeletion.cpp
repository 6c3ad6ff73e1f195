/*
 * Decides whether the current row of the customer list may go and deletes it, working on that row
 * throughout. Refusal() and Delete() share refusalOf(), which keeps a refusal apart from a read
 * that failed, and Delete() asks it anew, so no earlier call to Refusal() is needed. What the
 * list's delete rules did to the account is checked by a query before the commit.
 */
#include "customers/CustomerDeletion.h"

#include "data/dtmController.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

namespace pdv {

const QString CustomerDeletion::DefaultCustomerMessage = QStringLiteral("NÃO É POSSÍVEL APAGAR O CLIENTE PADRÃO DE VAREJO.");
const QString CustomerDeletion::HasDebtsMessage = QStringLiteral(
    "Este cliente tem vendas ou parcelas em aberto e não pode ser apagado. Inative-o (Situação \"Inativo\").");

CustomerDeletion::CustomerDeletion(dtmController& finance, int defaultCustomer)
    : m_finance(finance), m_customers(finance.tblClientes), m_defaultCustomer(defaultCustomer)
{
}

bool CustomerDeletion::hasSalesOrOpenInstalments(bool* failed) const
{
    Connection& db = m_customers.connection();
    const int id = m_customers.field(QStringLiteral("ID_CLIENTE")).asInteger();
    const int account = m_customers.field(QStringLiteral("ID_PLANOCONTA")).asInteger();
    const auto sales = db.selectValue(QStringLiteral("SELECT COUNT(*) FROM STR_VENDAS WHERE ID_CLIENTE = ?"), {id});
    // A failed count is flagged and answered with false, so the caller has to look at the flag
    // before taking false as "no debts".
    if (!sales) {
        *failed = true;
        return false;
    }
    if (sales->toInt() > 0)
        return true;
    // Account 0 means there is no account on which instalments could be booked.
    if (account == 0)
        return false;
    // An instalment is settled when its situation is "B"; anything else
    // still waits for money on the customer's account.
    const auto open = db.selectValue(QStringLiteral("SELECT COUNT(*) FROM CTR_RECEBIMENTOS WHERE ID_CONTA_DEBITO = ? "
                                                    "AND TP_RECEBIMENTO = 'R' AND COALESCE(TP_SITUACAO, 'A') <> 'B'"),
                                     {account});
    if (!open) {
        *failed = true;
        return false;
    }
    return open->toInt() > 0;
}

QString CustomerDeletion::Refusal() const
{
    bool failed = false;
    return refusalOf(&failed);
}

QString CustomerDeletion::refusalOf(bool* failed) const
{
    // An empty list gives no refusal; Delete() turns that case into Failed.
    if (m_customers.isEmpty())
        return {};
    const int id = m_customers.field(QStringLiteral("ID_CLIENTE")).asInteger();
    if (m_defaultCustomer != 0 && id == m_defaultCustomer)
        return DefaultCustomerMessage;
    return hasSalesOrOpenInstalments(failed) ? HasDebtsMessage : QString();
}

CustomerDeletion::Outcome CustomerDeletion::Delete()
{
    bool failed = false;
    m_refusal = refusalOf(&failed);
    if (!m_refusal.isEmpty())
        return Outcome::Refused;
    // An empty refusal is not yet permission: a failed read and an empty list give one too.
    if (failed || m_customers.isEmpty())
        return Outcome::Failed;

    Connection& db = m_customers.connection();
    // Read before the deletion, after which this row is no longer the current one.
    const int account = m_customers.field(QStringLiteral("ID_PLANOCONTA")).asInteger();
    // A transaction opened by the caller is also ended by the caller; only one begun here is
    // committed or rolled back here.
    const bool ownTransaction = !db.inTransaction();
    if (ownTransaction && !db.beginTransaction())
        return Outcome::Failed;
    bool ok = m_customers.deleteRecord();
    if (ok && account != 0 && m_finance.ChartLinkMode == QLatin1String("C")) {
        // The list's delete rules remove the account without telling how it
        // went: look, so that a customer never goes without its account.
        const auto left = db.selectValue(QStringLiteral("SELECT COUNT(*) FROM CTR_PLANOCONTAS WHERE ID_PLANOCONTA = ?"),
                                         {account});
        ok = left && left->toInt() == 0;
    }
    if (!ownTransaction)
        return ok ? Outcome::Deleted : Outcome::Failed;
    // A commit that fails takes the same way out as a failed deletion: rollback, then reading the
    // lists again.
    if (ok && db.commit())
        return Outcome::Deleted;
    db.rollback();
    // The lists dropped the rows when they deleted them: read them back.
    m_customers.refresh();
    if (m_finance.tblPlanoContas.isActive())
        m_finance.tblPlanoContas.refresh();
    return Outcome::Failed;
}

} // namespace pdv
