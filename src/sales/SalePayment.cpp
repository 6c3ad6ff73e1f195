/*
 * Turns a sale's total and payment term into receivables, adjusts those receivables, and handles
 * the amount tendered and the payment forms on offer. Launching checks the sale, reads the term,
 * then either replaces the receivables with instalments or appends one with a fixed due day. The
 * steps share the store module's current sale and its receivables, and move the current row as
 * they work. A private step that refuses leaves its text in m_refusal and returns false; outcome()
 * turns both into the result the caller sees. A false without a text means that a step failed
 * without a refusal.
 */
#include "SalePayment.h"
#include "SaleAwaitingNote.h"

#include "StoreCreditBookletNumber.h"

#include "data/DatasetFields.h"
#include "data/dtmController.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"
#include "platform/db/Connection.h"
#include "platform/text/CentRound.h"
#include "platform/text/FormatFloat.h"
#include "platform/ui/Dialogs.h"

#include <QLoggingCategory>
#include <algorithm>
#include <optional>
#include <vector>

Q_LOGGING_CATEGORY(lcPayment, "pdv.sales.payment")

namespace pdv {

namespace {

const QString kTotal = QStringLiteral("VL_TOTAL");
const QString kDocumentValue = QStringLiteral("VL_DOCUMENTO");
const QString kReceivedValue = QStringLiteral("VL_RECEBIMENTO");
const QString kDueDate = QStringLiteral("DT_VENCIMENTO");
const QString kSituation = QStringLiteral("TP_SITUACAO");
const QString kReceivableKey = QStringLiteral("ID_RECEBIMENTO");

// The term columns hold the day counts of twelve instalments at most.
constexpr int kTermDayColumns = 12;

// Whole units, cut toward zero.
Currency withoutCents(Currency amount)
{
    // The integer division drops the fraction before the amount is scaled back, so 33.34 becomes
    // 33.00.
    return Currency::fromUnits(amount.units() / Currency::UnitsPerWhole * Currency::UnitsPerWhole);
}

// The receivable's amount; a settled instalment was received in full, so
// its received amount follows the amount when the two were equal.
void setInstalmentValue(Dataset& receivable, Currency value)
{
    // Must be worked out before the new amount is written, because afterwards the two values would
    // differ and a settled instalment would look partly received.
    const bool settledInFull = receivable.field(kSituation).asString() == QLatin1String("B")
                               && money(receivable, kReceivedValue) == money(receivable, kDocumentValue);
    receivable.field(kDocumentValue).setCurrency(value);
    if (settledInFull)
        receivable.field(kReceivedValue).setCurrency(value);
}

bool postOrCancel(Dataset& ds)
{
    // A row that fails to post is cancelled, so the dataset does not stay in edit or insert mode
    // for the next step.
    if (ds.post())
        return true;
    ds.cancel();
    return false;
}

// The receivables' positions (recNo) in due-date order; rows due the same
// day keep their order in the grid.
std::vector<int> dueDateOrder(const Dataset& receivables)
{
    std::vector<int> rows(static_cast<size_t>(receivables.recordCount()));
    // Positions count from 1, as moveTo and valueAt expect, while the vector counts from 0.
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<int>(i) + 1;
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        return receivables.valueAt(a, kDueDate).toDateTime() < receivables.valueAt(b, kDueDate).toDateTime();
    });
    return rows;
}

// The number in a text, blanks around it ignored; a text that is not a whole number gives 0.
qint64 wholeNumber(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

// Restores the current receivable (by key) when it goes out of scope.
class KeepCurrentReceivable {
public:
    explicit KeepCurrentReceivable(Dataset& receivables)
        : m_receivables(receivables)
        , m_key(receivables.isEmpty() ? QVariant() : receivables.value(kReceivableKey))
    {
    }
    ~KeepCurrentReceivable()
    {
        // A dataset still in edit or insert mode is left where it is, since moving away would
        // disturb the pending row.
        if (!m_key.isNull() && m_receivables.state() == Dataset::State::Browse)
            m_receivables.locate(kReceivableKey, m_key);
    }
    KeepCurrentReceivable(const KeepCurrentReceivable&) = delete;
    KeepCurrentReceivable& operator=(const KeepCurrentReceivable&) = delete;

private:
    Dataset& m_receivables;
    QVariant m_key;
};

} // namespace

// The payment term of the sale as read from CTR_PRAZOSRECEBIMENTO.
struct SalePayment::Term {
    QString kind; // "P" instalments, "F" fixed day
    int instalments = 0;
    int fixedDay = 0;
    int days[kTermDayColumns] = {};
};

SalePayment::SalePayment(DataModules& modules)
    : confirm([](const QString& question) { return Dialogs::instance().confirm(question); })
    , m_modules(modules)
{
}

Dataset& SalePayment::sale() const
{
    return m_modules.store->tblVendas;
}

Dataset& SalePayment::receivables() const
{
    return m_modules.store->tblVendasRecebimentos;
}

// Keeps the message for outcome() and returns false, so a step can refuse and leave in one
// statement.
bool SalePayment::refuse(const QString& message)
{
    m_refusal = message;
    return false;
}

SaleRuleResult SalePayment::outcome(bool done)
{
    SaleRuleResult result{done, {}};
    if (!m_refusal.isEmpty())
        result.messages << m_refusal;
    // Cleared after use, otherwise the next operation would report this refusal again.
    m_refusal.clear();
    return result;
}

// ---------------------------------------------------------------------------
// "Lançar Recebimentos"

SaleRuleResult SalePayment::LancarRecebimentos()
{
    // Tested before anything is posted or deleted, so a sale in this state keeps its receivables
    // as they are.
    if (SaleAwaitingNote::Applies(sale()))
        return SaleRuleResult::refused(SaleAwaitingNote::ChangeRefused);
    return outcome(launchReceivables());
}

bool SalePayment::launchReceivables()
{
    // An item still being inserted is posted first; if that fails, the launch stops before any
    // receivable is touched.
    Dataset& items = m_modules.store->tblVendasProdutos;
    if (items.state() == Dataset::State::Insert && !items.post())
        return false;

    const Dataset& s = sale();
    // A zero or negative total needs no receivable. This and the field checks below run before the
    // first change to the receivables.
    if (!(money(s, kTotal) > Currency()))
        return refuse(QStringLiteral("Não é necessário lançar recebimentos para esta venda."));
    if (s.field(QStringLiteral("ID_FORMARECEBIMENTO")).isNull())
        return refuse(QStringLiteral("Selecione a Forma de Recebimento"));
    if (s.field(QStringLiteral("ID_PRAZORECEBIMENTO")).isNull())
        return refuse(QStringLiteral("Selecione o Prazo de Recebimento"));
    if (s.field(QStringLiteral("ID_CONTA_CREDITO")).isNull())
        return refuse(QStringLiteral("Selecione a Conta de Recebimento"));

    const std::optional<Term> term = readTerm(s.value(QStringLiteral("ID_PRAZORECEBIMENTO")));
    // A term that is missing from the table and one of an unknown kind get the same message as no
    // term at all, so past this point the kind is either "P" or "F".
    if (!term || (term->kind != QLatin1String("P") && term->kind != QLatin1String("F")))
        return refuse(QStringLiteral("Selecione o Prazo de Recebimento"));

    makeCustomerCurrent();
    const bool done = term->kind == QLatin1String("P") ? generateInstalments(*term) : appendFixedDayReceivable(*term);
    // Both ways leave the current row on the last one they touched, so the list goes back to its
    // top, also after a failure, unless a row is still being edited.
    if (receivables().state() == Dataset::State::Browse)
        receivables().first();
    return done;
}

std::optional<SalePayment::Term> SalePayment::readTerm(const QVariant& termId) const
{
    // Read from the table, not from the screen's list: the list may be
    // filtered or stale, and the term decides money.
    const auto rows = m_modules.sistema->connection().select(
        QStringLiteral("SELECT * FROM CTR_PRAZOSRECEBIMENTO WHERE ID_PRAZORECEBIMENTO = ?"), {termId});
    if (!rows || rows->isEmpty()) {
        qCWarning(lcPayment) << "payment term" << termId << "not found";
        return std::nullopt;
    }
    Term term;
    // Trimmed because the caller compares the kind with single letters, and padding would make "P
    // " an unknown kind.
    term.kind = rows->value(0, QStringLiteral("TP_PRAZO")).toString().trimmed();
    term.instalments = rows->value(0, QStringLiteral("NR_PARCELAS")).toInt();
    term.fixedDay = rows->value(0, QStringLiteral("NR_DIA")).toInt();
    // Columns are numbered from 1 and the array from 0: NR_PRAZO_1 lands in days[0], the first
    // instalment.
    for (int n = 1; n <= kTermDayColumns; ++n)
        term.days[n - 1] = rows->value(0, QStringLiteral("NR_PRAZO_%1").arg(n)).toInt();
    return term;
}

// Moves the customer list to the sale's customer. A missing module, a closed list or a sale
// without customer leaves the list where it is, and the launch goes on.
void SalePayment::makeCustomerCurrent()
{
    if (!m_modules.controller)
        return;
    Dataset& customers = m_modules.controller->tblClientes;
    const QVariant customer = sale().value(QStringLiteral("ID_CLIENTE"));
    if (customers.isActive() && !customer.isNull())
        customers.locate(QStringLiteral("ID_CLIENTE"), customer);
}

// True when the sale's payment form is the one the point of sale names as its store credit form.
// With no point of sale row or no such form set it is false, and the instalments get no booklet
// number.
bool SalePayment::isStoreCreditForm() const
{
    const Dataset& pointOfSale = m_modules.store->tblPontosVenda;
    if (!pointOfSale.isActive() || pointOfSale.isEmpty())
        return false;
    const QVariant storeCredit = pointOfSale.value(QStringLiteral("ID_FORMA_CREDIARIO"));
    return !storeCredit.isNull() && storeCredit.toInt() == sale().field(QStringLiteral("ID_FORMARECEBIMENTO")).asInteger();
}

bool SalePayment::generateInstalments(const Term& term)
{
    // Also keeps the division of the total below from having zero as its divisor.
    if (term.instalments <= 0)
        return refuse(QStringLiteral("Prazo de Recebimento sem o NÚMERO DE PARCELAS"));
    // The loop reads one day count per instalment, so a higher number would run past the end of
    // the array.
    if (term.instalments > kTermDayColumns)
        return refuse(QStringLiteral("O Prazo de Recebimento tem %1 parcelas, mas só há prazos para %2.")
                          .arg(term.instalments)
                          .arg(kTermDayColumns));

    Connection& connection = m_modules.sistema->connection();
    StoreCreditBookletNumber booklet(connection);
    // Set only for store credit; from here on, having a value is what tells the loop to number the
    // instalments.
    std::optional<int> bookletAccount;
    if (isStoreCreditForm()) {
        bookletAccount = booklet.CashAccountOf(m_modules.store->tblPontosVenda.value(QStringLiteral("ID_CONTA_CREDITO")));
        if (!bookletAccount)
            return refuse(QStringLiteral("Não há Conta Caixa ligada à Conta de Recebimento do ponto de venda para "
                                         "numerar o carnê."));
    }

    if (!deleteReceivables())
        return false;

    Dataset& s = sale();
    Dataset& r = receivables();
    const Currency total = money(s, kTotal);
    // Rounded to cents once and used for every instalment, so the sum may miss the total by a few
    // cents either way: 200.00 in three gives 66.67 each, 0.01 too much.
    const Currency instalment = CentRound(total / static_cast<double>(term.instalments));
    const QDate saleDate = s.field(QStringLiteral("DT_VENDA")).asDate();
    for (int n = 1; n <= term.instalments; ++n) {
        if (!r.append())
            return false;
        const int days = term.days[n - 1];
        r.field(QStringLiteral("NR_PARCELA")).setInteger(n);
        r.field(QStringLiteral("NR_PARCELAS")).setInteger(term.instalments);
        r.field(kDocumentValue).setCurrency(instalment);
        r.field(kDueDate).setDateTime(saleDate.addDays(days).startOfDay());
        // Zero days means paid at the sale: the instalment is entered as received in full, on the
        // sale's cash date. The equal amounts let setInstalmentValue() keep both in step if the
        // remainder lands here.
        if (days == 0) {
            r.field(kReceivedValue).setCurrency(instalment);
            r.field(QStringLiteral("DT_RECEBIMENTO")).setValue(s.value(QStringLiteral("DT_CAIXA")));
            r.field(kSituation).setString(QStringLiteral("B"));
        }
        if (bookletAccount) {
            const QString number = booklet.Take(*bookletAccount, m_modules.sistema->CurrentUserId);
            // The row is appended but not yet posted, so it is cancelled before refusing.
            // Launching again starts by deleting the instalments already posted.
            if (number.isEmpty()) {
                r.cancel();
                return refuse(QStringLiteral("Não foi possível obter o número do carnê. Lance os recebimentos "
                                             "novamente."));
            }
            r.field(QStringLiteral("CD_DEBITO")).setString(number);
            r.field(QStringLiteral("CD_CREDITO")).setString(s.field(QStringLiteral("CD_VENDA")).asString());
        }
        if (!postOrCancel(r))
            return false;
    }
    // Reread once after the loop, and only when booklet numbers were taken from a cash account.
    if (bookletAccount && m_modules.controller && m_modules.controller->tblContasCaixa.isActive())
        m_modules.controller->tblContasCaixa.refresh();
    return spreadRemainder();
}

bool SalePayment::deleteReceivables()
{
    Dataset& r = receivables();
    // Settles a row still being edited before the deletion starts; if that fails, nothing is
    // deleted.
    if (!r.checkBrowseMode())
        return false;
    // Each pass deletes the first row until none is left. A failed deletion has to end the loop,
    // as the list would otherwise never become empty.
    while (!r.isEmpty()) {
        r.first();
        if (!r.deleteRecord())
            return false;
    }
    return true;
}

// Makes the receivables add up to the sale's total by putting the whole difference, positive or
// negative, on the one due first. With no rows or no difference there is nothing to do and it
// succeeds.
bool SalePayment::spreadRemainder()
{
    Dataset& r = receivables();
    if (r.isEmpty())
        return true;
    Currency sum;
    // Reads by position, which leaves the current row alone.
    for (int row = 1; row <= r.recordCount(); ++row)
        sum += Currency::fromDouble(r.valueAt(row, kDocumentValue).toDouble());
    const Currency remainder = money(sale(), kTotal) - sum;
    if (remainder.isZero())
        return true;
    if (!r.moveTo(dueDateOrder(r).front()) || !r.edit())
        return false;
    // If this instalment was settled at the sale, its received amount changes along with it.
    setInstalmentValue(r, CentRound(money(r, kDocumentValue) + remainder));
    return postOrCancel(r);
}

// The given day in the month that holds the sale date plus 31 days. A sale on 10 March reaches 10
// April, so day 5 is due on 5 April. A day that month lacks, such as 31 in April, gives an invalid
// date, which the caller must test.
QDate SalePayment::FixedDayDueDate(const QDate& saleDate, int day)
{
    const QDate month = saleDate.addDays(31);
    return QDate(month.year(), month.month(), day);
}

// Adds one open receivable for the whole total. Unlike generateInstalments() it deletes nothing,
// so receivables already there stay.
bool SalePayment::appendFixedDayReceivable(const Term& term)
{
    Dataset& s = sale();
    const QDate saleDate = s.field(QStringLiteral("DT_VENDA")).asDate();
    const QDate due = FixedDayDueDate(saleDate, term.fixedDay);
    // Tested before the append, so the refusal leaves no half-filled row. The month is worked out
    // again for the message because an invalid date cannot supply it.
    if (!due.isValid()) {
        const QDate month = saleDate.addDays(31);
        return refuse(QStringLiteral("O dia de vencimento %1 do Prazo de Recebimento não existe em %2. "
                                     "Nenhum recebimento foi lançado.")
                          .arg(term.fixedDay)
                          .arg(month.toString(QStringLiteral("MM/yyyy"))));
    }
    Dataset& r = receivables();
    if (!r.checkBrowseMode() || !r.append())
        return false;
    r.field(kSituation).setString(QStringLiteral("A"));
    r.field(kDocumentValue).setCurrency(money(s, kTotal));
    r.field(kDueDate).setDateTime(due.startOfDay());
    r.field(QStringLiteral("DT_EMISSAO")).setValue(s.value(QStringLiteral("DT_VENDA")));
    r.field(QStringLiteral("ID_CONTA_CREDITO")).setValue(s.value(QStringLiteral("ID_CONTA_CREDITO")));
    r.field(QStringLiteral("TP_COBRANCA")).setString(QStringLiteral("S"));
    return postOrCancel(r);
}

// ---------------------------------------------------------------------------
// "Arredondar Valores" and "Copiar Cheques"

void SalePayment::ArredondarValores()
{
    Dataset& r = receivables();
    if (!r.checkBrowseMode() || r.isEmpty())
        return;
    KeepCurrentReceivable keep(r);
    // Taken once for the whole run; the loop changes amounts and not due dates, so the order stays
    // valid.
    const std::vector<int> order = dueDateOrder(r);
    Currency others;
    // Starts at 1 to skip the earliest receivable, whose amount is known only when the others have
    // been summed.
    for (size_t i = 1; i < order.size(); ++i) {
        if (!r.moveTo(order[i]) || !r.edit())
            return;
        setInstalmentValue(r, withoutCents(money(r, kDocumentValue)));
        if (!postOrCancel(r))
            return;
        // Read back after the post, so the sum is made of the values the rows now hold.
        others += money(r, kDocumentValue);
    }
    if (!r.moveTo(order.front()))
        return;
    const Currency first = money(sale(), kTotal) - others;
    // No write when the amount is already right.
    if (first == money(r, kDocumentValue) || !r.edit())
        return;
    setInstalmentValue(r, first);
    postOrCancel(r);
}

// Fills in the cheques from the one due first: bank, branch, account, issuer and document are
// repeated on all rows, and the cheque numbers count up in due-date order.
void SalePayment::CopiarCheques()
{
    Dataset& r = receivables();
    if (!r.checkBrowseMode() || r.isEmpty())
        return;
    KeepCurrentReceivable keep(r);
    const std::vector<int> order = dueDateOrder(r);
    if (!r.moveTo(order.front()))
        return;
    const QStringList copied = {QStringLiteral("TX_BANCO"), QStringLiteral("TX_AGENCIA"), QStringLiteral("TX_CONTA"),
                                QStringLiteral("TX_EMITENTE"), QStringLiteral("TX_DOCUMENTO")};
    // Copied out before the loop, because reading a field gives the current row's value and the
    // loop moves that row.
    QVariantList values;
    for (const QString& field : copied)
        values << r.value(field);
    // A cheque number that is empty or not a number counts as 0, so the numbering then starts at
    // 000000.
    const qint64 firstCheque = wholeNumber(r.field(QStringLiteral("TX_CHEQUE")).asString());
    // Includes the first row, so its own number is rewritten in the six-digit form too: 1234
    // becomes 001234 and the next row gets 001235.
    for (size_t i = 0; i < order.size(); ++i) {
        if (!r.moveTo(order[i]) || !r.edit())
            return;
        for (int f = 0; f < copied.size(); ++f)
            r.field(copied[f]).setValue(values[f]);
        r.field(QStringLiteral("TX_CHEQUE"))
            .setString(FormatFloat(QStringLiteral("000000"), static_cast<double>(firstCheque + static_cast<qint64>(i))));
        if (!postOrCancel(r))
            return;
    }
}

bool SalePayment::ConfirmReceivableDeletion()
{
    // With no callable set the answer is no. This only asks; the deletion itself is up to the
    // caller.
    return confirm && confirm(QStringLiteral("Deseja apagar este recebimento?"));
}

// ---------------------------------------------------------------------------
// Amount tendered and change

bool SalePayment::TenderedEditable() const
{
    return money(sale(), kTotal) > Currency();
}

// Suggests the exact total as the amount tendered. A sale with nothing to pay gets zero for both
// amounts instead, because leaveTendered() returns early for it and would not reset the change.
void SalePayment::EnterTendered()
{
    Dataset& s = sale();
    // Only a browsing sale is put into edit mode; one already being edited or inserted is written
    // to directly. Nothing is posted here.
    if (s.state() == Dataset::State::Browse && !s.edit())
        return;
    if (TenderedEditable()) {
        s.field(QStringLiteral("VL_RECEBIDO")).setCurrency(money(s, kTotal));
    } else {
        s.field(QStringLiteral("VL_RECEBIDO")).setCurrency(Currency());
        s.field(QStringLiteral("VL_TROCO")).setCurrency(Currency());
    }
}

SaleRuleResult SalePayment::LeaveTendered()
{
    return outcome(leaveTendered());
}

bool SalePayment::leaveTendered()
{
    Dataset& s = sale();
    if (!TenderedEditable())
        return true;
    const Currency tendered = money(s, QStringLiteral("VL_RECEBIDO"));
    const Currency total = money(s, kTotal);
    // Compared in whole cents, so a fraction of a cent in the total cannot make an exact payment
    // look short.
    if (CentRound(tendered) < CentRound(total))
        return refuse(QStringLiteral("VALOR MENOR QUE O TOTAL"));
    if (s.state() == Dataset::State::Browse && !s.edit())
        return false;
    // Equal to the cent means no change, even if the unrounded amounts differ slightly. Otherwise
    // 50.00 tendered for 37.40 gives 12.60.
    const Currency change = CentRound(tendered) == CentRound(total) ? Currency() : tendered - total;
    s.field(QStringLiteral("VL_TROCO")).setCurrency(change);
    return true;
}

// ---------------------------------------------------------------------------
// Payment forms offered

QString SalePayment::PaymentFormsFilter(SaleScreenMode mode)
{
    return mode == SaleScreenMode::Fiscal ? QStringLiteral("TP_SITUACAO = 'A' AND CD_FORMARECEBIMENTO <> ''")
                                          : QStringLiteral("TP_SITUACAO = 'A'");
}

bool SalePayment::PaymentFormOffered(const Dataset& forms, SaleScreenMode mode)
{
    if (forms.field(kSituation).asString() != QLatin1String("A"))
        return false;
    // The engine compares texts blank-padded: a code of blanks is no code.
    return mode != SaleScreenMode::Fiscal || !forms.field(QStringLiteral("CD_FORMARECEBIMENTO")).asString().trimmed().isEmpty();
}

void SalePayment::ApplyPaymentFormsFilter(Dataset& forms, SaleScreenMode mode)
{
    // The mode is captured by value because the dataset keeps the predicate after this call
    // returns. The filter stays on.
    forms.setFilter([mode](const Dataset& ds) { return PaymentFormOffered(ds, mode); });
    forms.setFiltered(true);
}

// The form to propose for a sale that has none yet: the first one in the list marked as default.
// The result is an empty value when there is no sale, the sale already has a form, the list is not
// open or no form is marked. Nothing is written to the sale.
QVariant SalePayment::StartingPaymentForm() const
{
    const Dataset& s = m_modules.store->tblVendas;
    if (!s.isActive() || s.isEmpty() || !s.field(QStringLiteral("ID_FORMARECEBIMENTO")).isNull() || !m_modules.controller)
        return {};
    const Dataset& forms = m_modules.controller->tblFormasRecebimento;
    if (!forms.isActive())
        return {};
    // Looks through the rows by position, so the list's current row does not move.
    for (int row = 1; row <= forms.recordCount(); ++row) {
        if (forms.valueAt(row, QStringLiteral("TP_PADRAO")).toString() == QLatin1String("S"))
            return forms.valueAt(row, QStringLiteral("ID_FORMARECEBIMENTO"));
    }
    return {};
}

} // namespace pdv
