/*
 * Runs the window that lists one cash day's sales and acts on the current one. Everything works on
 * the shared tblVendas dataset: Refresh builds and opens its select, the grid shows it through the
 * table model and a colouring proxy, and the actions take its current row as their sale.
 * Continuing and modifying put that row in edit and hand over to the sale screen. Cancelling
 * either ends at once or passes through a signed request, whose answer returns to eventAnswered
 * and, if accepted, goes on to finishCancellation; the window's body stays disabled in between.
 */
#include "sales/frmGerenciaVendas.h"

#include "sales/SaleCancellation.h"
#include "sales/SaleReceipt.h"
#include "sales/SalesDayTotals.h"
#include "sales/movVendasPdv.h"

#include "data/DataModules.h"
#include "data/DatasetFields.h"
#include "data/dtmController.h"
#include "data/dtmStore.h"
#include "fiscal/NfceService.h"
#include "platform/text/FormatFloat.h"
#include "platform/ui/DatasetTableModel.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PanelStatusBar.h"
#include "widgets/frmAutenticacao.h"

#include <QColor>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace pdv {

Q_LOGGING_CATEGORY(lcSalesManagement, "pdv.sales.management")

namespace {

// %1 takes kKindClause or nothing; the clause ends in a space so that ORDER BY stays apart from
// it.
const QString kDaySql = QStringLiteral("SELECT * FROM STR_VENDAS WHERE ID_CENTROCUSTO = :ID_CENTROCUSTO "
                                       "AND DT_CAIXA = :DT_CAIXA %1ORDER BY CD_VENDA");
// Sales with no TP_VENDA are let through whichever kind is bound, so they show in both the "C" and
// the "B" list.
const QString kKindClause = QStringLiteral("AND (TP_VENDA = :TP_VENDA OR COALESCE(TP_VENDA, '') = '') ");

QString listModeName(const QString& mode)
{
    if (mode == QLatin1String("C"))
        return QStringLiteral("Cupom Fiscal");
    if (mode == QLatin1String("B"))
        return QStringLiteral("Venda Balcão");
    return QStringLiteral("Todas");
}

// Each cell on the colour of its sale's situation.
class SaleStateColours final : public QIdentityProxyModel {
public:
    SaleStateColours(DatasetTableModel* source, QObject* parent)
        : QIdentityProxyModel(parent)
        , m_source(source)
    {
        setSourceModel(source);
    }

    // Only the background role is answered here. The situation is read from the dataset by row
    // number, which counts from 1 while model rows count from 0, so grid row 0 asks for dataset
    // row 1. With no dataset attached, as in the middle of Refresh, the base class answers.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::BackgroundRole || !m_source->dataset())
            return QIdentityProxyModel::data(index, role);
        const QString state =
            m_source->dataset()->valueAt(index.row() + 1, QStringLiteral("TP_SITUACAO")).toString().trimmed();
        if (state == QLatin1String("A"))
            return QColor(Qt::yellow);
        if (state == QLatin1String("E"))
            return QColor(Qt::cyan);
        if (state == QLatin1String("X"))
            return QColor(Qt::red);
        return QColor(Qt::white);
    }

private:
    DatasetTableModel* m_source;
};

} // namespace

// Builds the widgets, then sets the list mode and the date from the point of sale before the first
// Refresh, which needs both. The store module must exist and its tblPontosVenda must stand on the
// current point of sale by then.
frmGerenciaVendas::frmGerenciaVendas(DataModules& modules, NfceService& nfce, QWidget* parent)
    : mstMaster(*modules.sistema, QStringLiteral("frmGerenciaVendas"), parent)
    , m_modules(modules)
    , m_nfce(nfce)
    , m_date(new QDateEdit(body()))
    , m_saleCode(new QLineEdit(body()))
    , m_orderCode(new QLineEdit(body()))
    , m_grid(new QTableView(body()))
    , m_model(new DatasetTableModel(this))
    , m_waitingButton(new QPushButton(QStringLiteral("Aguardando"), body()))
    , m_issuedButton(new QPushButton(QStringLiteral("Emitidas"), body()))
    , m_cancelledButton(new QPushButton(QStringLiteral("Canceladas"), body()))
    , m_allButton(new QPushButton(QStringLiteral("Todas"), body()))
    , m_continue(new QPushButton(QStringLiteral("Continuar Venda "), body()))
    , m_modify(new QPushButton(QStringLiteral("Modificar Venda "), body()))
    , m_reprint(new QPushButton(QStringLiteral("Reimprimir Venda "), body()))
    , m_cancel(new QPushButton(QStringLiteral("Cancelar Venda "), body()))
    , m_waitingTotal(new QLabel(body()))
    , m_vouchersTotal(new QLabel(body()))
    , m_salesTotal(new QLabel(body()))
{
    setWindowTitle(QStringLiteral("Gerência de Vendas"));
    m_date->setObjectName(QStringLiteral("dtpDataCaixa"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_saleCode->setObjectName(QStringLiteral("edtCodigoVenda"));
    m_orderCode->setObjectName(QStringLiteral("edtCodigoPedido"));
    m_grid->setObjectName(QStringLiteral("grdVendas"));
    m_continue->setObjectName(QStringLiteral("btnContinuar"));
    m_modify->setObjectName(QStringLiteral("btnModificar"));
    m_reprint->setObjectName(QStringLiteral("btnReimprimir"));
    m_cancel->setObjectName(QStringLiteral("btnCancelar"));

    auto* menus = new QMenuBar(this);
    m_authorisation = menus->addMenu(QStringLiteral("Opções"))->addAction(QStringLiteral("Autorização"));
    m_authorisation->setObjectName(QStringLiteral("mnuAutorizacao"));
    connect(m_authorisation, &QAction::triggered, this, &frmGerenciaVendas::Autorizacao);

    auto* searchBoxes = new QGridLayout;
    searchBoxes->addWidget(new QLabel(QStringLiteral("Código Venda"), body()), 0, 0);
    searchBoxes->addWidget(m_saleCode, 1, 0);
    searchBoxes->addWidget(new QLabel(QStringLiteral("Código Pedido"), body()), 0, 1);
    searchBoxes->addWidget(m_orderCode, 1, 1);
    searchBoxes->addWidget(new QLabel(QStringLiteral("Data do Caixa"), body()), 0, 2);
    searchBoxes->addWidget(m_date, 1, 2);
    auto* filters = new QHBoxLayout;
    for (QPushButton* b : {m_waitingButton, m_issuedButton, m_cancelledButton, m_allButton})
        filters->addWidget(b);
    filters->addStretch();
    auto* totals = new QGridLayout;
    const QList<std::pair<QString, QLabel*>> panel = {
        {QStringLiteral("Aguardando"), m_waitingTotal}, {QStringLiteral("Vales"), m_vouchersTotal},
        {QStringLiteral("Vendas"), m_salesTotal}};
    for (int i = 0; i < panel.size(); ++i) {
        totals->addWidget(new QLabel(panel[i].first, body()), 0, i);
        totals->addWidget(panel[i].second, 1, i);
        panel[i].second->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    auto* actions = new QHBoxLayout;
    for (QPushButton* b : {m_continue, m_modify, m_reprint, m_cancel})
        actions->addWidget(b);
    auto* layout = new QVBoxLayout(body());
    layout->setMenuBar(menus);
    layout->addLayout(searchBoxes);
    layout->addLayout(filters);
    layout->addWidget(m_grid, 1);
    layout->addLayout(totals);
    layout->addLayout(actions);
    stbStatus()->setPanels({200, 200});

    m_model->setColumns({{S("TP_VENDA"), S("Tp")},
                         {S("CD_VENDA"), S("Código Venda")},
                         {S("CD_NFCE"), S("NFC-e")},
                         {S("CD_PEDIDO_CLIENTE"), S("Código Pedido")},
                         {S("DT_VENDA"), S("Data Venda")},
                         {S("TX_CLIENTE"), S("Cliente")},
                         {S("TX_FORMARECEBIMENTO"), S("Forma de Recto")},
                         {S("TX_PRAZORECEBIMENTO"), S("Prazo Recto")},
                         {S("TX_VENDEDOR"), S("Vendedor")},
                         {S("VL_TOTAL"), S("Vlr.Total"), S("#,##0.00")},
                         {S("TP_SITUACAO"), S("St")}});
    m_grid->setModel(new SaleStateColours(m_model, this));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setMinimumSize(760, 300);

    connect(m_waitingButton, &QPushButton::clicked, this, [this] { Refresh(S("A")); });
    connect(m_issuedButton, &QPushButton::clicked, this, [this] { Refresh(S("E")); });
    connect(m_cancelledButton, &QPushButton::clicked, this, [this] { Refresh(S("X")); });
    connect(m_allButton, &QPushButton::clicked, this, [this] { Refresh(); });
    // The setDate call further down can raise this signal too. m_shown is still false then, so the
    // constructor reads the day once, through its own Refresh, and later date changes read it
    // again.
    connect(m_date, &QDateEdit::dateChanged, this, [this] {
        if (m_shown)
            Refresh();
    });
    connect(m_saleCode, &QLineEdit::textEdited, this, [this](const QString& t) { search(S("CD_VENDA"), t); });
    connect(m_orderCode, &QLineEdit::textEdited, this, [this](const QString& t) { search(S("CD_PEDIDO_CLIENTE"), t); });
    connect(m_continue, &QPushButton::clicked, this, &frmGerenciaVendas::ContinuarVenda);
    connect(m_modify, &QPushButton::clicked, this, &frmGerenciaVendas::ModificarVenda);
    connect(m_reprint, &QPushButton::clicked, this, &frmGerenciaVendas::ReimprimirVenda);
    connect(m_cancel, &QPushButton::clicked, this, &frmGerenciaVendas::CancelarVenda);

    // The texts of the payment and salesperson columns.
    for (Dataset* list : {m_modules.controller ? &m_modules.controller->tblFormasRecebimento : nullptr,
                          &m_modules.store->tblVendedores})
        if (list && !list->isActive())
            list->open();

    Dataset& pos = m_modules.store->tblPontosVenda;
    // A point of sale that starts with "B" opens on all kinds, not on "B" alone; any other opens
    // on "C".
    m_listMode = isFlag(pos, S("TP_VENDA_INICIO"), "B") ? S("T") : S("C");
    m_date->setDate(pos.field(S("DT_CAIXA")).asDateTime().date());
    const bool shop = m_modules.store->PointOfSaleMode == QLatin1String("LOJA");
    m_modify->setVisible(!shop);
    m_cancel->setEnabled(!shop);
    Refresh();
}

frmGerenciaVendas::~frmGerenciaVendas() = default;

void frmGerenciaVendas::showEvent(QShowEvent* event)
{
    mstMaster::showEvent(event);
    m_shown = true;
}

void frmGerenciaVendas::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F11) {
        SwitchListMode();
        return;
    }
    mstMaster::keyPressEvent(event);
}

// runModal, when set, takes over from exec() and must return a QDialog result code, since
// Autorizacao compares it with Accepted.
int frmGerenciaVendas::showModal(QDialog& window)
{
    return runModal ? runModal(window) : window.exec();
}

void frmGerenciaVendas::SwitchListMode()
{
    m_listMode = m_listMode == QLatin1String("C") ? S("B") : m_listMode == QLatin1String("B") ? S("T") : S("C");
    stbStatus()->setPanelText(1, listModeName(m_listMode));
}

// Closes and reopens the shared dataset with the day's select, then narrows the rows in memory.
// The state is a filter and not part of the SQL, so a call without stateFilter, such as the one
// from a date change, shows the day's sales in every situation again.
void frmGerenciaVendas::Refresh(const QString& stateFilter)
{
    Dataset& sales = m_modules.store->tblVendas;
    sales.checkBrowseMode();
    const bool byKind = m_listMode != QLatin1String("T");
    // The model lets go of the dataset while it is closed and reopened, and takes it back below
    // once rows and filter are in place.
    m_model->setDataset(nullptr);
    sales.close();
    sales.setFiltered(false);
    sales.setSql(kDaySql.arg(byKind ? kKindClause : QString()));
    sales.setParam(S("ID_CENTROCUSTO"), m_modules.store->tblPontosVenda.value(S("ID_CENTROCUSTO")));
    // DT_CAIXA is compared for equality, so the time bound with the chosen day matters: it is the
    // start of that day.
    sales.setParam(S("DT_CAIXA"), m_date->date().startOfDay());
    if (byKind)
        sales.setParam(S("TP_VENDA"), m_listMode);
    if (!sales.open())
        qCWarning(lcSalesManagement) << "day of sales not read";
    if (!stateFilter.isEmpty()) {
        // The lambda stays in the dataset after this call returns, so it holds its own copy of
        // stateFilter.
        sales.setFilter([stateFilter](const Dataset& row) { return text(row, "TP_SITUACAO") == stateFilter; });
        sales.setFiltered(true);
    }
    m_model->setDataset(&sales);
    showTotals();
}

// Works from tblVendas as it stands, so it must run again after whatever changes the rows: a
// refresh, a modified sale, a cancellation.
void frmGerenciaVendas::showTotals()
{
    const SalesDayTotals totals = SalesDayTotals::of(m_modules.store->tblVendas);
    m_waitingTotal->setText(FormatFloat(S("#,##0.00"), totals.waiting));
    m_vouchersTotal->setText(FormatFloat(S("#,##0.00"), totals.vouchers));
    m_salesTotal->setText(FormatFloat(S("#,##0.00"), totals.sales));
}

// Runs at each keystroke and moves the dataset to the matching sale. Clearing the box leaves the
// current sale where it is.
void frmGerenciaVendas::search(const QString& field, const QString& typed)
{
    if (!typed.isEmpty())
        m_modules.store->tblVendas.locate(field, typed, {false, true});
}

// The row must be in edit before the sale screen opens, and the screen is destroyed at the end of
// its block, before this window closes. The window closes whatever the screen returned.
void frmGerenciaVendas::ContinuarVenda()
{
    Dataset& sale = m_modules.store->tblVendas;
    if (sale.isEmpty() || !isFlag(sale, S("TP_SITUACAO"), "A")) {
        Dialogs::instance().message(S("Só é possível continuar uma venda que esteja AGUARDANDO."));
        return;
    }
    if (!sale.edit())
        return;
    {
        movVendasPdv screen(m_modules, m_nfce, this);
        showModal(screen);
    }
    close();
}

// Takes a sale in any situation, unlike ContinuarVenda, and swaps two of the screen's buttons for
// btnSalvar.
void frmGerenciaVendas::ModificarVenda()
{
    Dataset& sale = m_modules.store->tblVendas;
    if (sale.isEmpty()) {
        Dialogs::instance().message(S("Sem vendas para modificar"));
        return;
    }
    if (!sale.edit())
        return;
    {
        movVendasPdv screen(m_modules, m_nfce, this);
        screen.btnManter()->hide();
        screen.btnFinalizar()->hide();
        screen.btnSalvar()->show();
        showModal(screen);
    }
    // The situation is read again after the screen has run: a waiting sale closes the window, as
    // in ContinuarVenda, while any other keeps it open with fresh totals.
    if (isFlag(sale, S("TP_SITUACAO"), "A"))
        close();
    else
        showTotals();
}

void frmGerenciaVendas::ReimprimirVenda()
{
    Dataset& sale = m_modules.store->tblVendas;
    if (sale.isEmpty() || !isFlag(sale, S("TP_SITUACAO"), "E")) {
        Dialogs::instance().message(S("Só é possível reimprimir uma venda EMITIDA."));
        return;
    }
    PrintSaleReceipt(m_modules);
}

// The sale passes through refusal, confirmation and, when an event is needed, a justification;
// stopping at any of these starts no cancellation and emits no cancellationFinished. Without an
// event the cancellation completes before this method returns; with one, eventAnswered takes over
// when the answer comes.
void frmGerenciaVendas::CancelarVenda()
{
    if (m_cancelling)
        return;
    SaleCancellation cancellation(m_modules);
    if (const QString refusal = cancellation.refusal(); !refusal.isEmpty()) {
        Dialogs::instance().message(refusal, Dialogs::Kind::Warning);
        return;
    }
    if (!Dialogs::instance().confirm(cancellation.confirmation()))
        return;
    const QVariant saleId = m_modules.store->tblVendas.value(S("ID_VENDA"));
    if (!cancellation.needsEvent()) {
        finishCancellation(saleId, {});
        return;
    }
    const std::optional<QString> justification =
        Dialogs::instance().input(SaleCancellation::JustificationCaption, SaleCancellation::JustificationPrompt);
    if (!justification)
        return;
    if (!SaleCancellation::justificationAccepted(*justification)) {
        Dialogs::instance().message(SaleCancellation::JustificationWarning, Dialogs::Kind::Warning);
        return;
    }
    // The flag goes up before the request starts because eventAnswered is what lowers it. Until
    // then it turns away a second CancelarVenda and makes canClose refuse, which keeps the window
    // open for the callback.
    m_cancelling = true;
    body()->setEnabled(false);
    stbStatus()->setPanelText(0, S("Cancelando a NFC-e na SEFAZ..."));
    m_nfce.startSignedRequest(cancellation.event(*justification, m_nfce.settings().note.environment),
                              NfeService::RecepcaoEvento, this,
                              [this, saleId](const NfeWebServiceResult& answer) { eventAnswered(saleId, answer); });
}

// Unlocks the window first, on either outcome, so that it is usable again once the dialogs that
// follow are dismissed. A rejected event leaves the local sale as it was, and the signal is
// emitted here because finishCancellation is not reached.
void frmGerenciaVendas::eventAnswered(const QVariant& saleId, const NfeWebServiceResult& answer)
{
    m_cancelling = false;
    body()->setEnabled(true);
    stbStatus()->setPanelText(0, QString());
    if (!answer.accepted) {
        qCWarning(lcSalesManagement).noquote() << "cancellation event of sale" << saleId.toString()
                                               << "not registered:" << answer.detail;
        Dialogs::instance().message(SaleCancellation::FailureMessage + QLatin1Char('\n') + answer.message,
                                    Dialogs::Kind::Error);
        emit cancellationFinished();
        return;
    }
    finishCancellation(saleId, answer.nProt);
}

// Common end of both cancellation routes; eventProtocol is empty when no event was needed. The
// sale is made current first, because SaleCancellation is given the modules but no key and so
// depends on the row the dataset stands on.
void frmGerenciaVendas::finishCancellation(const QVariant& saleId, const QString& eventProtocol)
{
    Dataset& sales = m_modules.store->tblVendas;
    // The user may have moved in the list while the authority answered.
    if (!sales.locate(S("ID_VENDA"), saleId)) {
        // Lifting the state filter widens the second search to the sales it hid. It stays lifted,
        // so the list then shows the other situations too.
        sales.setFiltered(false);
        sales.locate(S("ID_VENDA"), saleId);
    }
    const SaleCancellationOutcome outcome = SaleCancellation(m_modules).cancel(eventProtocol);
    if (!outcome.message.isEmpty())
        Dialogs::instance().message(outcome.message, outcome.cancelled ? Dialogs::Kind::Warning : Dialogs::Kind::Error);
    showTotals();
    emit cancellationFinished();
}

void frmGerenciaVendas::Autorizacao()
{
    frmAutenticacao window(sistema(), this);
    if (showModal(window) != QDialog::Accepted)
        return;
    if (window.text() == m_modules.store->tblPontosVenda.field(S("TX_SENHA")).asString()) {
        // The release lasts as long as the window: neither Refresh nor SwitchListMode sets these
        // buttons back, and a new window starts from the constructor's settings.
        m_modify->show();
        m_cancel->setEnabled(true);
    } else {
        Dialogs::instance().message(S("Senha incorreta"));
    }
}

} // namespace pdv
