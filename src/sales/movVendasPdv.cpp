/*
 * Drives the sale screen over the current row of tblVendas. An application-wide event filter turns
 * keys and focus changes into calls on the rule objects for entry, totals, customer and payment.
 * Typed values go through writeSaleField() into the dataset, a rule recalculates, its messages are
 * shown, and showSale() redraws the boxes from the row. Two flags, m_showing and m_entering, keep
 * that cycle from starting again inside itself. Finalizing may pause while an NFC-e is issued:
 * m_completion stays alive until nfceIssueFinished() takes it up again.
 */
#include "movVendasPdv.h"

#include "SaleClosing.h"
#include "SaleAwaitingNote.h"
#include "platform/ui/StorableTextGuard.h"
#include "SaleCompletion.h"
#include "SaleControlCode.h"
#include "SaleItemsGrid.h"
#include "SaleOrderInvoicing.h"
#include "SalePayment.h"
#include "SaleReceipt.h"
#include "SaleScreenSettings.h"
#include "frmInformacoesCheque.h"
#include "movVendasOrdens.h"
#include "movVendasPedidos.h"
#include "sales/StoreCreditBooklet.h"

#include "widgets/frmAutorizacao.h"
#include "widgets/CurrencyEdit.h"
#include "data/DatasetFields.h"
#include "data/dtmController.h"
#include "data/dtmService.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"
#include "fiscal/CertificadoValido.h"
#include "fiscal/NfceService.h"
#include "fiscal/NfceStatusMessage.h"
#include "fiscal/movVendasPdvNFCe.h"
#include "stock/cadProdutosPdv.h"

#include "platform/text/FormatFloat.h"
#include "platform/ui/DatasetNavigator.h"
#include "platform/ui/DatasetTableModel.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/InputBlocker.h"
#include "platform/ui/PanelStatusBar.h"
#include "platform/ui/ScreenCursor.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcSaleScreen, "pdv.sales.screen")

namespace pdv {

// This text is kept by hand: a key changed in SaleScreenKeys or in buildMenus() has to be changed
// here too.
const QString movVendasPdv::ShortcutKeysText = QStringLiteral(
    "[CTRL+C] Ficha Cliente\n\n[CTRL+P] Tabela de Preços\n\n[Home/F5] Selecionar Cliente\n\n[F6] Lançar Produtos\n\n"
    "[F7] Lançar Recebimentos\n\n[End/F8] Finalização\n\n[F12] Ativar/Desativar Devolução\n\n[Esc] Fechar Janela");

namespace {

const QString kMoney = QStringLiteral("#,##0.00");
const QColor kReturnRed(255, 0, 0);
const QColor kZeroTotal(238, 238, 0);
const QColor kNegativeTotal(255, 99, 71);

// A code without a translation is returned as it is, so "Z" would show as "Z" and an empty state
// as an empty box.
QString saleStateText(const QString& state)
{
    if (state == QLatin1String("A"))
        return QStringLiteral("Aguardando");
    if (state == QLatin1String("X"))
        return QStringLiteral("Cancelada");
    if (state == QLatin1String("E"))
        return QStringLiteral("Emitida");
    return state;
}

QLineEdit* readOnlyBox(QWidget* parent, const char* name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    return box;
}

// Returns the pointer with its own type, so a widget can be created, named and stored in a member
// in one expression.
template <typename T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Fills `box` with one entry per row of `list`: the text of `textField`, the
// key of `keyField` as data. The first entry is empty (no choice).
void fillCombo(QComboBox* box, const Dataset* list, const QString& keyField, const QString& textField)
{
    // Clearing and refilling move the current index; with signals blocked nobody reacts to those
    // passing states.
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItem(QString(), QVariant());
    if (!list || !list->isActive())
        return;
    // Rows count from 1 and the empty entry holds index 0, so row n of the list ends up at index n
    // of the box. With three rows the box has four entries.
    for (int row = 1; row <= list->recordCount(); ++row)
        box->addItem(list->valueAt(row, textField).toString(), list->valueAt(row, keyField));
}

// Works on a copy of the widget's own palette and changes just the Base role, the background of
// text boxes, so colours set for other roles survive.
void paintBox(QWidget* box, const QColor& colour)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, colour);
    box->setPalette(palette);
}

} // namespace

movVendasPdv::movVendasPdv(DataModules& modules, NfceService& nfce, QWidget* parent)
    : movVendasPdv(&nfce, modules, parent)
{
}

movVendasPdv::movVendasPdv(DataModules& modules, QWidget* parent)
    : movVendasPdv(nullptr, modules, parent)
{
}

// Both public constructors end here. A null nfce is a supported state: no issue signals are
// connected, FinalizeSale() gives the completion no startNfce, and ShowNfceWindow() shows a
// message instead of the window.
movVendasPdv::movVendasPdv(NfceService* nfce, DataModules& modules, QWidget* parent)
    : mstMaster(*modules.sistema, QStringLiteral("movVendasPdv"), parent)
    , m_modules(modules)
    , m_nfce(nfce)
    , m_store(*modules.store)
    , m_totals(modules)
    , m_entry(modules, m_totals)
    , m_itemEditing(modules, m_totals)
    , m_customerRules(modules)
{
    setWindowTitle(QStringLiteral("Vendas"));
    // Has to be set before openSale(), which calls it to choose the opening mode. SwitchMode()
    // uses it again later, so a function put in its place after construction affects the switches
    // but not the opening.
    certificadoValido = [this] { return CertificadoValido(m_modules.sistema->installation().certificatePassword); };
    m_totals.onSaleDiscountLock = [this] { showDiscountLock(); };
    // The order of these steps matters: buildMenus() fills the menu bar made by buildControls(),
    // fillLists() fills its combo boxes, and openSale() selects the sale's values in them.
    buildControls();
    buildMenus();
    fillLists();
    openSale();
    // Installed last, because eventFilter() uses the boxes and the item grid and needs them built.
    // Being on the application, it also sees the events of child widgets such as cell editors.
    qApp->installEventFilter(this);
    if (m_nfce) {
        // The service may be busy with an issue this screen did not start. Progress is shown just
        // while a completion of this screen is pending and its waiting window exists.
        connect(m_nfce, &NfceService::issueProgress, this, [this](const QString& text) {
            if (m_completion && m_waiting)
                m_waiting->showText(text);
        });
        connect(m_nfce, &NfceService::issueFinished, this, &movVendasPdv::nfceIssueFinished);
    }
}

movVendasPdv::~movVendasPdv()
{
    // closing() has already removed the filter when the window closed normally; this covers a
    // window destroyed without closing. Qt ignores the removal of a filter that is not installed.
    qApp->removeEventFilter(this);
}

bool movVendasPdv::isIssuing() const
{
    // The blocker itself is the state: startNfceIssue() creates it, and it is dropped when the
    // issue does not start or when its result arrives. Keeping no separate flag means the two
    // cannot disagree.
    return m_inputBlocker != nullptr;
}

frmStatusNfce* movVendasPdv::waitingMessage() const
{
    // Null until the first issue creates the window. Afterwards the window is hidden between
    // issues and used again, so a pointer returned here does not mean that an issue is running.
    return m_waiting.data();
}

bool movVendasPdv::canClose()
{
    // The sale is the authority's until its answer is written.
    return !isIssuing();
}

QAction* movVendasPdv::action(const char* name) const
{
    // Finds the action by the object name given in buildMenus(), at any depth below the window.
    // The result is null for an unknown name.
    return findChild<QAction*>(QLatin1String(name));
}

// The single way this screen opens its modal windows. When runModal is set it replaces exec() and
// its return value counts as the dialog's result, so a caller can answer a window without a person
// at the screen.
int movVendasPdv::showModal(QDialog& window)
{
    return runModal ? runModal(window) : window.exec();
}

// ---------------------------------------------------------------------------
// Layout

void movVendasPdv::buildControls()
{
    auto* root = new QVBoxLayout(body());
    root->setContentsMargins(4, 4, 4, 4);
    m_menu = named(new QMenuBar(body()), "mnuPrincipal");
    root->setMenuBar(m_menu);

    // The sale.
    auto* sale = new QGridLayout;
    m_saleCode = readOnlyBox(body(), "edtCodigoVenda");
    m_saleDate = readOnlyBox(body(), "edtDataVenda");
    m_customer = named(new QComboBox(body()), "cbxCliente");
    m_credit = named(new QLabel(body()), "lblCredito");
    m_control = named(new QLineEdit(body()), "edtControle");
    m_state = readOnlyBox(body(), "edtSituacao");
    m_authorisation = readOnlyBox(body(), "edtAutorizacao");
    m_manager = named(new QComboBox(body()), "cbxGerente");
    m_salesperson = named(new QComboBox(body()), "cbxVendedor");
    m_priceTable = named(new QComboBox(body()), "cbxTabela");
    m_cfop = named(new QComboBox(body()), "cbxCfop");
    m_notes = named(new QPlainTextEdit(body()), "edtObservacoes");
    m_notes->setMaximumHeight(48);
    // Without this, Tab would type a tab character into the notes. The cashier must be able to tab
    // out, because leaving the box is what saves the notes.
    m_notes->setTabChangesFocus(true);
    StorableTextGuard::install(m_notes);
    int column = 0;
    // Each grid row given here takes two layout rows, the caption at row * 2 and the box below it,
    // and the shared column moves on by the span. In row 0 the customer takes columns 2 to 4, so
    // the control code lands in 5 and the state in 6, seven columns in all.
    auto add = [&](const QString& caption, QWidget* box, int row, int span = 1) {
        sale->addWidget(new QLabel(caption, body()), row * 2, column, 1, span);
        sale->addWidget(box, row * 2 + 1, column, 1, span);
        column += span;
    };
    add(QStringLiteral("Código Venda"), m_saleCode, 0);
    add(QStringLiteral("Data da Venda"), m_saleDate, 0);
    add(QStringLiteral("Cliente"), m_customer, 0, 3);
    add(QStringLiteral("Código Controle"), m_control, 0);
    add(QStringLiteral("Situação"), m_state, 0);
    // The second row starts again at the left edge. Its five single boxes and the credit label
    // with span 2 also make seven columns, which is why the notes below span 7.
    column = 0;
    add(QStringLiteral("Autorização"), m_authorisation, 1);
    add(QStringLiteral("Gerente"), m_manager, 1);
    add(QStringLiteral("Vendedor"), m_salesperson, 1);
    add(QStringLiteral("Tabela de Preços"), m_priceTable, 1);
    add(QStringLiteral("CFOP"), m_cfop, 1);
    add(QString(), m_credit, 1, 2);
    sale->addWidget(new QLabel(QStringLiteral("Observações / Mensagem do Cupom"), body()), 4, 0, 1, 7);
    sale->addWidget(m_notes, 5, 0, 1, 7);
    root->addLayout(sale);

    // Item entry and items.
    m_entryRow = new QWidget(body());
    // The code and quantity boxes get no layout here. applyEntryOrder() places them later, because
    // their order depends on the point of sale.
    m_code = named(new QLineEdit(m_entryRow), "edtProduto");
    m_quantity = named(new QLineEdit(m_entryRow), "edtQuantidade");
    m_quantity->setMaximumWidth(90);
    root->addWidget(m_entryRow);
    m_itemsView = named(new QTableView(body()), "grdProdutos");
    m_itemsView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_itemsView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_itemsView->verticalHeader()->setDefaultSectionSize(20);
    // Remembers the view's normal edit triggers, so that showSale() can give them back after it
    // has switched editing off for a sale awaiting its note.
    m_itemEditTriggers = m_itemsView->editTriggers();
    root->addWidget(m_itemsView, 1);
    m_itemsNavigator = named(new DatasetNavigator(body()), "navProdutos");
    root->addWidget(m_itemsNavigator);

    // Payment and totals.
    auto* bottom = new QHBoxLayout;
    m_paymentPanel = named(new QGroupBox(QStringLiteral("Recebimento"), body()), "pnlRecebimento");
    m_paymentPanel->setAutoFillBackground(true);
    auto* payment = new QGridLayout(m_paymentPanel);
    m_paymentForm = named(new QComboBox(m_paymentPanel), "cbxFormaRecebimento");
    m_paymentTerm = named(new QComboBox(m_paymentPanel), "cbxPrazoRecebimento");
    payment->addWidget(new QLabel(QStringLiteral("Forma de Recebimento"), m_paymentPanel), 0, 0);
    payment->addWidget(new QLabel(QStringLiteral("Prazo de Recebimento"), m_paymentPanel), 0, 1);
    payment->addWidget(m_paymentForm, 1, 0);
    payment->addWidget(m_paymentTerm, 1, 1);
    m_receivablesView = named(new QTableView(m_paymentPanel), "grdRecebimentos");
    m_receivablesModel = new DatasetTableModel(this);
    m_receivablesModel->setColumns({{QStringLiteral("TX_FORMA_DEBITO"), QStringLiteral("Forma de Recebimento")},
                                    {QStringLiteral("DT_VENCIMENTO"), QStringLiteral("Vencimento")},
                                    {QStringLiteral("VL_DOCUMENTO"), QStringLiteral("Valor"), kMoney},
                                    {QStringLiteral("TX_BANCO"), QStringLiteral("Banco")},
                                    {QStringLiteral("TX_AGENCIA"), QStringLiteral("Ag")},
                                    {QStringLiteral("TX_CONTA"), QStringLiteral("Conta")},
                                    {QStringLiteral("TX_CHEQUE"), QStringLiteral("Número")}});
    m_receivablesModel->setDataset(&m_store.tblVendasRecebimentos);
    m_receivablesView->setModel(m_receivablesModel);
    payment->addWidget(m_receivablesView, 2, 0, 1, 2);
    m_receivablesNavigator = named(new DatasetNavigator(m_paymentPanel), "navRecebimentos");
    m_receivablesNavigator->setDataset(&m_store.tblVendasRecebimentos);
    // The answer decides whether the navigator carries out its own action: false stops it.
    m_receivablesNavigator->beforeAction = [this](DatasetNavigator::Button b) {
        return receivablesNavigatorAction(static_cast<int>(b));
    };
    payment->addWidget(m_receivablesNavigator, 3, 0, 1, 2);
    auto* paymentButtons = new QHBoxLayout;
    auto button = [&](const char* name, const QString& caption, void (movVendasPdv::*handler)()) {
        auto* b = named(new QPushButton(caption, m_paymentPanel), name);
        // Push buttons in a dialog are auto-default, so Enter pressed in a text box could click
        // one of them. The closing buttons further down are set the same way.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        paymentButtons->addWidget(b);
        return b;
    };
    m_launch = button("btnLancarRecebimentos", QStringLiteral("Lançar Recebimentos"), &movVendasPdv::launchReceivables);
    m_round = button("btnArredondarValores", QStringLiteral("Arredondar Valores"), &movVendasPdv::roundReceivables);
    m_copyCheques = button("btnCopiarCheques", QStringLiteral("Copiar Cheques"), &movVendasPdv::copyCheques);
    m_chequeDetails = button("btnDetalhesCheque", QStringLiteral("Detalhes Cheque"), &movVendasPdv::showChequeDetails);
    m_booklet = button("btnImprimirCarne", QStringLiteral("Imprimir Carnê"), &movVendasPdv::printBooklet);
    payment->addLayout(paymentButtons, 4, 0, 1, 2);
    bottom->addWidget(m_paymentPanel, 3);

    auto* totals = new QFormLayout;
    m_subtotal = readOnlyBox(body(), "edtValorVenda");
    m_returns = readOnlyBox(body(), "edtValorDevolucao");
    m_itemCount = readOnlyBox(body(), "edtItens");
    m_returnCount = readOnlyBox(body(), "edtDevolucoes");
    m_discountPercent = named(new CurrencyEdit(body()), "edtDesconto");
    m_discountValue = named(new CurrencyEdit(body()), "edtValorDesconto");
    m_voucher = named(new CurrencyEdit(body()), "edtValorVale");
    m_freight = named(new CurrencyEdit(body()), "edtValorFrete");
    m_total = readOnlyBox(body(), "edtValorTotal");
    m_total->setAutoFillBackground(true);
    m_tendered = named(new CurrencyEdit(body()), "edtValorRecebido");
    m_change = named(new CurrencyEdit(body()), "edtValorTroco");
    m_change->setReadOnly(true);
    for (QLineEdit* box : {m_subtotal, m_returns, m_itemCount, m_returnCount, m_total})
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    totals->addRow(QStringLiteral("Valor Venda"), m_subtotal);
    totals->addRow(QStringLiteral("Valor Devolução"), m_returns);
    totals->addRow(QStringLiteral("Ítens Vendidos"), m_itemCount);
    totals->addRow(QStringLiteral("Ítens Devolvidos"), m_returnCount);
    totals->addRow(QStringLiteral("Desconto(%)"), m_discountPercent);
    totals->addRow(QStringLiteral("Valor Desconto"), m_discountValue);
    totals->addRow(QStringLiteral("Valor Vale"), m_voucher);
    totals->addRow(QStringLiteral("Valor Frete"), m_freight);
    totals->addRow(QStringLiteral("Valor Total Nota"), m_total);
    totals->addRow(QStringLiteral("Valor Recebido"), m_tendered);
    totals->addRow(QStringLiteral("Valor Troco"), m_change);
    bottom->addLayout(totals, 1);
    root->addLayout(bottom);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto closeButton = [&](const char* name, const QString& caption, void (movVendasPdv::*handler)()) {
        auto* b = named(new QPushButton(caption, body()), name);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        buttons->addWidget(b);
        return b;
    };
    m_finish = closeButton("btnFinalizar", QStringLiteral("Finalizar Venda"), &movVendasPdv::FinalizeSale);
    m_keep = closeButton("btnManter", QStringLiteral("Manter Aguardando"), &movVendasPdv::KeepWaiting);
    m_save = closeButton("btnSalvar", QStringLiteral("Salvar"), &movVendasPdv::SaveSale);
    root->addLayout(buttons);

    stbStatus()->setPanels({160, 160, 0});
    resize(1000, 720);
}

void movVendasPdv::buildMenus()
{
    auto entry = [this](QMenu* menu, const char* name, const QString& caption, const QKeySequence& keys,
                        void (movVendasPdv::*handler)()) {
        QAction* a = menu->addAction(caption);
        // action() looks menu entries up by this name, so renaming one breaks its callers without
        // a compile error.
        a->setObjectName(QLatin1String(name));
        a->setShortcut(keys);
        if (handler)
            connect(a, &QAction::triggered, this, handler);
        else
            a->setEnabled(false); // its window is not part of this version
        return a;
    };
    QMenu* options = m_menu->addMenu(QStringLiteral("Opções"));
    entry(options, "mnuConsultarClientes", QStringLiteral("Consultar Clientes"), QKeySequence(Qt::CTRL | Qt::Key_C),
          &movVendasPdv::ConsultCustomers);
    entry(options, "mnuConsultarProdutos", QStringLiteral("Consultar Produtos"), QKeySequence(Qt::CTRL | Qt::Key_P),
          &movVendasPdv::ConsultProducts);
    entry(options, "mnuFaturarPedidos", QStringLiteral("Faturar Pedidos de Venda"), QKeySequence(Qt::CTRL | Qt::Key_E),
          &movVendasPdv::InvoiceOrders);
    entry(options, "mnuFaturarOrdens", QStringLiteral("Faturar Ordens de Serviço"), QKeySequence(Qt::CTRL | Qt::Key_O),
          &movVendasPdv::InvoiceServiceOrders);
    entry(options, "mnuImprimirVenda", QStringLiteral("Imprimir Venda"), QKeySequence(Qt::CTRL | Qt::Key_I),
          &movVendasPdv::PrintSale);
    entry(options, "mnuAutorizacao", QStringLiteral("Autorização da Gerência"), QKeySequence(Qt::CTRL | Qt::Key_A),
          &movVendasPdv::AuthoriseByManager);
    QMenu* tools = m_menu->addMenu(QStringLiteral("Ferramentas"));
    entry(tools, "mnuJanelaNfce", QStringLiteral("Janela de NFCe"), QKeySequence(), &movVendasPdv::ShowNfceWindow);
    QMenu* help = m_menu->addMenu(QStringLiteral("Ajuda"));
    entry(help, "mnuTeclasAtalho", QStringLiteral("Teclas de Atalho"), QKeySequence(), &movVendasPdv::ShowShortcutKeys);
}

void movVendasPdv::fillLists()
{
    dtmController* finance = m_modules.controller;
    fillCombo(m_customer, finance ? &finance->tblClientes : nullptr, QStringLiteral("ID_CLIENTE"), QStringLiteral("TX_NOME"));
    for (QComboBox* box : {m_manager, m_salesperson})
        fillCombo(box, &m_store.tblVendedores, QStringLiteral("ID_VENDEDOR"), QStringLiteral("TX_NOME"));
    // fillCombo() leaves the box with just its empty entry when the list is not active, so the
    // table is opened first. chooseCfop() searches the same table later.
    if (!m_store.tblCfop.isActive())
        m_store.tblCfop.open();
    fillCombo(m_cfop, &m_store.tblCfop, QStringLiteral("ID_CFOP"), QStringLiteral("CD_CFOP"));
    fillCombo(m_paymentTerm, finance ? &finance->tblPrazosRecebimento : nullptr, QStringLiteral("ID_PRAZORECEBIMENTO"),
              QStringLiteral("TX_DESCRICAO"));

    // Opening step 1: the tables the point of sale offers, by their names.
    const QSignalBlocker quiet(m_priceTable);
    m_priceTable->clear();
    const Dataset& pos = m_store.tblPontosVenda;
    const Dataset& configuration = m_store.tblConfiguracao;
    // A table is offered when its TP_TABELA_ flag is "S". The entry shows the configured name, or
    // the letter when there is none, and its data is the letter that TP_TABELA stores. With B set
    // to "S" and TX_TABELA_B blank, the entry reads "B" and carries "B".
    for (const QChar letter : QStringLiteral("ABCDEF")) {
        if (pos.field(QStringLiteral("TP_TABELA_") + letter).asString() != QLatin1String("S"))
            continue;
        const QString name = configuration.isActive() ? configuration.field(QStringLiteral("TX_TABELA_") + letter).asString() : QString();
        m_priceTable->addItem(name.isEmpty() ? QString(letter) : name, QString(letter));
    }

    for (QComboBox* box : {m_customer, m_manager, m_salesperson, m_cfop}) {
        const char* field = box == m_customer ? "ID_CLIENTE" : box == m_manager ? "ID_GERENTE"
                            : box == m_salesperson                              ? "ID_VENDEDOR"
                                                                                : "ID_CFOP";
        // activated comes from a choice by the user and not from setCurrentIndex(), so showSale()
        // can select values without writing them back to the sale. With currentIndexChanged, each
        // redraw would risk putting the row in edit.
        connect(box, &QComboBox::activated, this, [this, box, field] {
            writeSaleField(QString::fromLatin1(field), box->currentData());
        });
    }
    connect(m_priceTable, &QComboBox::activated, this,
            [this] { writeSaleField(QStringLiteral("TP_TABELA"), m_priceTable->currentData()); });
    connect(m_paymentForm, &QComboBox::activated, this,
            [this] { writeSaleField(QStringLiteral("ID_FORMARECEBIMENTO"), m_paymentForm->currentData()); });
    connect(m_paymentTerm, &QComboBox::activated, this,
            [this] { writeSaleField(QStringLiteral("ID_PRAZORECEBIMENTO"), m_paymentTerm->currentData()); });
}

// ---------------------------------------------------------------------------
// Opening

void movVendasPdv::openSale()
{
    Dataset& sale = m_store.tblVendas;
    // Kept apart from the dataset because it is needed when the row may be gone: closing() logs it
    // after an empty sale was deleted. controlCodeLeft() also uses it to identify this sale.
    m_saleId = sale.value(QStringLiteral("ID_VENDA"));
    // The mode follows from the type of the sale and from whether the certificate is valid. An
    // unset certificadoValido counts as no valid certificate.
    m_mode = OpeningSaleScreenMode(sale.field(QStringLiteral("TP_VENDA")).asString(),
                                   certificadoValido && certificadoValido());
    applyPointOfSaleOptions();
    applyEntryOrder();

    const QString application = m_store.tblConfiguracao.isActive()
                                    ? m_store.tblConfiguracao.field(QStringLiteral("TP_APLICACAO")).asString()
                                    : QString();
    m_itemsModel = new SaleItemsGrid(m_store.tblVendasProdutos, application, isYes(m_store.tblPontosVenda, "TP_VALOR"), this);
    m_itemsModel->finishName = [this](const QVariant& id) {
        return m_store.tblAcabamentos.lookup(QStringLiteral("ID_ACABAMENTO"), {id}, QStringLiteral("TX_DESCRICAO")).toString();
    };
    // The product list's applications follow its current product, not the
    // items: the names come by key.
    m_itemsModel->applicationName = [this](const QVariant& id) { return m_itemEditing.ApplicationName(id); };
    // The grid reports the column that was left, and itemCellLeft() picks the rule for it. The
    // model calls back into the screen, so the rules and their messages stay out of the model.
    m_itemsModel->cellLeft = [this](const QString& field) { itemCellLeft(field); };
    m_itemsModel->setEditing(&m_itemEditing);
    m_itemsView->setModel(m_itemsModel);
    m_itemsView->setItemDelegate(new SaleItemsDelegate(*m_itemsModel, m_itemsView));
    m_itemsModel->applyWidths(*m_itemsView);
    // This has to follow setModel(), which gives the view a new selection model; a connection made
    // earlier would listen to the old one. Moving from row 2 to row 3 in the same column does
    // nothing here, moving from column 3 to column 4 runs ColumnLeft(). The first selection has no
    // valid previous cell and is skipped.
    connect(m_itemsView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                if (previous.isValid() && current.column() != previous.column()) {
                    showMessages(m_itemEditing.ColumnLeft());
                    showSale();
                }
            });
    m_itemsNavigator->setDataset(&m_store.tblVendasProdutos);
    // Items come from the code box; a line typed in the grid would have no
    // product.
    m_itemsNavigator->button(DatasetNavigator::Button::Insert)->setVisible(false);
    m_itemsNavigator->beforeAction = [this](DatasetNavigator::Button b) {
        return itemsNavigatorAction(static_cast<int>(b));
    };

    // customerLeft() can run although the customer box never had the focus, as ConsultCustomers()
    // calls it directly. So the Remember() normally made on entering the box is also made once at
    // opening.
    m_customerRules.Remember();
    chooseCfop();
    // A sale of type "E" moves one mode on from the opening mode. This stands before the payment
    // forms are filtered below, because the filter depends on m_mode.
    if (sale.field(QStringLiteral("TP_VENDA")).asString() == QLatin1String("E"))
        SwitchMode();
    SalePayment::ApplyPaymentFormsFilter(m_modules.controller->tblFormasRecebimento, m_mode);
    fillCombo(m_paymentForm, &m_modules.controller->tblFormasRecebimento, QStringLiteral("ID_FORMARECEBIMENTO"),
              QStringLiteral("TX_DESCRICAO"));

    // Connected after the writes made while opening, so those do not redraw a half-prepared
    // screen. From here on a change made by a rule reaches the boxes without the rule knowing the
    // screen.
    connect(&sale, &Dataset::rowChanged, this, [this] { showSale(); });
    connect(&sale, &Dataset::currentChanged, this, [this] { showSale(); });
    showMode();
    showReturnMode();
    showSale();
    showCreditLine();
    showDiscountLock();
}

void movVendasPdv::applyPointOfSaleOptions()
{
    const Dataset& pos = m_store.tblPontosVenda;
    const std::pair<QWidget*, const char*> options[] = {
        {m_customer, "TP_CLIENTE"}, {m_control, "TP_CONTROLE"},   {m_manager, "TP_GERENTE"},
        {m_salesperson, "TP_VENDEDOR"}, {m_priceTable, "TP_TABELA"}, {m_quantity, "TP_QUANTIDADE"}};
    // These boxes stay visible and are just disabled, while the booklet button is hidden. For the
    // price table this is a starting state: customerLeft() may enable or disable it again.
    for (const auto& [box, option] : options)
        box->setEnabled(isYes(pos, option));
    m_booklet->setVisible(isYes(pos, "TP_CREDIARIO"));
}

void movVendasPdv::applyEntryOrder()
{
    // Must run once per window, since a widget takes a single layout. The tab order is set along
    // with the visible order: notes, quantity, code when the quantity comes first, otherwise
    // notes, code, quantity. enterProduct() reads the same option to decide where the focus goes.
    const bool quantityFirst = SaleScreenKeys::EntryOrder::FromPointOfSale(m_store.tblPontosVenda).quantityFirst;
    auto* row = new QHBoxLayout(m_entryRow);
    row->setContentsMargins(0, 0, 0, 0);
    auto* codeLabel = new QLabel(QStringLiteral("Produto"), m_entryRow);
    auto* quantityLabel = new QLabel(QStringLiteral("Quantidade"), m_entryRow);
    if (quantityFirst) {
        row->addWidget(quantityLabel);
        row->addWidget(m_quantity);
        row->addWidget(codeLabel);
        row->addWidget(m_code, 1);
        setTabOrder(m_notes, m_quantity);
        setTabOrder(m_quantity, m_code);
    } else {
        row->addWidget(codeLabel);
        row->addWidget(m_code, 1);
        row->addWidget(quantityLabel);
        row->addWidget(m_quantity);
        setTabOrder(m_notes, m_code);
        setTabOrder(m_code, m_quantity);
    }
    m_quantity->setText(QStringLiteral("1"));
}

void movVendasPdv::chooseCfop()
{
    // A null id means the workstation's settings give no CFOP from this table, and the sale keeps
    // what it has. Otherwise the id found replaces the sale's CFOP.
    const QVariant id = SaleScreenSettings::FromWorkstation().saleCfopId(m_store.tblCfop);
    if (!id.isNull())
        writeSaleField(QStringLiteral("ID_CFOP"), id);
}

void movVendasPdv::showEvent(QShowEvent* event)
{
    mstMaster::showEvent(event);
    // A window gets a show event each time it is shown again. The flag limits the focus move to
    // the first, so a later one does not pull the cashier out of the box in use.
    if (m_opened)
        return;
    m_opened = true;
    // Opening step 7: from the sale date to the first box the cashier uses.
    m_saleDate->setFocus(Qt::OtherFocusReason);
    moveToNextControl();
}

// ---------------------------------------------------------------------------
// Keys and focus

bool movVendasPdv::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    // isAncestorOf() holds for widgets within the same window. A dialog opened from here is a
    // window of its own, so its keys and focus changes do not run the sale's rules even though
    // this screen is its parent.
    const bool mine = widget && (widget == this || isAncestorOf(widget));
    if (!mine)
        return mstMaster::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        // Returning true swallows the key. A key that a widget ignores is passed up to its parents
        // and comes through this filter again for each, so a handled key has to stop at the first.
        if (handleKey(static_cast<QKeyEvent*>(event)->key()))
            return true;
        break;
    case QEvent::FocusIn:
        // Focus events are observed and then passed on, because the widget still needs them for
        // its caret and its own editing.
        focusEntered(widget);
        break;
    case QEvent::FocusOut: {
        // A message box or a menu taking the focus is not the cashier
        // leaving the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            focusLeft(widget);
        break;
    }
    default:
        break;
    }
    return mstMaster::eventFilter(watched, event);
}

SaleScreenKeys::Box movVendasPdv::boxOf(const QWidget* widget) const
{
    using Box = SaleScreenKeys::Box;
    if (!widget)
        return Box::None;
    // Cell editors and the viewport are children of the view, so they count as the grid. Anything
    // that has no entry below becomes Other, and a null widget becomes None.
    if (widget == m_itemsView || m_itemsView->isAncestorOf(widget))
        return Box::ItemsGrid;
    const std::pair<const QWidget*, Box> boxes[] = {
        {m_customer, Box::Customer},       {m_control, Box::ControlCode},        {m_notes, Box::Notes},
        {m_code, Box::ProductCode},        {m_quantity, Box::Quantity},          {m_paymentForm, Box::PaymentForm},
        {m_discountPercent, Box::DiscountPercent}, {m_discountValue, Box::DiscountValue}, {m_voucher, Box::Voucher},
        {m_freight, Box::Freight},         {m_tendered, Box::Tendered},          {m_change, Box::Change}};
    for (const auto& [box, role] : boxes) {
        if (widget == box)
            return role;
    }
    return Box::Other;
}

QWidget* movVendasPdv::widgetOf(SaleScreenKeys::Box box) const
{
    using Box = SaleScreenKeys::Box;
    // The reverse of boxOf(); a new Box value needs an entry in both. There is no default case, so
    // a compiler can warn about a value left out. None and Other give a null pointer.
    switch (box) {
    case Box::Customer: return m_customer;
    case Box::ControlCode: return m_control;
    case Box::Notes: return m_notes;
    case Box::ProductCode: return m_code;
    case Box::Quantity: return m_quantity;
    case Box::ItemsGrid: return m_itemsView;
    case Box::PaymentForm: return m_paymentForm;
    case Box::DiscountPercent: return m_discountPercent;
    case Box::DiscountValue: return m_discountValue;
    case Box::Voucher: return m_voucher;
    case Box::Freight: return m_freight;
    case Box::Tendered: return m_tendered;
    case Box::Change: return m_change;
    case Box::None:
    case Box::Other: break;
    }
    return nullptr;
}

// An empty list shows nothing, so callers pass a rule's messages on without testing them first.
void movVendasPdv::showMessages(const QStringList& messages)
{
    for (const QString& message : messages)
        Dialogs::instance().message(message);
}

bool movVendasPdv::handleKey(int key)
{
    SaleScreenKeys::State state;
    state.paymentPanelEnabled = m_paymentPanel->isEnabled();
    const SaleScreenKeys::KeyAnswer answer = SaleScreenKeys::Key(key, state);
    // The focus moves before the action runs. setFocus() delivers the focus-out at once, so an
    // amount typed in the box being left is written and calculated before the mode changes.
    if (QWidget* box = widgetOf(answer.focus))
        box->setFocus(Qt::ShortcutFocusReason);
    switch (answer.action) {
    case SaleScreenKeys::Action::SwitchMode:
        SwitchMode();
        break;
    case SaleScreenKeys::Action::SwitchReturnMode:
        SwitchReturnMode();
        break;
    case SaleScreenKeys::Action::None:
        break;
    }
    return answer.handled;
}

void movVendasPdv::focusEntered(QWidget* widget)
{
    switch (SaleScreenKeys::Entered(boxOf(widget))) {
    case SaleScreenKeys::EnterAction::RememberCustomer:
        m_customerRules.Remember();
        break;
    case SaleScreenKeys::EnterAction::ClearDiscountPercent:
        // The box stays empty while the cashier types, because showSale() does not refill the
        // percentage while it has the focus.
        m_discountPercent->clear();
        break;
    case SaleScreenKeys::EnterAction::PresetTendered: {
        // The order matters: EnterTendered() works on the sale first, then the box learns whether
        // it may be edited, and showSale() brings the resulting amount into it.
        SalePayment payment(m_modules);
        payment.EnterTendered();
        m_tendered->setReadOnly(!payment.TenderedEditable());
        showSale();
        // The selection waits for the event loop, because the mouse press that gave the focus
        // would otherwise set the caret and undo it. With the box as context, the call is dropped
        // if the box is destroyed first.
        QTimer::singleShot(0, m_tendered, [box = m_tendered] { box->selectAll(); });
        break;
    }
    case SaleScreenKeys::EnterAction::SelectAll:
        // The cast is unchecked, so SaleScreenKeys::Entered() may answer SelectAll just for boxes
        // that are line edits.
        QTimer::singleShot(0, widget, [box = static_cast<QLineEdit*>(widget)] { box->selectAll(); });
        break;
    case SaleScreenKeys::EnterAction::FilterPaymentForms: {
        SalePayment::ApplyPaymentFormsFilter(m_modules.controller->tblFormasRecebimento, m_mode);
        // A null starting form leaves the sale's own payment form as it is. Otherwise it is
        // written to the sale first, and showSale() then selects it in the box.
        const QVariant starting = SalePayment(m_modules).StartingPaymentForm();
        if (!starting.isNull()) {
            writeSaleField(QStringLiteral("ID_FORMARECEBIMENTO"), starting);
            showSale();
        }
        break;
    }
    case SaleScreenKeys::EnterAction::None:
        break;
    }
}

void movVendasPdv::focusLeft(QWidget* widget)
{
    // While a product is being entered, a focus change would otherwise run a leave rule, or a
    // second entry, on an item that is half written.
    if (m_entering)
        return;
    const SaleScreenKeys::Box box = boxOf(widget);
    switch (SaleScreenKeys::Left(box)) {
    case SaleScreenKeys::LeaveAction::EnterProduct:
        enterProduct(box);
        break;
    case SaleScreenKeys::LeaveAction::SaveNotesAndEnterProduct:
        // The notes are stored before the entry, because enterProduct() can end in showSale(). By
        // then the box has lost the focus, and showSale() would replace the typed text with the
        // sale's old text.
        writeSaleField(QStringLiteral("TL_OBSERVACOES"), m_notes->toPlainText());
        enterProduct(box);
        break;
    case SaleScreenKeys::LeaveAction::ItemsGridLeft:
        itemsGridLeft();
        break;
    case SaleScreenKeys::LeaveAction::CustomerLeft:
        customerLeft();
        break;
    case SaleScreenKeys::LeaveAction::ControlCodeLeft:
        controlCodeLeft();
        break;
    case SaleScreenKeys::LeaveAction::MoneyBoxLeft:
        moneyBoxLeft(widget);
        break;
    case SaleScreenKeys::LeaveAction::None:
        break;
    }
}

// ---------------------------------------------------------------------------
// Item entry

void movVendasPdv::enterProduct(SaleScreenKeys::Box left)
{
    // SaleScreenKeys decides among three outcomes: nothing, a mere focus move, or an entry. The
    // code is trimmed just for the test for an empty box; Enter() receives the text as typed.
    const SaleScreenKeys::EntryOrder order = SaleScreenKeys::EntryOrder::FromPointOfSale(m_store.tblPontosVenda);
    const SaleScreenKeys::EntryAnswer step = SaleScreenKeys::LeavingEntryBox(left, m_code->text().trimmed().isEmpty(), order);
    if (step.step == SaleScreenKeys::EntryStep::Nothing)
        return;
    if (step.step == SaleScreenKeys::EntryStep::MoveFocus) {
        QWidget* next = widgetOf(step.focus);
        // The focus change that led here is still being delivered, so the next move is queued
        // behind it. The pointer is used untested: a MoveFocus answer has to name a box that
        // widgetOf() knows.
        QTimer::singleShot(0, next, [next] { next->setFocus(Qt::OtherFocusReason); });
        return;
    }

    // During the entry m_entering turns focusLeft() and showSale() into no-ops. Enter() writes to
    // the datasets, and each change to the sale row would otherwise redraw the screen with totals
    // not yet finished.
    m_entering = true;
    m_itemsView->setUpdatesEnabled(false);
    const SaleItemEntry::Result result = m_entry.Enter(m_code->text(), m_quantity->text());
    const SaleScreenKeys::AfterEntry after = SaleScreenKeys::AfterEntered(result, order);
    if (after.beep)
        QApplication::beep();
    // Shown while m_entering is still set, so a focus change around the message box cannot start
    // another entry.
    showMessages(result.messages);
    if (after.resetQuantity)
        m_quantity->setText(QStringLiteral("1"));
    // Leaving the code box is what enters a product, so a code that stayed in the box could be
    // entered again at the next focus change.
    if (after.clearCode)
        m_code->clear();
    m_itemsView->setUpdatesEnabled(true);
    // Reset before showSale(), which returns at once while the flag is set; in the other order the
    // new totals would not appear.
    m_entering = false;
    showSale();
    // The focus moves once the focus change that started the entry is over.
    if (QWidget* next = widgetOf(after.focus))
        QTimer::singleShot(0, next, [next] { next->setFocus(Qt::OtherFocusReason); });
}

void movVendasPdv::itemCellLeft(const QString& field)
{
    // A changed discount percentage goes through the discount check. The other columns go straight
    // to recalculating the item. Either way the boxes are redrawn, because the sale's totals may
    // have moved.
    if (field == QLatin1String("PR_DESCONTO"))
        showMessages(m_entry.CheckItemDiscount().messages);
    else
        showMessages(m_totals.RecalculateItem());
    showSale();
}

void movVendasPdv::itemsGridLeft()
{
    // Runs once the focus has settled: a cell editor taking the focus is
    // not the grid being left, and the editor's own commit comes first.
    QTimer::singleShot(0, this, [this] {
        QWidget* now = QApplication::focusWidget();
        // The grid does not count as left when nothing has the focus, when the grid or one of its
        // editors has it, or when it went to another window. GridLeft() then waits for a later
        // focus change that ends in another box of this screen.
        if (!now || now == m_itemsView || m_itemsView->isAncestorOf(now) || !isAncestorOf(now))
            return;
        showMessages(m_itemEditing.GridLeft().messages);
        showSale();
    });
}

bool movVendasPdv::itemsNavigatorAction(int button)
{
    if (static_cast<DatasetNavigator::Button>(button) != DatasetNavigator::Button::Delete)
        return true;
    // The sale's own deletion replaces the navigator's.
    m_code->setFocus(Qt::OtherFocusReason);
    // The focus went to the code box first, so an open cell editor is closed before its row is
    // deleted. Returning false afterwards keeps the navigator from deleting a second row.
    showMessages(m_entry.DeleteCurrentItem().messages);
    showSale();
    return false;
}

bool movVendasPdv::receivablesNavigatorAction(int button)
{
    if (static_cast<DatasetNavigator::Button>(button) != DatasetNavigator::Button::Delete)
        return true;
    // Unlike the items, the deletion itself stays with the navigator: the answer given to the
    // confirmation is returned, and true lets it go ahead.
    return SalePayment(m_modules).ConfirmReceivableDeletion();
}

// ---------------------------------------------------------------------------
// Sale fields

void movVendasPdv::writeSaleField(const QString& field, const QVariant& value)
{
    // Puts the sale in edit and sets the field without posting; SaveSale(), for one, posts later
    // with checkBrowseMode(). With a closed or empty dataset, or when edit() is refused, nothing
    // is written and no message appears, and the next showSale() brings the stored value back. A
    // null value empties the field.
    Dataset& sale = m_store.tblVendas;
    if (!sale.isActive() || sale.isEmpty() || !sale.edit())
        return;
    sale.field(field).setValue(value);
}

void movVendasPdv::moneyBoxLeft(QWidget* box)
{
    // The cast is unchecked: SaleScreenKeys::Left() may answer MoneyBoxLeft just for boxes built
    // as CurrencyEdit.
    const auto* money = static_cast<CurrencyEdit*>(box);
    // A read-only box, such as a locked discount, holds nothing typed, so leaving it neither puts
    // the sale in edit nor recalculates.
    if (money->isReadOnly())
        return;
    // Read before the first write. Changing the sale can trigger showSale(), which refills a box
    // that has lost the focus: with 5,00 stored and 10,00 typed, the box could be back at 5,00 by
    // the time it was read.
    const Currency amount = money->value();
    if (box == m_tendered) {
        writeSaleField(QStringLiteral("VL_RECEBIDO"), amount.toDouble());
        const SaleRuleResult left = SalePayment(m_modules).LeaveTendered();
        showMessages(left.messages);
        // A refused amount sends the cashier back to the box. The move is queued, because the
        // focus change away from it is still going on.
        if (!left)
            QTimer::singleShot(0, m_tendered, [b = m_tendered] { b->setFocus(Qt::OtherFocusReason); });
        showSale();
        return;
    }
    // Tells CalcularTotal() which of the two discount boxes the cashier filled in. The voucher and
    // the freight go in as Other, since they are written to fields of their own.
    SaleTotals::LeftBox left = SaleTotals::LeftBox::Other;
    if (box == m_discountPercent) {
        writeSaleField(QStringLiteral("PR_DESCONTO"), amount.toDouble());
        left = SaleTotals::LeftBox::DiscountPercentage;
    } else if (box == m_discountValue) {
        writeSaleField(QStringLiteral("VL_DESCONTO"), amount.toDouble());
        left = SaleTotals::LeftBox::DiscountValue;
    } else if (box == m_voucher) {
        writeSaleField(QStringLiteral("VL_VALE"), amount.toDouble());
    } else if (box == m_freight) {
        writeSaleField(QStringLiteral("VL_FRETE"), amount.toDouble());
    } else if (box == m_change) {
        writeSaleField(QStringLiteral("VL_TROCO"), amount.toDouble());
    }
    showMessages(m_totals.CalcularTotal(left));
    showSale();
}

void movVendasPdv::customerLeft()
{
    const SaleCustomer::LeaveResult result = m_customerRules.Leave();
    showMessages(result.messages);
    // The rule has a third answer besides enabled and disabled, and that one leaves the box as it
    // is. So this is not a plain setEnabled() with a boolean.
    if (result.priceTable == SaleCustomer::PriceTableBox::Enabled)
        m_priceTable->setEnabled(true);
    else if (result.priceTable == SaleCustomer::PriceTableBox::Disabled)
        m_priceTable->setEnabled(false);
    showSale();
    if (result.focusCustomer)
        QTimer::singleShot(0, m_customer, [box = m_customer] { box->setFocus(Qt::OtherFocusReason); });
    showCreditLine();
}

void movVendasPdv::controlCodeLeft()
{
    const QString code = m_control->text();
    if (code.isEmpty())
        return;
    // The sale's own id goes along, so that the check can tell this sale from another one using
    // the same code.
    const SaleRuleResult free = SaleControlCode::IsFree(m_store.tblVendas.connection(), code, m_saleId.toInt());
    if (!free) {
        showMessages(free.messages);
        // The box and the field are emptied together. If just the box were cleared, showSale()
        // would put the sale's earlier code back into it.
        m_control->clear();
        writeSaleField(QStringLiteral("CD_PEDIDO_CLIENTE"), QVariant());
        QTimer::singleShot(0, m_control, [box = m_control] { box->setFocus(Qt::OtherFocusReason); });
        return;
    }
    writeSaleField(QStringLiteral("CD_PEDIDO_CLIENTE"), code);
}

void movVendasPdv::selectComboValue(QComboBox* box, const QVariant& value)
{
    const QVariant current = box->currentData();
    const bool same = value.isNull() ? current.isNull() : (!current.isNull() && current.toString() == value.toString());
    // Leaves the box alone when it already shows the value. The index is tested too, because a box
    // with nothing selected also returns null data and would pass for a null value.
    if (same && box->currentIndex() >= 0)
        return;
    const QSignalBlocker quiet(box);
    // A null value selects index 0, the empty entry made by fillCombo(). Otherwise the key is
    // searched as text and then in its own type. If neither finds it, the index becomes -1 and the
    // box shows no choice, while the sale keeps its key: a customer outside the active list looks
    // like this.
    const int at = value.isNull() ? 0 : box->findData(value.toString(), Qt::UserRole, Qt::MatchExactly);
    box->setCurrentIndex(at >= 0 ? at : (value.isNull() ? 0 : box->findData(value)));
}

void movVendasPdv::showSale()
{
    if (m_showing || m_entering)
        return;
    // Stops a redraw from starting another through the signals it sets off. The flag is cleared at
    // the end of the method, so a return added in between would leave the screen frozen.
    m_showing = true;
    const Dataset& sale = m_store.tblVendas;
    m_saleCode->setText(text(sale, "CD_VENDA"));
    const QDate date = sale.field(QStringLiteral("DT_VENDA")).asDate();
    m_saleDate->setText(date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    m_state->setText(saleStateText(text(sale, "TP_SITUACAO")));
    const QVariant authorisation = sale.value(QStringLiteral("ID_AUTORIZACAO"));
    // The sale stores the id of the person who authorised it, and the box shows that person's name
    // from tblVendedores.
    m_authorisation->setText(authorisation.isNull() ? QString()
                                                    : m_store.tblVendedores.lookup(QStringLiteral("ID_VENDEDOR"), {authorisation},
                                                                                   QStringLiteral("TX_NOME")).toString());
    // A box that has the focus keeps what the cashier is typing; it is refreshed by the first
    // redraw after it was left.
    if (!m_control->hasFocus())
        m_control->setText(text(sale, "CD_PEDIDO_CLIENTE"));
    // setPlainText() moves the caret to the start and drops the undo history, so it is called just
    // when the text differs.
    if (!m_notes->hasFocus() && m_notes->toPlainText() != text(sale, "TL_OBSERVACOES"))
        m_notes->setPlainText(text(sale, "TL_OBSERVACOES"));
    selectComboValue(m_customer, sale.value(QStringLiteral("ID_CLIENTE")));
    selectComboValue(m_manager, sale.value(QStringLiteral("ID_GERENTE")));
    selectComboValue(m_salesperson, sale.value(QStringLiteral("ID_VENDEDOR")));
    selectComboValue(m_cfop, sale.value(QStringLiteral("ID_CFOP")));
    selectComboValue(m_paymentForm, sale.value(QStringLiteral("ID_FORMARECEBIMENTO")));
    selectComboValue(m_paymentTerm, sale.value(QStringLiteral("ID_PRAZORECEBIMENTO")));
    QString table = text(sale, "TP_TABELA");
    // A sale without a price table shows the default one of the point of sale. This is for
    // display: the letter is not written to the sale.
    if (table.isEmpty())
        table = m_store.tblPontosVenda.field(QStringLiteral("TP_TABELA_PADRAO")).asString();
    selectComboValue(m_priceTable, table.isEmpty() ? QVariant() : QVariant(table));

    m_subtotal->setText(FormatFloat(kMoney, money(sale, "VL_SUBTOTAL")));
    m_returns->setText(FormatFloat(kMoney, money(sale, "VL_DEVOLUCAO")));
    m_itemCount->setText(QString::number(sale.field(QStringLiteral("NR_ITENS")).asInteger()));
    m_returnCount->setText(QString::number(sale.field(QStringLiteral("NR_DEVOLUCOES")).asInteger()));
    if (!m_discountPercent->hasFocus())
        m_discountPercent->setValue(Currency::fromDouble(sale.field(QStringLiteral("PR_DESCONTO")).asFloat()));
    const std::pair<CurrencyEdit*, const char*> boxes[] = {
        {m_discountValue, "VL_DESCONTO"}, {m_voucher, "VL_VALE"},    {m_freight, "VL_FRETE"},
        {m_tendered, "VL_RECEBIDO"},      {m_change, "VL_TROCO"}};
    for (const auto& [box, field] : boxes) {
        // The tendered box is the exception to the focus rule. Entering it presets the amount in
        // the sale, and that amount has to appear although the box has the focus.
        if (!box->hasFocus() || box == m_tendered)
            box->setValue(money(sale, field));
    }
    m_total->setText(FormatFloat(kMoney, money(sale, "VL_TOTAL")));
    showPaymentPanelState();
    // The items of a sale whose note awaits an answer stay as the note has
    // them: no cell is edited (entry and deletion refuse by themselves).
    if (SaleAwaitingNote::Applies(sale))
        m_itemsView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    else if (m_itemsView->editTriggers() == QAbstractItemView::NoEditTriggers)
        m_itemsView->setEditTriggers(m_itemEditTriggers);
    m_showing = false;
}

void movVendasPdv::showPaymentPanelState()
{
    const Currency total = m_store.tblVendas.field(QStringLiteral("VL_TOTAL")).asCurrency();
    // Payment needs a total strictly above zero. With 10,00 the panel opens and the total box has
    // the button colour; with 0,00 the panel closes and the box takes kZeroTotal; with -30,00 it
    // closes and takes kNegativeTotal. handleKey() passes the panel's state on to the key rules.
    const bool positive = total > Currency();
    m_paymentPanel->setEnabled(positive);
    m_tendered->setReadOnly(!positive);
    paintBox(m_tendered, positive ? QColor(Qt::white) : palette().color(QPalette::Button));
    m_change->setEnabled(positive);
    if (positive)
        paintBox(m_total, palette().color(QPalette::Button));
    else
        paintBox(m_total, total.isZero() ? kZeroTotal : kNegativeTotal);
}

void movVendasPdv::showDiscountLock()
{
    // A discount on an item locks both discount boxes of the sale. Being read-only also makes
    // moneyBoxLeft() skip them, so leaving one does not overwrite the discount fields. The totals
    // call this through onSaleDiscountLock.
    const bool locked = m_totals.saleHasItemDiscount();
    for (CurrencyEdit* box : {m_discountPercent, m_discountValue}) {
        box->setReadOnly(locked);
        paintBox(box, locked ? palette().color(QPalette::Button) : QColor(Qt::white));
    }
    showSale();
}

void movVendasPdv::showCreditLine()
{
    const SaleCustomer::CreditLine line = m_customerRules.creditLine();
    m_credit->setVisible(line.visible);
    m_credit->setText(line.text);
    // Black is set explicitly, because the red of a previous customer would otherwise stay on the
    // label.
    m_credit->setStyleSheet(line.negative ? QStringLiteral("color: red") : QStringLiteral("color: black"));
}

// ---------------------------------------------------------------------------
// Modes

void movVendasPdv::SwitchMode()
{
    const Dataset& pos = m_store.tblPontosVenda;
    // The certificate function itself is passed, not its result as in openSale(), so the
    // certificate is checked just when the switch asks for it.
    m_mode = SwitchedSaleScreenMode(m_mode, isYes(pos, "TP_VENDA_BALCAO"), isYes(pos, "TP_VENDA_CUPOM"), certificadoValido);
    showMode();
    if (m_modules.controller) {
        // The payment forms on offer depend on the mode. Refilling the box drops its selection, so
        // showSale() has to follow to select the sale's form again.
        SalePayment::ApplyPaymentFormsFilter(m_modules.controller->tblFormasRecebimento, m_mode);
        fillCombo(m_paymentForm, &m_modules.controller->tblFormasRecebimento, QStringLiteral("ID_FORMARECEBIMENTO"),
                  QStringLiteral("TX_DESCRICAO"));
        showSale();
    }
}

void movVendasPdv::showMode()
{
    stbStatus()->setPanelText(ModePanel, SaleScreenModeText(m_mode));
}

void movVendasPdv::SwitchReturnMode()
{
    // Return mode is held statically by SaleItemEntry and not by this window, so it can already be
    // on when a screen opens. That is why openSale() calls showReturnMode() as well.
    SaleItemEntry::SetReturnMode(!SaleItemEntry::ReturnMode());
    showReturnMode();
}

void movVendasPdv::showReturnMode()
{
    const bool on = SaleItemEntry::ReturnMode();
    // The payment panel fills its own background and would stay grey if just the window were
    // painted. When return mode ends, the colour comes from the application's palette, since the
    // widget's own palette still holds the red.
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(m_paymentPanel)}) {
        QPalette palette = w->palette();
        palette.setColor(QPalette::Window, on ? kReturnRed : QApplication::palette().color(QPalette::Window));
        w->setPalette(palette);
        w->setAutoFillBackground(true);
    }
    stbStatus()->setPanelText(ReturnPanel, on ? QStringLiteral("DEVOLUÇÃO") : QString());
}

// ---------------------------------------------------------------------------
// Buttons and menus

void movVendasPdv::FinalizeSale()
{
    // A pending completion means the note is still being issued, so a second press is ignored.
    if (m_completion)
        return;
    // Posts an item still in edit, so that the completion works on stored rows and not on a line
    // half typed.
    m_store.tblVendasProdutos.checkBrowseMode();
    // A member and not a local variable, because Finalize() may return Issuing. The same object
    // then has to wait for the service's answer and finish the sale in nfceIssueFinished().
    m_completion = std::make_unique<SaleCompletion>(m_modules, m_mode);
    if (m_nfce)
        m_completion->startNfce = [this] { return startNfceIssue(); };
    finishCompletion(m_completion->Finalize());
}

// Called by the completion from within Finalize(). An empty text means the issue has started and
// its result will come through issueFinished; any other text is the reason it did not start.
QString movVendasPdv::startNfceIssue()
{
    // A sale refused by the checks shows only the refusal.
    if (const QString refusal = m_nfce->validationRefusal(); !refusal.isEmpty())
        return refusal;
    // The cashier waits on the tax authority from here on: the screen stays
    // painted and says what is going on, but a key or a click now would act
    // on a sale that is not the screen's until the answer is written.
    m_inputBlocker = std::make_unique<InputBlocker>(this);
    if (!m_waiting)
        m_waiting = new frmStatusNfce(this);
    m_waiting->showText(QStringLiteral("Gerando Cupom Fiscal, aguarde..."));
    if (!m_nfce->startIssue()) {
        // No result will arrive for an issue that did not start, so the block is lifted here.
        // Otherwise the screen would stay without input and canClose() would keep refusing.
        m_inputBlocker.reset();
        m_waiting->hide();
        return QStringLiteral("Outra NFC-e está sendo emitida. Aguarde e tente novamente.");
    }
    return {};
}

void movVendasPdv::nfceIssueFinished(const NfceIssueResult& result)
{
    if (!m_completion)
        return;  // not this screen's issue
    // Input is released before the messages and before finishCompletion(), which may close the
    // window; canClose() answers false as long as the blocker exists.
    m_inputBlocker.reset();
    if (m_waiting)
        m_waiting->hide();
    // Takes back the hourglass that finishCompletion() set when the issue started.
    ScreenCursor::ShowNormal();
    if (!result.issued())
        Dialogs::instance().message(result.message, Dialogs::Kind::Error);
    // Warnings are shown for an issued note as well as for a failed one, since they do not decide
    // the outcome.
    for (const QString& warning : result.warnings)
        Dialogs::instance().message(warning, Dialogs::Kind::Warning);
    finishCompletion(m_completion->FinishFiscal(result.issued()));
}

void movVendasPdv::finishCompletion(SaleCompletion::Result result)
{
    // The completion stays in its member while the authority's answer is awaited, so neither a
    // message nor a redraw follows yet.
    if (result == SaleCompletion::Result::Issuing) {
        ScreenCursor::ShowHourglass();
        return;
    }
    // Moving the object out empties m_completion, so the button can start a new attempt. The local
    // pointer keeps it alive to the end, because the refusal and the box to focus are still read
    // from it.
    const std::unique_ptr<SaleCompletion> completion = std::move(m_completion);
    if (!completion->refusal().isEmpty())
        Dialogs::instance().message(completion->refusal(), completion->refusalKind());
    switch (result) {
    case SaleCompletion::Result::Finished:
        accept();
        // Returns without showSale(): accept() closes the window, and there is no sale left to
        // draw.
        return;
    case SaleCompletion::Result::FiscalFailed:
        m_finish->setText(QStringLiteral("Falha, tente novamente"));
        m_finish->setEnabled(true);
        // Puts the sale back in edit, so that the cashier can change it and press the button
        // again.
        m_store.tblVendas.edit();
        break;
    case SaleCompletion::Result::Refused:
        if (completion->focusAfterRefusal() == SaleCompletion::Focus::Manager)
            m_manager->setFocus(Qt::OtherFocusReason);
        else if (completion->focusAfterRefusal() == SaleCompletion::Focus::Salesperson)
            m_salesperson->setFocus(Qt::OtherFocusReason);
        break;
    case SaleCompletion::Result::Cancelled:
    case SaleCompletion::Result::Issuing:
        break;
    }
    showSale();
}

void movVendasPdv::SaveSale()
{
    // A post that fails keeps the window open with the typed values, because accept() would go on
    // to close the sale.
    if (!m_store.tblVendas.checkBrowseMode())
        return;
    accept();
}

void movVendasPdv::KeepWaiting()
{
    // The sale is not undone by rejecting: closing() still runs, and SaleClosing decides whether
    // it is kept or, being empty, deleted.
    reject();
}

void movVendasPdv::closing(int result)
{
    mstMaster::closing(result);
    // The filter goes before SaleClosing touches the datasets, so the focus changes of a window
    // being taken down do not run entry or total rules on a sale that is closing.
    qApp->removeEventFilter(this);
    const SaleClosing::Result closed = SaleClosing::Close(m_store);
    qCInfo(lcSaleScreen) << "sale" << m_saleId << (closed == SaleClosing::Result::Deleted ? "deleted (empty)" : "kept");
}

void movVendasPdv::PrintSale()
{
    PrintSaleReceipt(m_modules);
}

void movVendasPdv::AuthoriseByManager()
{
    frmAutorizacao window(sistema(), m_store.tblVendedores, this);
    if (showModal(window) != QDialog::Accepted)
        return;
    // The person who authorised is read from the current row of tblVendedores as the dialog left
    // it, so nothing may move that dataset in between. The sale is posted right after, and the
    // authorisation does not wait for SaveSale().
    writeSaleField(QStringLiteral("ID_AUTORIZACAO"), m_store.tblVendedores.value(QStringLiteral("ID_VENDEDOR")));
    m_store.tblVendas.checkBrowseMode();
    showSale();
}

void movVendasPdv::ConsultCustomers()
{
    dtmController* finance = m_modules.controller;
    if (!finance)
        return;
    // Zero stands for no choice. The id is copied out inside the block, because the customer
    // window is destroyed at its end, before the list is set back to the active customers and the
    // box is refilled.
    int chosen = 0;
    {
        cadClientesPdv window(m_modules, customerServices, false, this);
        // Hands this screen's way of opening dialogs on, so windows opened from the customer
        // window follow runModal too.
        window.runModal = [this](QDialog& inner) { return showModal(inner); };
        if (showModal(window) == QDialog::Accepted)
            chosen = window.currentCustomer();
    }
    CustomerSelection(finance->tblClientes).Active();
    fillCombo(m_customer, &finance->tblClientes, QStringLiteral("ID_CLIENTE"), QStringLiteral("TX_NOME"));
    if (chosen != 0) {
        // A customer the active list does not hold (blocked, inactive) is
        // still the one chosen: the sale's rules judge it on leaving the box.
        writeSaleField(QStringLiteral("ID_CLIENTE"), chosen);
        showSale();
        // The focus was not in the customer box, so no focus-out will run the customer rules; they
        // are called directly.
        customerLeft();
        return;
    }
    // The box was filled again: it shows the sale's customer anew.
    showSale();
    showCreditLine();
}

void movVendasPdv::ConsultProducts()
{
    cadProdutosPdv window(m_modules, this);
    if (showModal(window) != QDialog::Accepted)
        return;
    // Leaving the code box enters the product, as a typed code does.
    m_code->setText(window.chosenCode());
    m_code->setFocus(Qt::OtherFocusReason);
}

void movVendasPdv::InvoiceOrders()
{
    const SaleOrderInvoicing::Result result = SaleOrderInvoicing(m_modules).Orders();
    // Messages are shown before the result is tested, because an accepted request may carry some
    // too. A refusal that concerns the customer also puts the focus on that box.
    // InvoiceServiceOrders() follows the same steps.
    showMessages(result.rule.messages);
    if (result.focusCustomer)
        m_customer->setFocus(Qt::OtherFocusReason);
    if (!result.rule.ok)
        return;
    movVendasPedidos window(m_modules, result.customer, this);
    showBillingWindow(window);
}

void movVendasPdv::InvoiceServiceOrders()
{
    const SaleOrderInvoicing::Result result = SaleOrderInvoicing(m_modules).ServiceOrders();
    showMessages(result.rule.messages);
    if (result.focusCustomer)
        m_customer->setFocus(Qt::OtherFocusReason);
    if (!result.rule.ok)
        return;
    movVendasOrdens window(m_modules, result.customer, this);
    showBillingWindow(window);
}

void movVendasPdv::showBillingWindow(QDialog& window)
{
    // The item grid follows every row the billing writes: it is drawn once,
    // when the window has closed.
    m_itemsView->setUpdatesEnabled(false);
    // The dialog's result is not used: rows may have been billed or removed however the window was
    // closed, so the totals are recalculated in either case.
    showModal(window);
    // Billed headers bring the whole document's amounts; the sale is
    // charged what its items add up to.
    showMessages(m_totals.RecalculateSaleTotals());
    m_itemsView->setUpdatesEnabled(true);
    showSale();
}

void movVendasPdv::ShowNfceWindow()
{
    // The window takes the service by reference, so the null case has to end here.
    if (!m_nfce) {
        Dialogs::instance().message(SaleCompletion::NfceUnavailableMessage, Dialogs::Kind::Warning);
        return;
    }
    movVendasPdvNFCe window(m_modules, *m_nfce, this);
    showModal(window);
}

void movVendasPdv::ShowShortcutKeys()
{
    Dialogs::instance().message(ShortcutKeysText);
}

void movVendasPdv::launchReceivables()
{
    // The receivables are made from the sale's amounts, so an item still in edit is posted first
    // and counts.
    m_store.tblVendasProdutos.checkBrowseMode();
    showMessages(SalePayment(m_modules).LancarRecebimentos().messages);
    showSale();
}

void movVendasPdv::roundReceivables()
{
    // SalePayment is built anew for each call and works on the data modules, so nothing is carried
    // from one button to the next except what the datasets hold. The same holds for the cheque
    // copy below.
    SalePayment(m_modules).ArredondarValores();
}

void movVendasPdv::copyCheques()
{
    SalePayment(m_modules).CopiarCheques();
}

void movVendasPdv::showChequeDetails()
{
    // The cheque window puts the current receivable in edit, so it needs a row to work on.
    if (m_store.tblVendasRecebimentos.isEmpty())
        return;
    frmInformacoesCheque window(m_modules, this);
    showModal(window);
}

void movVendasPdv::printBooklet()
{
    ShowStoreCreditBooklet(m_modules);
}

} // namespace pdv
