/*
 * Selects open store-credit instalments into the shared receivables dataset and settles the one
 * under the cursor. The constructor keeps the dataset's SQL and open state, Select replaces the
 * SQL, and the destructor puts both back. SettleCurrent works on the rows Select listed: it checks
 * their order and the cash date, has the charges computed, then claims and posts the row in one
 * transaction. Select also remembers its criteria, so that a lost race can list the same selection
 * again.
 */
#include "StoreCreditReceipts.h"

#include "InstalmentCharges.h"

#include "data/DataModules.h"
#include "data/dtmController.h"
#include "data/dtmStore.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

#include <QLoggingCategory>

namespace pdv {

namespace {

Q_LOGGING_CATEGORY(lcCrediario, "pdv.crediario")

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// The payment form is the receivable's ID_FORMA_CREDITO; the point of
// sale's own sales name theirs in ID_FORMA_DEBITO only.
const QString kSelectSql = QStringLiteral(
    "SELECT R.*, F.TX_DESCRICAO AS TX_FORMA_RECEBIMENTO FROM CTR_RECEBIMENTOS R "
    "LEFT JOIN CTR_FORMASRECEBIMENTO F ON F.ID_FORMARECEBIMENTO = COALESCE(R.ID_FORMA_CREDITO, R.ID_FORMA_DEBITO) "
    "WHERE R.TP_RECEBIMENTO = 'R' AND COALESCE(R.VL_RECEBIMENTO, 0) = 0");
// hasEarlierOpen takes the row order as the settling order. The receivable's key comes last so
// that instalments with the same due date and document still have one fixed order.
const QString kOrder = QStringLiteral(" ORDER BY R.DT_VENCIMENTO, R.CD_DEBITO, R.ID_RECEBIMENTO");

// Takes the instalment only while nothing has been received for it: the
// check and the write are one statement, so two counters cannot both pass.
const QString kTakeSql = QStringLiteral("UPDATE CTR_RECEBIMENTOS SET VL_RECEBIMENTO = ? "
                                        "WHERE ID_RECEBIMENTO = ? AND COALESCE(VL_RECEBIMENTO, 0) = 0");

// A typed "%" or "_" is a character like any other, not a wildcard.
QString prefixPattern(const QString& typed)
{
    // The backslash is doubled first; done later, it would double the backslashes put before "%"
    // and "_". Typed "A_1" becomes "A\_1%", which finds "A_10" but not "AB10". The SQL must name
    // the backslash in its ESCAPE clause.
    QString escaped = typed;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return escaped + QLatin1Char('%');
}

// NULL and zero both count as nothing received, matching the COALESCE tests in kSelectSql and
// kTakeSql. The three must agree, or a listed row could be judged settled.
bool isOpen(const QVariant& received)
{
    return received.isNull() || Currency::fromDouble(received.toDouble()) == Currency();
}

} // namespace

const QString StoreCreditReceipts::NothingOpenMessage =
    QStringLiteral("Não existem recebimentos em aberto para esta seleção.");
const QString StoreCreditReceipts::EarlierOpenMessage =
    QStringLiteral("Existem recebimentos em aberto com data de vencimento posterior ao vencimento selecionado.");
const QString StoreCreditReceipts::AlreadyReceivedMessage =
    QStringLiteral("Esta parcela já foi recebida em outro caixa. A lista foi atualizada.");
const QString StoreCreditReceipts::NoCashDateMessage = QStringLiteral("Erro na Data do Caixa");
const QString StoreCreditReceipts::NoListMessage =
    QStringLiteral("Selecione as parcelas em aberto antes de baixar uma parcela.");

StoreCreditReceipts::StoreCreditReceipts(DataModules& modules) : m_modules(modules)
{
    // The SQL and the open state are read before closing, as restoreInstalments needs both to give
    // the dataset back as it was.
    Dataset& ds = instalments();
    m_wasOpen = ds.isActive();
    m_formerSql = ds.sql();
    ds.close();
}

StoreCreditReceipts::~StoreCreditReceipts()
{
    restoreInstalments();
}

void StoreCreditReceipts::restoreInstalments()
{
    Dataset& ds = instalments();
    ds.checkBrowseMode();
    ds.close();
    ds.setSql(m_formerSql);
    if (m_wasOpen)
        ds.open();
}

Dataset& StoreCreditReceipts::instalments() const
{
    return m_modules.controller->tblRecebimentos;
}

StoreCreditReceipts::Result StoreCreditReceipts::Select(const Criteria& criteria)
{
    // Without a criterion the dataset is left alone, so an earlier list stays on screen and can
    // still be settled.
    if (criteria.isEmpty())
        return {Outcome::NothingAsked, {}};
    Dataset& ds = instalments();
    ds.checkBrowseMode();
    ds.close();
    QString sql = kSelectSql;
    if (criteria.customerAccount) {
        // Each criterion adds its condition together with its parameter, so the SQL holds no
        // placeholder without a value.
        sql += QStringLiteral(" AND R.ID_CONTA_DEBITO = :ID_CONTA_DEBITO");
        ds.setParam(S("ID_CONTA_DEBITO"), *criteria.customerAccount);
    }
    if (!criteria.sale.isEmpty()) {
        sql += QStringLiteral(" AND R.CD_CREDITO LIKE :CD_CREDITO ESCAPE '\\'");
        ds.setParam(S("CD_CREDITO"), prefixPattern(criteria.sale));
    }
    if (!criteria.document.isEmpty()) {
        sql += QStringLiteral(" AND R.CD_DEBITO LIKE :CD_DEBITO ESCAPE '\\'");
        ds.setParam(S("CD_DEBITO"), prefixPattern(criteria.document));
    }
    ds.setSql(sql + kOrder);
    // Remembered before opening, because SettleCurrent repeats this selection when another counter
    // was faster.
    m_last = criteria;
    if (!ds.open())
        return {Outcome::Failed, {}};
    if (ds.isEmpty()) {
        ds.close();
        return {Outcome::NothingOpen, NothingOpenMessage};
    }
    return {Outcome::Done, {}};
}

bool StoreCreditReceipts::hasEarlierOpen(int recNo) const
{
    const Dataset& ds = instalments();
    // Record numbers start at 1: for row 3, rows 1 and 2 are checked, and the first row has
    // nothing before it. Rows settled earlier in this list remain in it but no longer count as
    // open.
    for (int earlier = 1; earlier < recNo; ++earlier) {
        if (isOpen(ds.valueAt(earlier, S("VL_RECEBIMENTO"))))
            return true;
    }
    return false;
}

StoreCreditReceipts::Result StoreCreditReceipts::SettleCurrent()
{
    Dataset& ds = instalments();
    if (!ds.isActive() || ds.isEmpty())
        return {Outcome::NoList, NoListMessage};
    const int recNo = ds.recNo();
    if (!isOpen(ds.value(S("VL_RECEBIMENTO"))))
        return {Outcome::Done, {}}; // settled here already: stays listed until the next selection
    if (hasEarlierOpen(recNo))
        return {Outcome::EarlierOpen, EarlierOpenMessage};
    Dataset& pointOfSale = m_modules.store->tblPontosVenda;
    // A closed point-of-sale dataset gives an invalid date, which ends in NoCashDate just like an
    // empty DT_CAIXA.
    const QDate cashDate = pointOfSale.isActive() ? pointOfSale.field(S("DT_CAIXA")).asDate() : QDate();
    if (!cashDate.isValid())
        return {Outcome::NoCashDate, NoCashDateMessage};

    const auto money = [&ds](const char* field) { return ds.field(S(field)).asCurrency(); };
    // The amounts are matched to the members of Instalment by position; a change of order there
    // must be repeated here.
    const InstalmentCharges charges = InstalmentCharges::Compute(
        {ds.field(S("DT_VENCIMENTO")).asDate(), money("VL_DOCUMENTO"), money("VL_BOLETO_MULTA"), money("VL_BOLETO_JUROS"),
         money("VL_BOLETO_DESCONTO_FIXO"), money("VL_BOLETO_TAXA"), money("VL_DESCONTO"), money("VL_MULTA"),
         money("VL_JUROS")},
        cashDate);
    const int id = ds.field(S("ID_RECEBIMENTO")).asInteger();

    Connection& c = ds.connection();
    if (!c.beginTransaction())
        return {Outcome::Failed, {}};
    // The number of rows written tells a lost race from a failure: success with 0 rows means the
    // WHERE clause found an amount already received.
    int taken = 0;
    bool ok = false;
    {
        // A counter that met the other's open transaction on this row gets
        // an update conflict once that one commits: that is "already
        // received", not an error to show.
        Connection::QuietScope quiet(c);
        ok = c.execute(kTakeSql, {charges.received.toDouble(), id}, &taken);
    }
    if (!ok || taken == 0) {
        // The error is taken before the rollback, which runs on the same connection and could
        // replace it. As QuietScope has kept it quiet, a real error has to be reported explicitly
        // below.
        const DbError error = c.lastError();
        c.rollback();
        if (ok || error.isConcurrentUpdate()) {
            qCInfo(lcCrediario) << "instalment" << id << "was received at another counter";
            Select(m_last);
            return {Outcome::AlreadyReceived, AlreadyReceivedMessage};
        }
        c.report(error);
        return {Outcome::Failed, {}};
    }

    // The row is now claimed but the transaction is still open, so the date, charges and amount
    // posted here are committed together with the claim, or not at all.
    ok = ds.edit();
    if (ok) {
        ds.field(S("DT_RECEBIMENTO")).setDateTime(cashDate.startOfDay());
        ds.field(S("VL_DESCONTO")).setCurrency(charges.discount);
        ds.field(S("VL_MULTA")).setCurrency(charges.fine);
        ds.field(S("VL_JUROS")).setCurrency(charges.interest);
        ds.field(S("VL_RECEBIMENTO")).setCurrency(charges.received);
        ok = ds.post();
    }
    if (ok)
        ok = c.commit();
    if (!ok) {
        if (c.inTransaction())
            c.rollback();
        // A row still in edit or insert means edit or post failed, and cancel drops the values set
        // above.
        if (ds.state() != Dataset::State::Browse)
            ds.cancel();
        else
            ds.refresh(); // posted but not committed: show what the database holds
        return {Outcome::Failed, {}};
    }
    return {Outcome::Done, {}};
}

} // namespace pdv
