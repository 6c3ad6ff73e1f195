/*
 * Runs the cash-closing window on the current row of the shared point-of-sale dataset. The
 * constructor fills the date and opening balance from that row, and ComputeTotals adds cash and
 * expenses and proposes a final balance. Visualizar turns the boxes into report lines in the memo.
 * Printing and closing both take their lines from that memo, so they use the last report built
 * rather than the boxes as they stand now. FecharCaixa stores the balances first and writes the
 * export file afterwards.
 */
#include "frmFechamentoCaixa.h"

#include "cash/CashClosingFile.h"
#include "cash/CashClosingPrintout.h"
#include "cash/CashClosingReport.h"
#include "cash/CashDayTotals.h"
#include "widgets/CurrencyEdit.h"
#include "data/DataModules.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"
#include "reports/ShowReport.h"
#include "reports/TextLinesReport.h"

#include "platform/report/ReportLayout.h"
#include "platform/report/ReportMemoryTable.h"
#include "platform/settings/Paths.h"
#include "platform/text/Clock.h"
#include "platform/text/DateText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PanelStatusBar.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcCashClosing, "pdv.cash.closing")

namespace pdv {

frmFechamentoCaixa::frmFechamentoCaixa(DataModules& modules, QWidget* parent)
    : mstMaster(*modules.sistema, QStringLiteral("frmFechamentoCaixa"), parent)
    , m_modules(modules)
    , m_date(new QDateEdit(body()))
    , m_opening(new CurrencyEdit(body()))
    , m_cash(new CurrencyEdit(body()))
    , m_expenses(new CurrencyEdit(body()))
    , m_final(new CurrencyEdit(body()))
    , m_memo(new QPlainTextEdit(body()))
    , m_preview(new QPushButton(QStringLiteral("Visualizar"), body()))
    , m_print(new QPushButton(QStringLiteral("Imprimir"), body()))
    , m_close(new QPushButton(QStringLiteral("Fechar Caixa"), body()))
{
    setWindowTitle(QStringLiteral("Fechamento de Caixa"));
    m_date->setObjectName(QStringLiteral("dteData"));
    m_opening->setObjectName(QStringLiteral("edtSaldoInicial"));
    m_cash->setObjectName(QStringLiteral("edtTotalDinheiro"));
    m_expenses->setObjectName(QStringLiteral("edtTotalDespesas"));
    m_final->setObjectName(QStringLiteral("edtSaldoFinal"));
    m_memo->setObjectName(QStringLiteral("mmoRelatorio"));
    m_preview->setObjectName(QStringLiteral("btnVisualizar"));
    m_print->setObjectName(QStringLiteral("btnImprimir"));
    m_close->setObjectName(QStringLiteral("btnFecharCaixa"));

    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_date->setCalendarPopup(true);
    // The final balance is left out of this loop because it is the one amount the cashier may
    // overwrite.
    for (CurrencyEdit* box : {m_opening, m_cash, m_expenses})
        box->setReadOnly(true);
    m_memo->setReadOnly(true);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without wrapping, each report line stays on one row and its columns line up under the
    // fixed-pitch font set next.
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font(QStringLiteral("Fixedsys"));
    // The hint and fixed pitch make Qt pick another monospaced font on machines that lack
    // Fixedsys.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    m_memo->setFont(font);
    m_memo->setMinimumSize(420, 360);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Data"), m_date);
    fields->addRow(QStringLiteral("Saldo Inicial"), m_opening);
    fields->addRow(QStringLiteral("Total Dinheiro"), m_cash);
    fields->addRow(QStringLiteral("Total Despesas"), m_expenses);
    fields->addRow(QStringLiteral("Saldo Final"), m_final);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_preview);
    buttons->addWidget(m_print);
    buttons->addWidget(m_close);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(fields);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(body());
    layout->addLayout(top);
    layout->addWidget(m_memo, 1);
    stbStatus()->setPanels({120, 0});

    connect(m_preview, &QPushButton::clicked, this, [this] { Visualizar(); });
    connect(m_print, &QPushButton::clicked, this, [this] { Imprimir(); });
    connect(m_close, &QPushButton::clicked, this, [this] { FecharCaixa(); });
    // editingFinished comes on Enter or loss of focus, so the database is not queried at each
    // keystroke. Setting the date from code does not emit it, which is why the constructor calls
    // ComputeTotals itself.
    connect(m_date, &QDateEdit::editingFinished, this, [this] { ComputeTotals(); });

    // Default preview. The table is a local passed by address, so the pointer is valid only while
    // ShowReport runs.
    previewOnSystemPrinter = [this](const QStringList& lines) {
        const ReportMemoryTable table = TextLinesReport::Rows(lines);
        ShowReport(sistema(), CashClosingPrintout::SystemPrinterLayout(), &table);
    };

    Dataset& pdv = pointOfSale();
    // The dataset is shared with the rest of the program; when it is already open, it keeps its
    // current row.
    if (!pdv.isActive())
        pdv.open();
    // Only the exact text "LOJA" locks the date; with any other mode it stays editable.
    m_date->setReadOnly(m_modules.store->PointOfSaleMode == QLatin1String("LOJA"));
    // Date and opening balance must be in their boxes before ComputeTotals runs, since it reads
    // both from there.
    m_date->setDate(pdv.field(QStringLiteral("DT_CAIXA")).asDate());
    m_opening->setValue(pdv.field(QStringLiteral("VL_SALDO_INICIAL")).asCurrency());
    ComputeTotals();
    // "B" starts with all sale kinds; any other value, an empty one included, starts with fiscal
    // coupons.
    m_kind = pdv.field(QStringLiteral("TP_VENDA_INICIO")).asString() == QLatin1String("B") ? CashClosingReport::AllKinds
                                                                                             : CashClosingReport::FiscalCoupon;
    showSaleKind();
    m_final->setFocus();
}

frmFechamentoCaixa::~frmFechamentoCaixa() = default;

Dataset& frmFechamentoCaixa::pointOfSale() const
{
    return m_modules.store->tblPontosVenda;
}

int frmFechamentoCaixa::costCentre() const
{
    return pointOfSale().field(QStringLiteral("ID_CENTROCUSTO")).asInteger();
}

void frmFechamentoCaixa::showSaleKind()
{
    stbStatus()->setPanelText(1, CashClosingReport::KindCaption(m_kind));
}

// Changes the filter and its caption only. A report already in the memo keeps the old kind until
// Visualizar runs again.
void frmFechamentoCaixa::CycleSaleKind()
{
    m_kind = CashClosingReport::NextKind(m_kind);
    showSaleKind();
}

void frmFechamentoCaixa::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F11) {
        event->accept();
        CycleSaleKind();
        return;
    }
    // Keys other than F11 must still reach the base window for its own handling.
    mstMaster::keyPressEvent(event);
}

// Returns false and leaves every box untouched when the totals cannot be read. On success the
// proposed final balance replaces whatever the cashier had typed.
bool frmFechamentoCaixa::ComputeTotals()
{
    const std::optional<CashDayTotals> totals =
        CashDayTotals::Read(sistema().connection(), m_date->date(), costCentre());
    if (!totals)
        return false;
    // The cash total is optional: when absent, the box keeps its amount and the final balance
    // below is worked out from it.
    if (totals->cash)
        m_cash->setValue(*totals->cash);
    m_expenses->setValue(totals->expenses);
    m_final->setValue(CashDayTotals::FinalBalance(m_opening->value(), m_cash->value(), m_expenses->value()));
    return true;
}

bool frmFechamentoCaixa::Visualizar()
{
    // Cleared before building, so a failed report leaves an empty memo and not the previous
    // report.
    m_memo->clear();
    CashClosingReport::Input input;
    input.date = m_date->date();
    input.costCentre = costCentre();
    input.saleKind = m_kind;
    input.openingBalance = m_opening->value();
    // Taken from the box, so an amount typed by the cashier is the one reported.
    input.finalBalance = m_final->value();
    input.cashTotal = m_cash->value();
    input.expensesTotal = m_expenses->value();
    input.cutLines = pointOfSale().field(QStringLiteral("NR_LINHAS_CORTE")).asInteger();
    input.issuedAt = Clock::instance().now();
    const std::optional<CashClosingReport::Result> report = CashClosingReport::Build(sistema().connection(), input);
    if (!report)
        return false;
    // The report returns its own cash total, which replaces the one shown. The final balance is
    // not recomputed, so a typed amount survives.
    m_cash->setValue(report->cashTotal);
    m_memo->setPlainText(report->lines.join(QLatin1Char('\n')));
    m_memo->moveCursor(QTextCursor::Start);
    return true;
}

QStringList frmFechamentoCaixa::memoLines() const
{
    const QString text = m_memo->toPlainText();
    // Splitting an empty text would give a list with one empty line; the test returns a list with
    // none.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

bool frmFechamentoCaixa::Imprimir()
{
    const ReceiptPrinterSettings& printer = sistema().ReceiptPrinter;
    // A "W" printer goes through the preview hook and counts as success even when no hook is set.
    // Other types print directly, and a failure is logged and shown.
    if (printer.type == QLatin1String("W")) {
        if (previewOnSystemPrinter)
            previewOnSystemPrinter(CashClosingPrintout::Lines(memoLines(), printer));
        return true;
    }
    const FileStatus printed = CashClosingPrintout::Print(memoLines(), printer);
    if (!printed) {
        qCWarning(lcCashClosing).noquote() << printed.message();
        Dialogs::instance().message(printed.message(), Dialogs::Kind::Error);
        return false;
    }
    return true;
}

bool frmFechamentoCaixa::FecharCaixa()
{
    Dataset& pdv = pointOfSale();
    // The question names the cash date stored in the point of sale, not the date chosen in the
    // box.
    const QString day = FormatDate(pdv.field(QStringLiteral("DT_CAIXA")).asDate());
    if (!Dialogs::instance().confirm(QStringLiteral("Deseja fechar o caixa do dia ") + day + QStringLiteral("?")))
        return false;

    const Currency balance = m_final->value();
    // edit() is called only from Browse; a row already being edited is used as it is and posted
    // with its other pending changes.
    if (pdv.state() == Dataset::State::Browse && !pdv.edit())
        return false;
    // The money left in the drawer is also the next opening balance: with 150.00 in the box, both
    // fields become 150.00.
    pdv.field(QStringLiteral("VL_SALDO_INICIAL")).setCurrency(balance);
    pdv.field(QStringLiteral("VL_SALDO_FINAL")).setCurrency(balance);
    if (!pdv.post()) {
        // Cancelling drops the two unsaved balances; the window stays open for another try.
        pdv.cancel();
        return false;
    }

    // "N" writes no file, "S" writes it and then opens the export window, and any other value only
    // writes it. A failed write does not undo the closing: the window still closes and the result
    // is true.
    const QString exportMode = pdv.field(QStringLiteral("TP_EXPORTAR")).asString();
    if (exportMode != QLatin1String("N")) {
        const FileStatus written =
            CashClosingFile(Paths::ExeDir(), sistema().installation().scrambler).Write(memoLines());
        if (!written) {
            // The balances are stored; the cashier must know the head
            // office will not get this closing until it is written.
            qCWarning(lcCashClosing).noquote() << written.message();
            Dialogs::instance().message(written.message(), Dialogs::Kind::Error);
        } else if (exportMode == QLatin1String("S") && openDataExport) {
            openDataExport();
        }
    }
    accept();
    return true;
}

} // namespace pdv
