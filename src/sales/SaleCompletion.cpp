/*
 * Finishes the sale on the screen in numbered steps: pending rows are posted, people, customer and
 * receivables checked, credit, receivables and item values written, and the mode then picks the
 * fiscal or the counter ending. The steps share the store's datasets and the controller's customer
 * list, and later ones read what earlier ones wrote: VL_VENDA is stored with the credit and then
 * split over the items. The first step that fails ends the run. A fiscal sale returns Issuing, and
 * FinishFiscal takes the outcome of the note.
 */
#include "SaleCompletion.h"

#include "ReceivablesByDueDate.h"
#include "SaleReceipt.h"

#include "widgets/frmAutenticacao.h"
#include "data/CurrentValue.h"
#include "data/DatasetFields.h"
#include "data/dtmController.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"

#include "platform/settings/IniFile.h"
#include "platform/settings/Paths.h"
#include "platform/settings/ProgramSettings.h"
#include "platform/text/CentRound.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ScreenCursor.h"

#include <QLoggingCategory>

#include <vector>

Q_LOGGING_CATEGORY(lcCompletion, "pdv.sales.completion")

namespace pdv {

const QString SaleCompletion::NoItemsMessage = QStringLiteral("Não é possível finalizar uma venda sem PRODUTOS");
const QString SaleCompletion::SelectManagerMessage = QStringLiteral("Selecione o GERENTE");
const QString SaleCompletion::SelectSalespersonMessage = QStringLiteral("Selecione o VENDEDOR");
const QString SaleCompletion::InactiveCustomerMessage = QStringLiteral("O Cliente está INATIVO!");
const QString SaleCompletion::OverLimitMessage =
    QStringLiteral("Esta venda EXCEDE O LIMITE estabelecido para este cliente.");
const QString SaleCompletion::WrongPasswordMessage = QStringLiteral("Senha incorreta");
const QString SaleCompletion::NoReceivablesMessage =
    QStringLiteral("Não é possível finalizar uma venda sem RECEBIMENTOS");
const QString SaleCompletion::ReceivablesTotalMessage =
    QStringLiteral("O valor dos recebimentos não é o valor total da venda.");
const QString SaleCompletion::PrintQuestion = QStringLiteral("Deseja IMPRIMIR esta venda?");
const QString SaleCompletion::NfceUnavailableMessage =
    QStringLiteral("A emissão de NFC-e não está disponível neste PDV. Finalize a venda como venda de balcão (F11).");

namespace {

// Counters selling to one customer at the same moment meet on its row; a
// few dozen rounds only happen under a flood of them.
constexpr int kMaxConcurrentAttempts = 200;

// Letters as spreadsheet columns, so that the 27th receivable gets "AA"
// rather than a character past "Z".
QString letters(int m)
{
    // There is no digit for zero, hence the m - 1 in both places: 26 gives "Z", 27 gives "A" and
    // then "A" again, so "AA", and 28 gives "AB". Zero gives an empty text.
    QString text;
    for (; m > 0; m = (m - 1) / 26)
        text.prepend(QChar(QLatin1Char('A').unicode() + (m - 1) % 26));
    return text;
}

} // namespace

// Password and printing get working defaults that callers can replace. continueAfterStep and
// startNfce are not set here, and the code tests each before calling it.
SaleCompletion::SaleCompletion(DataModules& modules, SaleScreenMode mode) : m_modules(modules), m_mode(mode)
{
    askCustomerPassword = [this]() -> std::optional<QString> {
        frmAutenticacao window(*m_modules.sistema);
        if (window.exec() != QDialog::Accepted)
            return std::nullopt;
        return window.text();
    };
    printReceipt = [this] { return PrintSaleReceipt(m_modules); };
}

QString SaleCompletion::RegisteredCustomerMessage(const QString& formDescription)
{
    return S("A forma de recebimento \"") + formDescription + S("\" requer a venda para um cliente cadastrado.");
}

// `m` counts from 1. Sale 1234 with one receivable gives "1234"; with three it gives "1234-A",
// "1234-B" and "1234-C".
QString SaleCompletion::DebitCode(const QString& saleCode, int m, int count)
{
    return count == 1 ? saleCode : saleCode + S("-") + letters(m);
}

// Keeps the text and the field to focus for the caller and shows nothing itself. The cursor goes
// back to normal at once.
SaleCompletion::Result SaleCompletion::refuse(const QString& message, Focus focus)
{
    ScreenCursor::ShowNormal();
    m_refusal = message;
    m_refusalKind = Dialogs::Kind::Plain;
    m_focus = focus;
    return Result::Refused;
}

// Once a step has been stopped the answer stays false until Finalize clears m_stopped, so no later
// step can carry on by mistake. Without a callback the run goes on.
bool SaleCompletion::stepDone(int step)
{
    if (continueAfterStep && !continueAfterStep(step)) {
        qCInfo(lcCompletion) << "finish stopped after step" << step;
        m_stopped = true;
    }
    return !m_stopped;
}

// On success the customer list stands on the sale's customer, and Finalize then reads and edits
// that current row. False covers a sale without customer, a list that does not open and a customer
// not in it.
bool SaleCompletion::locateCustomer()
{
    const QVariant id = m_modules.store->tblVendas.value(S("ID_CLIENTE"));
    if (!hasKey(id))
        return false;
    Dataset& customers = m_modules.controller->tblClientes;
    if (!customers.isActive() && !customers.open())
        return false;
    return customers.locate(S("ID_CLIENTE"), id);
}

// Steps already posted are not undone when a later one fails; the user finishes again and the run
// starts from step 1. The credit step and the debit codes allow for that repeat.
SaleCompletion::Result SaleCompletion::Finalize()
{
    // Its destructor restores the cursor on every return below, early ones included.
    struct Hourglass {
        Hourglass() { ScreenCursor::ShowHourglass(); }
        ~Hourglass() { ScreenCursor::ShowNormal(); }
    } hourglass;
    m_focus = Focus::None;
    m_refusal.clear();
    m_stopped = false;

    dtmStore& store = *m_modules.store;
    Dataset& sale = store.tblVendas;
    Dataset& items = store.tblVendasProdutos;
    Dataset& receivables = store.tblVendasRecebimentos;
    const Dataset& pointOfSale = store.tblPontosVenda;
    Dataset& customers = m_modules.controller->tblClientes;

    // 1.
    store.SaleOrigin = SaleScreenModeCode(m_mode);
    // Rows still being edited are posted first, so the checks and sums below see them. A plain
    // Refused, as here, leaves m_refusal empty, unlike one that goes through refuse.
    if (!items.checkBrowseMode() || !receivables.checkBrowseMode())
        return Result::Refused;
    if (!stepDone(1))
        return Result::Refused;

    // 2.-3.
    if (!items.isActive() || items.isEmpty())
        return refuse(NoItemsMessage);
    // Manager and salesperson are required only where the point of sale asks for them with "S".
    if (CurrentText(pointOfSale, S("TP_GERENTE")) == S("S") && !hasKey(sale.value(S("ID_GERENTE"))))
        return refuse(SelectManagerMessage, Focus::Manager);
    if (CurrentText(pointOfSale, S("TP_VENDEDOR")) == S("S") && !hasKey(sale.value(S("ID_VENDEDOR"))))
        return refuse(SelectSalespersonMessage, Focus::Salesperson);

    // 4.
    const Currency total = money(sale, "VL_TOTAL");
    const bool customerFound = locateCustomer();
    const bool storeCredit = customerFound && customers.value(S("TP_CADASTRO")).toString() == S("F");
    if (storeCredit) {
        if (customers.value(S("TP_SITUACAO")).toString() != S("A"))
            return refuse(InactiveCustomerMessage);
        // A total equal to the limit passes: with a limit of 100.00, 100.00 is accepted and 100.01
        // refused.
        if (money(customers, "VL_LIMITE") < total)
            return refuse(OverLimitMessage);
        // The hourglass is taken off while the user types and put back once the password matches.
        ScreenCursor::ShowNormal();
        const std::optional<QString> password = askCustomerPassword();
        // Giving up the password window is no refusal: Cancelled comes back without a message,
        // before the sale is posted in step 5.
        if (!password)
            return Result::Cancelled;
        if (*password != customers.value(S("TX_SENHA")).toString())
            return refuse(WrongPasswordMessage);
        ScreenCursor::ShowHourglass();
    }

    // 5.
    if (sale.state() == Dataset::State::Browse && !sale.edit())
        return Result::Refused;
    if (!sale.post() || !stepDone(5))
        return Result::Refused;

    // 6.
    if (customerFound) {
        // The customer takes over the salesperson and cost centre of this sale.
        if (!customers.edit())
            return Result::Refused;
        customers.field(S("ID_VENDEDOR")).setValue(sale.value(S("ID_VENDEDOR")));
        customers.field(S("ID_CENTROCUSTO")).setValue(sale.value(S("ID_CENTROCUSTO")));
        if (!postCustomer(customers) || !stepDone(6))
            return Result::Refused;
    }

    // 7.-8.
    if (!checkReceivableForms() || !checkReceivableTotal())
        return Result::Refused;

    // The customer's credit and the sale's final value, together.
    if (!takeCustomerCredit(storeCredit) || !stepDone(8))
        return Result::Refused;

    // 9.
    if (!completeReceivables() || !stepDone(9))
        return Result::Refused;

    // 10.
    if (customerFound) {
        if (!customers.edit())
            return Result::Refused;
        customers.field(S("DT_COMPRA")).setValue(sale.value(S("DT_VENDA")));
        if (!postCustomer(customers) || !stepDone(10))
            return Result::Refused;
    }

    // 11. (written with the credit) and 12.
    if (!stepDone(11) || !completeItems() || !stepDone(12))
        return Result::Refused;

    // 13.
    ScreenCursor::ShowNormal();
    return m_mode == SaleScreenMode::Fiscal ? finishFiscal() : finishCounter();
}

bool SaleCompletion::checkReceivableForms()
{
    const Dataset& sale = m_modules.store->tblVendas;
    const Dataset& receivables = m_modules.store->tblVendasRecebimentos;
    const QVariant customer = sale.value(S("ID_CLIENTE"));
    const QVariant defaultCustomer = CurrentValue(m_modules.store->tblPontosVenda, S("ID_CLIENTE"));
    // The point of sale's default customer counts as unregistered: with default 1, customer 1 is
    // checked below and customer 7 passes at once. Without a default, any customer set on the sale
    // counts as registered.
    const bool registered = hasKey(customer) && !(hasKey(defaultCustomer) && customer.toInt() == defaultCustomer.toInt());
    if (registered)
        return true;
    Connection& connection = m_modules.sistema->connection();
    // One form that needs a registered customer is enough to refuse, and the first one met is
    // named in the message.
    for (int recNo : ReceivablesByDueDate(receivables)) {
        const auto form = connection.select(
            S("SELECT TP_CLIENTE, TX_DESCRICAO FROM CTR_FORMASRECEBIMENTO WHERE ID_FORMARECEBIMENTO = ?"),
            {receivables.valueAt(recNo, S("ID_FORMA_DEBITO"))});
        // A query that fails stops the finish without a refusal text.
        if (!form)
            return false;
        if (form->value(0, S("TP_CLIENTE")).toString() == S("S")) {
            refuse(RegisteredCustomerMessage(form->value(0, S("TX_DESCRICAO")).toString().trimmed()));
            return false;
        }
    }
    return true;
}

bool SaleCompletion::checkReceivableTotal()
{
    const Dataset& sale = m_modules.store->tblVendas;
    const Dataset& receivables = m_modules.store->tblVendasRecebimentos;
    const Currency total = money(sale, "VL_TOTAL");
    // A sale worth nothing needs no receivables.
    if (total <= Currency())
        return true;
    if (!receivables.isActive() || receivables.isEmpty()) {
        refuse(NoReceivablesMessage);
        return false;
    }
    Currency sum;
    // Each amount is rounded to cents before it is added, and the sum must match exactly: 33.33 +
    // 33.33 + 33.34 passes for 100.00, while three times 33.33 gives 99.99 and is refused.
    for (int recNo = 1; recNo <= receivables.recordCount(); ++recNo)
        sum += CentRound(Currency::fromDouble(receivables.valueAt(recNo, S("VL_DOCUMENTO")).toDouble()));
    if (sum != CentRound(total)) {
        refuse(ReceivablesTotalMessage);
        return false;
    }
    return true;
}

// The sale's VL_VENDA is written in the same transaction as the customer's
// credit, and only this finish writes it: a stored VL_VENDA is what this
// sale has taken from its store-credit customer. A finish repeated after a
// failed NFC-e issue or after the program died takes only the difference to
// the final value (nothing when the total is the same), so the credit
// carries each finished sale's final value once.
//
// The credit moves by a relative update inside the transaction, never from
// the value the customer list read at login: two counters selling on credit
// to the same customer both count. A concurrent update of the customer or
// the sale (another counter's transaction on the same row) rolls back and
// runs again.
bool SaleCompletion::takeCustomerCredit(bool storeCredit)
{
    Dataset& sale = m_modules.store->tblVendas;
    Connection& connection = m_modules.sistema->connection();
    // Read once before the first attempt, so each round can put back the stored value and not that
    // of a failed round.
    const QVariant formerValue = sale.value(S("VL_VENDA"));
    for (int attempt = 1; attempt <= kMaxConcurrentAttempts; ++attempt) {
        const CreditAttempt outcome = takeCustomerCreditOnce(storeCredit);
        if (outcome == CreditAttempt::Done)
            return true;
        connection.rollback();
        // The row in memory went ahead of the database: bring it back, so
        // that the screen shows (and a later post writes) what is stored.
        sale.cancel();
        // cancel only drops an edit still open. If the attempt had already posted the row, the new
        // value is still in it, and the old one must be written back.
        if (sale.value(S("VL_VENDA")) != formerValue) {
            Connection::QuietScope quiet(connection);
            if (sale.edit()) {
                sale.field(S("VL_VENDA")).setValue(formerValue);
                if (!sale.post())
                    sale.cancel();
            }
        }
        // Only a concurrent update is worth another round; a failure or a stop ends here, after
        // the rollback.
        if (outcome != CreditAttempt::ConcurrentUpdate) {
            qCWarning(lcCompletion) << "credit step rolled back for sale" << sale.value(S("ID_VENDA"));
            return false;
        }
        qCInfo(lcCompletion) << "credit step met another counter's update; running it again";
    }
    // The single rounds kept their conflicts quiet, so the last one is reported here, once.
    qCWarning(lcCompletion) << "credit step gave up after" << kMaxConcurrentAttempts << "concurrent updates";
    connection.report(connection.lastError());
    return false;
}

// One attempt in its own transaction. Any result but Done leaves the rollback to
// takeCustomerCredit.
SaleCompletion::CreditAttempt SaleCompletion::takeCustomerCreditOnce(bool storeCredit)
{
    Dataset& sale = m_modules.store->tblVendas;
    Connection& connection = m_modules.sistema->connection();
    const QVariant saleId = sale.value(S("ID_VENDA"));
    const Currency total = money(sale, "VL_TOTAL");
    // A negative total is stored as zero, so it never adds credit by itself.
    const Currency finalValue = total > Currency() ? total : Currency();

    if (!connection.beginTransaction())
        return CreditAttempt::Failed;
    bool ok = false;
    {
        Connection::QuietScope quiet(connection);
        // The sale row first: two finishes of one sale meet here, in turn.
        const auto stored =
            connection.selectValue(S("SELECT VL_VENDA FROM STR_VENDAS WHERE ID_VENDA = ? WITH LOCK"), {saleId});
        // No value at all means the sale row could not be read; a null inside it means the sale
        // has taken no credit yet, which counts as zero below.
        ok = stored.has_value();
        if (ok && storeCredit) {
            const Currency taken = stored->isNull() ? Currency() : Currency::fromDouble(stored->toDouble());
            // If 80.00 was taken before and the sale is now 100.00, another 20.00 is debited; at
            // 70.00 the debit is -10.00 and gives 10.00 back. When equal, the customer row is left
            // alone.
            const Currency debit = finalValue - taken;
            // Four decimals, as every amount: a long run of debits does not
            // drift in the floating-point column.
            if (debit != Currency())
                ok = connection.execute(S("UPDATE CTR_CLIENTES SET VL_DISPONIVEL = ROUND(COALESCE(VL_DISPONIVEL, 0) - ?, 4) "
                                          "WHERE ID_CLIENTE = ?"),
                                        {debit.toDouble(), sale.value(S("ID_CLIENTE"))});
        }
        // Written for sales without store credit too, because completeItems spreads this value
        // over the items.
        ok = ok && sale.edit() && sale.field(S("VL_VENDA")).setCurrency(finalValue) && sale.post();
    }
    if (!ok) {
        // A conflict is passed on unreported for the caller to repeat; any other error is shown
        // now, since the quiet scope has ended.
        const DbError error = connection.lastError();
        if (error.isConcurrentUpdate())
            return CreditAttempt::ConcurrentUpdate;
        connection.report(error);
        return CreditAttempt::Failed;
    }
    // A program that dies here leaves the transaction to the engine, which
    // rolls it back: neither the credit nor the mark is stored.
    if (!stepDone(4))
        return CreditAttempt::Stopped;
    if (!connection.commit())
        return CreditAttempt::Failed;
    return CreditAttempt::Done;
}

// A customer row is shared by every counter that sells to the customer; a
// post that met another counter's update of it is posted again.
bool SaleCompletion::postCustomer(Dataset& customers)
{
    Connection& connection = m_modules.sistema->connection();
    for (int attempt = 1; attempt <= kMaxConcurrentAttempts; ++attempt) {
        {
            Connection::QuietScope quiet(connection);
            if (customers.post())
                return true;
        }
        // Posting again helps only outside a transaction and only after a conflict. Anything else
        // leaves the loop and is reported once below.
        if (connection.inTransaction() || !connection.lastError().isConcurrentUpdate())
            break;
    }
    connection.report(connection.lastError());
    return false;
}

bool SaleCompletion::completeReceivables()
{
    Dataset& sale = m_modules.store->tblVendas;
    Dataset& receivables = m_modules.store->tblVendasRecebimentos;
    // checkReceivableTotal lets a sale come this far without receivables only when its total is
    // zero or less.
    if (!receivables.isActive() || receivables.isEmpty())
        return true;
    Dataset& finance = m_modules.controller->tblConfiguracao;
    if (!finance.isActive())
        finance.open();
    const QVariant storeCreditForm = CurrentValue(m_modules.store->tblPontosVenda, S("ID_FORMA_CREDIARIO"));
    // The finance charges go only to sales whose form of receipt is the point of sale's
    // store-credit form.
    const bool chargesApply =
        hasKey(storeCreditForm) && sale.value(S("ID_FORMARECEBIMENTO")).toInt() == storeCreditForm.toInt();
    const QString saleCode = sale.value(S("CD_VENDA")).toString().trimmed();
    const QDate saleDate = sale.field(S("DT_VENDA")).asDate();
    // The order is fixed before the loop edits any row. `m` follows this order and not the row
    // number, so the letters of the debit codes do too.
    const std::vector<int> order = ReceivablesByDueDate(receivables);
    const int count = static_cast<int>(order.size());
    for (int m = 1; m <= count; ++m) {
        if (!receivables.moveTo(order[static_cast<size_t>(m - 1)]) || !receivables.edit())
            return false;
        // A code given by an earlier finish is kept, so repeating the finish does not rename the
        // debit.
        if (receivables.value(S("CD_DEBITO")).toString().trimmed().isEmpty())
            receivables.field(S("CD_DEBITO")).setString(DebitCode(saleCode, m, count));
        // Due on the day of the sale means already paid: it gets its receipt date, its full amount
        // and "B". Of two instalments due on the 10th and a month later, a sale on the 10th
        // settles only the first.
        if (receivables.field(S("DT_VENCIMENTO")).asDate() == saleDate) {
            receivables.field(S("DT_RECEBIMENTO")).setValue(receivables.value(S("DT_VENCIMENTO")));
            receivables.field(S("VL_RECEBIMENTO")).setValue(receivables.value(S("VL_DOCUMENTO")));
            receivables.field(S("TP_SITUACAO")).setString(S("B"));
        }
        if (chargesApply) {
            // The rates are copied into the receivable, so it keeps those in force at this finish.
            for (const auto& [target, source] : {std::pair{"PR_BOLETO_JUROS", "PR_JUROS"},
                                                 std::pair{"PR_BOLETO_MULTA", "PR_MULTA"},
                                                 std::pair{"PR_BOLETO_DESCONTO_DIA", "PR_DESCONTO_DIA"},
                                                 std::pair{"PR_BOLETO_DESCONTO_FIXO", "PR_DESCONTO_FIXO"}})
                receivables.field(S(target)).setValue(CurrentValue(finance, S(source)));
        }
        if (!receivables.post())
            return false;
    }
    return true;
}

bool SaleCompletion::completeItems()
{
    const Dataset& sale = m_modules.store->tblVendas;
    Dataset& items = m_modules.store->tblVendasProdutos;
    const Currency subtotal = money(sale, "VL_SUBTOTAL");
    const Currency finalValue = money(sale, "VL_VENDA");
    const int current = items.recNo();
    for (int recNo = 1; recNo <= items.recordCount(); ++recNo) {
        if (!items.moveTo(recNo) || !items.edit())
            return false;
        const Currency itemTotal = money(items, "VL_TOTAL");
        Currency share;
        // Each item takes its part of the final value: with a subtotal of 200.00, a final value of
        // 180.00 and an item of 50.00, the share is 180.00 * 0.25 = 45.00. A subtotal or item of
        // zero or less leaves the share at zero, which also avoids dividing by zero.
        if (subtotal > Currency() && itemTotal > Currency())
            share = CentRound(finalValue * (itemTotal / subtotal));
        items.field(S("VL_VENDA")).setCurrency(share);
        if (!items.post())
            return false;
    }
    // Puts the user's item back as the current one after the walk through all rows.
    if (current > 0)
        items.moveTo(current);
    return true;
}

SaleCompletion::Result SaleCompletion::finishFiscal()
{
    dtmStore& store = *m_modules.store;
    Dataset& sale = store.tblVendas;
    store.SaleOrigin = S("C");
    if (!sale.edit())
        return Result::Refused;
    sale.field(S("TP_VENDA")).setString(S("C"));
    // A number is drawn only once: a sale finished again after a failed issue keeps the one it
    // has.
    if (sale.value(S("CD_NFCE")).isNull()) {
        const QString number = m_modules.sistema->NextDocumentNumber(S("STR_NFCE"));
        // Without a number the open edit is dropped, so TP_VENDA is not stored as "C" either.
        if (number.isEmpty()) {
            sale.cancel();
            return Result::Refused;
        }
        sale.field(S("CD_NFCE")).setString(number);
    }
    if (!sale.post() || !stepDone(13))
        return Result::Refused;

    if (!startNfce)
        return fiscalFailed(NfceUnavailableMessage, Dialogs::Kind::Warning);
    // An empty text means the issue has started, not that it is done; the sale's state is not
    // written here.
    if (const QString refusal = startNfce(); !refusal.isEmpty())
        return fiscalFailed(refusal, Dialogs::Kind::Plain);
    return Result::Issuing;
}

// Second half of a fiscal finish, called with the result of the issue. The second copy is printed
// only after a successful issue and when the settings ask for it; if that print fails, the result
// is FiscalFailed as well.
SaleCompletion::Result SaleCompletion::FinishFiscal(bool issued)
{
    m_refusal.clear();
    bool ok = issued;
    if (ok) {
        const ProgramSettings settings = ProgramSettings::read(IniFile(Paths::ProgramIniPath()), S("RJ"));
        if (settings.nfcePrinter.secondCopy == S("S"))
            ok = printReceipt();
    }
    if (ok)
        return Result::Finished;
    return fiscalFailed(QString(), Dialogs::Kind::Plain);
}

SaleCompletion::Result SaleCompletion::fiscalFailed(const QString& message, Dialogs::Kind kind)
{
    m_refusal = message;
    m_refusalKind = kind;
    // Leaves the sale in edit, a state that step 5 of a repeated Finalize posts from directly.
    m_modules.store->tblVendas.edit();
    return Result::FiscalFailed;
}

SaleCompletion::Result SaleCompletion::finishCounter()
{
    dtmStore& store = *m_modules.store;
    Dataset& sale = store.tblVendas;
    if (!sale.edit())
        return Result::Refused;
    sale.field(S("TP_VENDA")).setString(S("B"));
    // No answer is awaited for a counter sale, so it gets state "E" together with its type, in one
    // post.
    sale.field(S("TP_SITUACAO")).setString(S("E"));
    if (!sale.post())
        return Result::Refused;
    store.SaleOrigin = S("B");
    if (!stepDone(13))
        return Result::Refused;

    // "D" prints without asking, "P" asks first, and any other setting prints nothing. The sale is
    // already stored, so neither the printing nor a failed log entry changes the result.
    const QString printing = m_modules.sistema->ReceiptPrinter.printing;
    if (printing == S("D") || (printing == S("P") && Dialogs::instance().confirm(PrintQuestion)))
        printReceipt();
    if (const FileStatus logged = store.LogSaleAction(S("Emitiu balcao")); !logged)
        m_modules.sistema->exceptionHandler().handle(logged.message());
    return Result::Finished;
}

} // namespace pdv
