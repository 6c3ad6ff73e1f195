/*
 * Keeps the two mirror rows of a relation in step by writing or deleting both inside one
 * transaction. Relate() checks its arguments and looks for an existing row before it appends
 * through the dataset, while Remove() runs SQL on the dataset's connection. After the transaction
 * both refresh the dataset whatever the result, so it does not go on showing rows that were rolled
 * back.
 */
#include "customers/CustomerRelations.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

#include <utility>

namespace pdv {

namespace {

// Runs `work` in a transaction of its own unless the caller has one open.
template <typename Work>
bool inTransaction(Connection& db, Work work)
{
    const bool own = !db.inTransaction();
    if (own && !db.beginTransaction())
        return false;
    const bool ok = work();
    // Inside a caller's transaction the result is only passed on; undoing a half-done pair is up
    // to whoever opened it.
    if (!own)
        return ok;
    if (ok && db.commit())
        return true;
    db.rollback();
    return false;
}

} // namespace

// The flag is set on failure but not cleared, so it must start as false.
bool CustomerRelations::related(int customer, int relatedTo, bool* failed)
{
    const auto count = m_relations.connection().selectValue(
        QStringLiteral("SELECT COUNT(*) FROM CTR_CLIENTES_RELACOES WHERE ID_CLIENTE = ? AND ID_RELACAO = ?"),
        {customer, relatedTo});
    if (!count)
        *failed = true;
    return count && count->toInt() > 0;
}

bool CustomerRelations::Relate(int customer, int relatedTo)
{
    if (customer == 0 || relatedTo == 0 || customer == relatedTo || !m_relations.isActive())
        return false;
    bool failed = false;
    // One direction is enough to look up, because the two rows are stored together.
    if (related(customer, relatedTo, &failed))
        return true;
    if (failed)
        return false;
    const bool ok = inTransaction(m_relations.connection(), [&] {
        // Relating 3 to 7 posts (3, 7) and then (7, 3).
        for (const auto& [from, to] : {std::pair{customer, relatedTo}, std::pair{relatedTo, customer}}) {
            if (!m_relations.append())
                return false;
            m_relations.field(QStringLiteral("ID_CLIENTE")).setInteger(from);
            m_relations.field(QStringLiteral("ID_RELACAO")).setInteger(to);
            if (!m_relations.post()) {
                // Drops the row that would not post, so no unfinished insert is left in the
                // dataset when it is refreshed.
                m_relations.cancel();
                return false;
            }
        }
        return true;
    });
    m_relations.refresh();
    return ok;
}

bool CustomerRelations::Remove(int customer, int relatedTo)
{
    Connection& db = m_relations.connection();
    const QString remove = QStringLiteral("DELETE FROM CTR_CLIENTES_RELACOES WHERE ID_CLIENTE = ? AND ID_RELACAO = ?");
    const bool ok = inTransaction(db, [&] {
        return db.execute(remove, {relatedTo, customer}) && db.execute(remove, {customer, relatedTo});
    });
    m_relations.refresh();
    return ok;
}

} // namespace pdv
