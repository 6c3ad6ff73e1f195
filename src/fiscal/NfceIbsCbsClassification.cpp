/*
 * Loads the classification table into memory and answers from there which class applies to an
 * item. read() spreads the rows over two maps, by product and by operation, and one value for the
 * store; of() then searches them without touching the database. One bad row abandons the whole
 * reading, so a caller gets either every row or none. That keeps an item from silently falling
 * back to a more general class because its own row was skipped.
 */
#include "fiscal/NfceIbsCbsClassification.h"

#include "platform/db/Connection.h"

#include <QLoggingCategory>
#include <QRegularExpression>

namespace pdv {

namespace {

Q_LOGGING_CATEGORY(lcIbsCbsClassification, "pdv.fiscal.ibscbs")

bool digitsOfLength(const QString& text, int length)
{
    // Compiled once for all calls. The class [0-9] admits ASCII digits only, whereas
    // QChar::isDigit would also accept those of other scripts.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return text.size() == length && digits.match(text).hasMatch();
}

} // namespace

std::optional<NfceIbsCbsClassification> NfceIbsCbsClassification::read(Connection& connection, QString* error)
{
    // The single exit for failures: it logs the message, passes it on if the caller gave a place
    // for it, and returns nullopt.
    const auto fail = [error](const QString& message) -> std::optional<NfceIbsCbsClassification> {
        if (error)
            *error = message;
        qCWarning(lcIbsCbsClassification).noquote() << "classification not read:" << message;
        return std::nullopt;
    };
    // The column order matters, since the loop reads by position. With the order by id, the later
    // of two rows for the same target is the one reported as the repetition.
    const std::optional<ResultRows> rows = connection.select(QStringLiteral(
        "SELECT ID_CLASSIFICACAO, ID_PRODUTO, ID_CFOP, CD_CST, CD_CLASSTRIB, PC_REDUCAO "
        "FROM PDV_IBSCBS_CLASSIFICACAO ORDER BY ID_CLASSIFICACAO"));
    if (!rows)
        return fail(QStringLiteral("Não foi possível ler a classificação do IBS/CBS dos produtos "
                                   "(tabela PDV_IBSCBS_CLASSIFICACAO). Execute o pdv-setup para atualizar o "
                                   "banco de dados; a nota não foi enviada."));
    NfceIbsCbsClassification result;
    for (const QVariantList& row : rows->rows) {
        const qint64 id = row.value(0).toLongLong();
        IbsCbsClassification c;
        c.cst = row.value(3).toString().trimmed();
        c.classTrib = row.value(4).toString().trimmed();
        // NULL means no reduction. A NULL code, by contrast, becomes an empty text and fails the
        // length check below.
        c.reductionPercent = row.value(5).isNull() ? 0.0 : row.value(5).toDouble();
        // Both limits are accepted: 0 and 100 pass, 100.5 does not.
        if (!digitsOfLength(c.cst, 3) || !digitsOfLength(c.classTrib, 6) || c.reductionPercent < 0
            || c.reductionPercent > 100)
            return fail(QStringLiteral("A classificação %1 do IBS/CBS é inválida (CST \"%2\", cClassTrib \"%3\", "
                                       "redução %4%): o CST tem 3 dígitos, o cClassTrib 6 e a redução vai de 0 a "
                                       "100. Corrija a classificação; a nota não foi enviada.")
                            .arg(id)
                            .arg(c.cst, c.classTrib)
                            .arg(c.reductionPercent));
        const bool product = !row.value(1).isNull();
        const bool operation = !row.value(2).isNull();
        if (product && operation)
            return fail(QStringLiteral("A classificação %1 do IBS/CBS indica produto e CFOP ao mesmo tempo; "
                                       "indique um só. A nota não foi enviada.")
                            .arg(id));
        // A null `list` stands for the store's row. With ID_CFOP 12 and no product, the row goes
        // to m_operations under key 12; with neither set, the key is 0 and serves no lookup.
        QHash<qint64, IbsCbsClassification>* list =
            product ? &result.m_products : operation ? &result.m_operations : nullptr;
        const qint64 key = product ? row.value(1).toLongLong() : operation ? row.value(2).toLongLong() : 0;
        // Checked before storing, because QHash::insert would replace the earlier row without
        // notice.
        const bool repeated = list ? list->contains(key) : result.m_store.has_value();
        if (repeated)
            return fail(QStringLiteral("Há mais de uma classificação do IBS/CBS para %1 (a classificação %2 "
                                       "repete outra). Deixe uma só; a nota não foi enviada.")
                            .arg(product ? QStringLiteral("o produto %1").arg(key)
                                 : operation ? QStringLiteral("o CFOP %1").arg(key)
                                             : QStringLiteral("a loja"))
                            .arg(id));
        if (list)
            list->insert(key, c);
        else
            result.m_store = c;
    }
    return result;
}

IbsCbsClassification NfceIbsCbsClassification::of(qint64 productId, qint64 cfopId) const
{
    // The order of the lookups is the precedence: if product 7 and operation 12 both have rows,
    // of(7, 12) returns the operation's.
    if (const auto it = m_operations.constFind(cfopId); it != m_operations.constEnd())
        return *it;
    if (const auto it = m_products.constFind(productId); it != m_products.constEnd())
        return *it;
    return m_store.value_or(IbsCbsClassification{});
}

} // namespace pdv
