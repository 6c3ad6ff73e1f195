/*
 * Drives the transfer window: buttons and menu entries call a TransferDocument, which decides
 * whether a step is allowed, and the window shows the outcome. Most steps return a TransferStep
 * that goes through showStep(), which displays a refusal, refreshes the controls and tells the
 * caller whether to go on. Data flows from the current transfer record to the controls in
 * showTransfer() and back through writeHeaderField() and the notes handler, with m_showing keeping
 * the first direction from setting off the second. setEditing() locks or unlocks the input areas
 * to match. The constructor builds the widgets before opening the document, and connects the
 * controls only once it is open.
 */
#include "movTransferencias.h"

#include "stock/InventoryItemsModel.h"
#include "stock/ProductPickerDelegate.h"
#include "stock/TransferForm.h"
#include "stock/TransferTicket.h"

#include "data/DataModules.h"
#include "data/DatasetFields.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"
#include "reports/ShowReport.h"
#include "reports/TextLinesReport.h"
#include "widgets/DatasetChoice.h"

#include "platform/print/DevicePrinter.h"
#include "platform/text/Clock.h"
#include "platform/text/DateText.h"
#include "platform/text/FormatFloat.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace pdv {

namespace {

const QString kOneUnit = QStringLiteral("1");

// Makes a box that displays text but takes neither typing nor focus, so Tab skips it. It has no
// parent yet; the layout it is added to provides one.
QLineEdit* readOnlyBox(const char* name)
{
    auto* box = new QLineEdit;
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

QComboBox* listBox(const char* name)
{
    auto* box = new QComboBox;
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

movTransferencias::movTransferencias(DataModules& modules, QWidget* parent)
    : mstCadastro(*modules.sistema, QStringLiteral("movTransferencias"), parent)
    , m_modules(modules)
    , m_document(modules)
{
    setWindowTitle(QStringLiteral("Transferências"));
    // The source passed here is a local table of the printing method and is gone when that method
    // returns. A replacement for this function must finish with the pointer before it returns.
    showReport = [this](const ReportLayout& layout, const ReportDataSource* source) {
        ShowReport(sistema(), layout, source);
    };
    // Comes before Open() so that the widgets exist even after a failed start: the accessors
    // return real objects, and the destructor can use m_itemModel and m_itemNavigator without a
    // null check.
    buildWindow();
    if (!m_document.Open())
        return;

    dtmStore& store = *m_modules.store;
    setDataset(&store.tblTransferencias);
    setSearchColumns({{QStringLiteral("CD_TRANSFERENCIA"), QStringLiteral("Nº Transferência ")},
                      {QStringLiteral("DT_TRANSFERENCIA"), QStringLiteral("Data Transferência")},
                      {QStringLiteral("TX_ESTOQUE_SAIDA"), QStringLiteral("Estoque de Saída")},
                      {QStringLiteral("TX_ESTOQUE_ENTRADA"), QStringLiteral("Estoque de Entrada")},
                      {QStringLiteral("DT_ENTRADA"), QStringLiteral("Data Entrada")},
                      {QStringLiteral("TP_SITUACAO"), QStringLiteral("Situação")}});
    // New transfers come from "Novo" only: the navigator's own insert and
    // delete would pass by their rules.
    using Button = DatasetNavigator::Button;
    for (Button hidden : {Button::Insert, Button::Delete, Button::Edit, Button::Post, Button::Cancel})
        navPrincipal()->button(hidden)->hide();

    // The lists are filled before the first showTransfer(), because ChooseRow() can only select a
    // row that is already there.
    OfferRows(m_exitStock, store.tblEstoques, QStringLiteral("ID_ESTOQUE"), QStringLiteral("TX_DESCRICAO"));
    OfferRows(m_entryStock, store.tblEstoques, QStringLiteral("ID_ESTOQUE"), QStringLiteral("TX_DESCRICAO"));
    OfferRows(m_history, store.tblHistorico, QStringLiteral("ID_HISTORICO"), QStringLiteral("TX_DESCRICAO"));
    // The caption is what the user sees; the letter is kept as the item's data, and currentData()
    // later writes it to TP_TABELA.
    for (const auto& [caption, letter] : m_document.PriceTables())
        m_table->addItem(caption, letter);

    m_itemModel->setDataset(&store.tblTransferenciasProdutos);
    m_itemModel->setColumns({{QStringLiteral("CD_PRODUTO"), QStringLiteral("Código")},
                             {QStringLiteral("TX_PRODUTO"), QStringLiteral("Descrição")},
                             {QStringLiteral("TX_UNIDADE"), QStringLiteral("Unid.")},
                             {QStringLiteral("NR_QUANTIDADE"), QStringLiteral("Quant."), QStringLiteral("0.###")},
                             {QStringLiteral("VL_UNITARIO"), QStringLiteral("Vlr.Unitário"), QStringLiteral("#,##0.00")},
                             {QStringLiteral("VL_TOTAL"), QStringLiteral("Vlr.Total"), QStringLiteral("#,##0.00")},
                             {QStringLiteral("CD_LOTE"), QStringLiteral("Lote")}});
    m_itemNavigator->setDataset(&store.tblTransferenciasProdutos);
    for (int b = 0; b < DatasetNavigator::ButtonCount; ++b) {
        const auto which = static_cast<Button>(b);
        m_itemNavigator->button(which)->setVisible(which == Button::Delete);
    }
    // Deleting an item changes the header's totals.
    m_itemNavigator->beforeAction = [this](Button which) {
        // The navigator calls this before it acts, so the item is still in the dataset. The queued
        // call waits until control is back in the event loop; recomputing directly would still
        // include the row about to go.
        if (which == Button::Delete)
            QMetaObject::invokeMethod(this, [this] { m_document.RecomputeHeader(); showTransfer(); },
                                      Qt::QueuedConnection);
        return true;
    };

    connectControls();
    m_quantity->setText(kOneUnit);
    // The window opens locked; Novo(), Modificar() and an accepted arrival date unlock it.
    setEditing(false);
    showTransfer();
    m_ready = true;
}

movTransferencias::~movTransferencias()
{
    // The item dataset belongs to the store, while both objects here are deleted later as children
    // of the window. They are detached first so that their teardown does not reach into it.
    m_itemModel->setDataset(nullptr);
    m_itemNavigator->setDataset(nullptr);
}

void movTransferencias::buildWindow()
{
    // Creates a named button, connects it to a member function and appends it to the row.
    // Auto-default is switched off because in a dialog Enter pressed in an edit box would
    // otherwise click such a button.
    const auto addButton = [this](QBoxLayout* row, const char* name, const QString& caption,
                                  void (movTransferencias::*slot)()) {
        auto* button = new QPushButton(caption);
        button->setObjectName(QLatin1String(name));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, slot] { (this->*slot)(); });
        row->addWidget(button);
    };
    // Each entry gets an object name because action() finds it by that name. The menus are
    // children of the menu bar, which is a child of this window, so the search reaches them.
    m_menu = new QMenuBar(this);
    QMenu* operations = m_menu->addMenu(QStringLiteral("Operações"));
    operations->addAction(QStringLiteral("Cancelar Transferência"), this, [this] { CancelarTransferencia(); })
        ->setObjectName(QStringLiteral("mnuCancelarTransferencia"));
    operations->addAction(QStringLiteral("Lançar Data de Entrada"), this, [this] { LancarDataEntrada(); })
        ->setObjectName(QStringLiteral("mnuLancarDataEntrada"));
    QMenu* printing = m_menu->addMenu(QStringLiteral("Impressão"));
    printing->addAction(QStringLiteral("Transferência de Produtos"), this, [this] { ImprimirFormulario(); })
        ->setObjectName(QStringLiteral("mnuTransferenciaProdutos"));
    printing->addAction(QStringLiteral("Matricial 40 Colunas"), this, [this] { ImprimirMatricial(); })
        ->setObjectName(QStringLiteral("mnuMatricial40"));

    m_number = readOnlyBox("edtNumero");
    m_date = readOnlyBox("edtDataEmissao");
    m_date->setEnabled(false);
    m_exitStock = listBox("cbxEstoqueSaida");
    m_exitStock->setEnabled(false);
    m_entryStock = listBox("cbxEstoqueEntrada");
    m_history = listBox("cbxHistorico");
    m_state = readOnlyBox("edtSituacao");
    m_table = listBox("cbxTabela");
    m_arrival = readOnlyBox("edtDataEntrada");

    m_header = new QWidget;
    auto* header = new QFormLayout(m_header);
    header->addRow(QStringLiteral("Nº Transfência"), m_number);
    header->addRow(QStringLiteral("Data Emissão  "), m_date);
    header->addRow(QStringLiteral("Estoque de Saída"), m_exitStock);
    header->addRow(QStringLiteral("Estoque de Entrada"), m_entryStock);
    header->addRow(QStringLiteral("Histórico"), m_history);
    header->addRow(QStringLiteral("Situação"), m_state);
    header->addRow(QStringLiteral("Tabela de Preços"), m_table);
    header->addRow(QStringLiteral("Data Entrada"), m_arrival);

    m_code = new QLineEdit;
    m_code->setObjectName(QStringLiteral("edtCodigo"));
    m_quantity = new QLineEdit;
    m_quantity->setObjectName(QStringLiteral("edtQuantidade"));
    // Lets eventFilter() see the focus entering and leaving this box, which is what starts a scan.
    m_quantity->installEventFilter(this);
    m_itemCount = readOnlyBox("edtItens");
    m_total = readOnlyBox("edtValorTotal");
    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("grdItens"));
    m_itemModel = new DatasetTableModel(this);
    // The code and description cells open the product pickers; a product
    // chosen there is the rules' to apply, never written to the cell.
    auto* editable = new InventoryItemsModel(m_itemModel, {QStringLiteral("CD_PRODUTO"), QStringLiteral("TX_PRODUTO"),
                                                           QStringLiteral("NR_QUANTIDADE"), QStringLiteral("VL_UNITARIO"),
                                                           QStringLiteral("CD_LOTE")}, this);
    m_grid->setModel(editable);
    // The delegate is installed before the commitData connection below; itemDelegate() would
    // otherwise return the view's default one. The callback turns the view row into a record
    // number, so a product chosen in row 0 goes to ChooseProduct(1, ...).
    m_grid->setItemDelegate(new ProductPickerDelegate(
        *m_itemModel, m_document.products(),
        [this](int row, const QVariant& productId) {
            m_document.ChooseProduct(row + 1, productId);
            showTransfer();
        },
        m_grid));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setMinimumSize(560, 220);
    // A quantity or price corrected in the grid gives the item and the
    // header new totals (the view has written the value when its delegate
    // says so; other changes of the rows are the rules' own).
    connect(m_grid->itemDelegate(), &QAbstractItemDelegate::commitData, this, [this] {
        // setItemDelegate() connected the view's own commitData slot earlier, and Qt runs direct
        // slots in the order of connection, so the new value is already in the dataset here.
        // RecomputeItem() is given no row; the selection handler below keeps the dataset on the
        // selected one.
        m_document.RecomputeItem();
        showTransfer();
    });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        // Grid rows start at 0 and records at 1: selecting the third row, index 2, moves the
        // dataset to record 3.
        if (current.isValid())
            m_document.items().moveTo(current.row() + 1);
    });
    m_itemNavigator = new DatasetNavigator;
    m_itemNavigator->setObjectName(QStringLiteral("navItens"));

    // The scan boxes, totals, grid and navigator share one page widget so that setEditing() can
    // lock them together. The notes are on a separate tab outside it and are not disabled.
    m_productsPage = new QWidget;
    auto* scan = new QHBoxLayout;
    auto* scanForm = new QFormLayout;
    scanForm->addRow(QStringLiteral("Código"), m_code);
    scanForm->addRow(QStringLiteral("Quantidade"), m_quantity);
    auto* totals = new QFormLayout;
    totals->addRow(QStringLiteral("Ítens"), m_itemCount);
    totals->addRow(QStringLiteral("Valor Total"), m_total);
    scan->addLayout(scanForm);
    scan->addLayout(totals);
    auto* productsLayout = new QVBoxLayout(m_productsPage);
    productsLayout->addLayout(scan);
    productsLayout->addWidget(m_grid, 1);
    productsLayout->addWidget(m_itemNavigator);

    m_notes = new QPlainTextEdit;
    m_notes->setObjectName(QStringLiteral("memObservacoes"));
    m_itemPages = new QTabWidget;
    m_itemPages->setObjectName(QStringLiteral("pgcItens"));
    m_itemPages->addTab(m_productsPage, QStringLiteral("P&rodutos"));
    m_itemPages->addTab(m_notes, QStringLiteral("&Observações"));

    auto* buttons = new QHBoxLayout;
    addButton(buttons, "btnNovo", QStringLiteral("&Novo"), &movTransferencias::Novo);
    addButton(buttons, "btnModificar", QStringLiteral("&Modificar"), &movTransferencias::Modificar);
    addButton(buttons, "btnConfirmar", QStringLiteral("C&onfirmar"), &movTransferencias::Confirmar);
    addButton(buttons, "btnCancelar", QStringLiteral("&Cancelar"), &movTransferencias::Cancelar);
    addButton(buttons, "btnApagar", QStringLiteral("&Apagar"), &movTransferencias::Apagar);
    addButton(buttons, "btnImprimir", QStringLiteral("&Imprimir"), &movTransferencias::Imprimir);

    m_searchNumber = new QLineEdit;
    m_searchNumber->setObjectName(QStringLiteral("edtProcurarNumero"));
    m_searchFrom = new QLineEdit;
    m_searchFrom->setObjectName(QStringLiteral("edtProcurarDataInicial"));
    m_searchTo = new QLineEdit;
    m_searchTo->setObjectName(QStringLiteral("edtProcurarDataFinal"));
    auto* selection = new QHBoxLayout;
    selection->addWidget(new QLabel(QStringLiteral("Nº Transferência")));
    selection->addWidget(m_searchNumber);
    selection->addWidget(new QLabel(QStringLiteral("Data Inicial")));
    selection->addWidget(m_searchFrom);
    selection->addWidget(new QLabel(QStringLiteral("a")));
    selection->addWidget(m_searchTo);
    addButton(selection, "btnSelecionar", QStringLiteral("&Selecionar"), &movTransferencias::Selecionar);
    addButton(selection, "btnTodos", QStringLiteral("Todos"), &movTransferencias::Todos);
    addButton(selection, "btnSemEntrada", QStringLiteral("Sem Entrada"), &movTransferencias::SemEntrada);
    // Index 0 puts the selection row above whatever the base window already has on its search
    // page. The cast gives null if that page has no box layout, and nothing is inserted then.
    if (auto* searchLayout = qobject_cast<QBoxLayout*>(tabProcurar()->layout()))
        searchLayout->insertLayout(0, selection);

    auto* page = new QVBoxLayout(tabCadastro());
    page->addWidget(m_header);
    page->addWidget(m_itemPages, 1);
    page->addLayout(buttons);
    if (QLayout* outer = layout())
        outer->setMenuBar(m_menu);
}

void movTransferencias::connectControls()
{
    // QComboBox emits activated for a choice made by the user, not for one made by code, so the
    // selections set in showTransfer() do not come back as edits.
    connect(m_entryStock, &QComboBox::activated, this,
            [this] { writeHeaderField(QStringLiteral("ID_ESTOQUE_ENTRADA"), m_entryStock->currentData()); });
    connect(m_history, &QComboBox::activated, this,
            [this] { writeHeaderField(QStringLiteral("ID_HISTORICO"), m_history->currentData()); });
    connect(m_table, &QComboBox::activated, this,
            [this] { writeHeaderField(QStringLiteral("TP_TABELA"), m_table->currentData()); });
    // Unlike activated, textChanged also fires when setPlainText() loads another transfer. Without
    // the m_showing test that load would be taken for typing and written to the record.
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing && isEditing(m_document.transfer()))
            m_document.transfer().field(QStringLiteral("TL_OBSERVACOES")).setValue(m_notes->toPlainText());
    });
    // Compares the page widget rather than an index, so reordering the tabs does not break the
    // enter and leave calls.
    connect(m_itemPages, &QTabWidget::currentChanged, this,
            [this](int index) { itemsPageEntered(m_itemPages->widget(index) == m_productsPage); });
    // Moving to another transfer, or a change between browsing and editing, refreshes the controls
    // even when it started outside this window's buttons, for example in the base window's
    // navigator.
    connect(&m_document.transfer(), &Dataset::currentChanged, this, [this] { showTransfer(); });
    connect(&m_document.transfer(), &Dataset::stateChanged, this, [this] { showTransfer(); });
}

QAction* movTransferencias::action(const char* name) const
{
    // Searches all descendants and returns null when no action has that name.
    return findChild<QAction*>(QLatin1String(name));
}

// Common path for the three header lists. The value is dropped unless the transfer is being
// edited, since a field can take a new value only then.
void movTransferencias::writeHeaderField(const QString& field, const QVariant& value)
{
    if (!m_showing && isEditing(m_document.transfer()))
        m_document.transfer().field(field).setValue(value);
}

// Copies the current transfer record into the controls. It is called after nearly every step and
// also by the dataset's signals, so it can be reached again while it is running; the inner call
// returns at once and the outer one completes the work.
void movTransferencias::showTransfer()
{
    if (m_showing)
        return;
    m_showing = true;
    const Dataset& transfer = m_document.transfer();
    m_number->setText(transfer.field(QStringLiteral("CD_TRANSFERENCIA")).asString());
    m_date->setText(FormatDate(transfer.field(QStringLiteral("DT_TRANSFERENCIA")).asDate()));
    ChooseRow(m_exitStock, transfer.field(QStringLiteral("ID_ESTOQUE_SAIDA")).value());
    ChooseRow(m_entryStock, transfer.field(QStringLiteral("ID_ESTOQUE_ENTRADA")).value());
    ChooseRow(m_history, transfer.field(QStringLiteral("ID_HISTORICO")).value());
    ChooseRow(m_table, transfer.field(QStringLiteral("TP_TABELA")).value());
    const QString state = transfer.field(QStringLiteral("TP_SITUACAO")).asString();
    m_state->setText(TransferDocument::StateText(state));
    // E gives yellow and X red; any other state, including an empty one, gets the window's button
    // colour so that the box looks neutral.
    const QColor colour = state == QLatin1String("E")   ? QColor(Qt::yellow)
                          : state == QLatin1String("X") ? QColor(Qt::red)
                                                        : palette().color(QPalette::Button);
    QPalette statePalette = m_state->palette();
    // A line edit paints its background with the Base role, so that is the one to change. It is
    // set on every refresh, which also removes the colour of the previous transfer.
    statePalette.setColor(QPalette::Base, colour);
    m_state->setPalette(statePalette);
    m_arrival->setText(FormatDate(transfer.field(QStringLiteral("DT_ENTRADA")).asDate()));
    m_itemCount->setText(FormatFloat(QStringLiteral("#,##0"), transfer.field(QStringLiteral("NR_ITENS")).asFloat()));
    m_total->setText(FormatFloat(QStringLiteral("#,##0.00"), transfer.field(QStringLiteral("VL_TOTAL")).asCurrency()));
    const QString notes = transfer.field(QStringLiteral("TL_OBSERVACOES")).asString();
    // setPlainText() moves the cursor to the start and drops the undo history. Typing writes the
    // field and may lead back here, so text that already matches is left alone.
    if (m_notes->toPlainText() != notes)
        m_notes->setPlainText(notes);
    m_showing = false;
}

// Disabling a container disables everything inside it, so two calls cover the header and the
// products page. The issue date and exit stock are disabled on their own account and stay so when
// the header is enabled, because the user does not choose them.
void movTransferencias::setEditing(bool editing)
{
    m_header->setEnabled(editing);
    m_productsPage->setEnabled(editing);
    m_date->setEnabled(false);
    m_exitStock->setEnabled(false);
}

// Refusal and done are looked at separately: a step can fail without a text, and the caller then
// stops without a message. The controls are refreshed in either case, as the step may have changed
// the record before it ended.
bool movTransferencias::showStep(const TransferStep& step)
{
    if (!step.refusal.isEmpty())
        Dialogs::instance().message(step.refusal);
    showTransfer();
    return step.done;
}

void movTransferencias::Novo()
{
    // Checked before New() so that an unfinished edit is not disturbed by a second document; the
    // user has to confirm or cancel it first.
    if (isEditing(m_document.transfer())) {
        Dialogs::instance().message(PendingChangesMessage);
        return;
    }
    if (!showStep(m_document.New()))
        return;
    // Has to precede setFocus(), because a disabled widget does not accept the focus and the
    // history list lies in the disabled header.
    setEditing(true);
    pgcPrincipal()->setCurrentWidget(tabCadastro());
    m_history->setFocus();
}

void movTransferencias::Modificar()
{
    if (!showStep(m_document.Modify()))
        return;
    setEditing(true);
    m_history->setFocus();
}

void movTransferencias::Confirmar()
{
    const TransferStep step = m_document.Confirm();
    // The focus is moved before showStep() opens the message, so that once it is closed the user
    // is already on the list that needs a choice. A refused confirmation leaves the window
    // unlocked for the correction.
    if (step.refusal == TransferDocument::ChooseEntryStock)
        m_entryStock->setFocus();
    if (showStep(step))
        setEditing(false);
}

void movTransferencias::Cancelar()
{
    // The header and the items are separate datasets, and either can be in editing by itself; with
    // neither there is nothing to discard and no question is asked.
    if (!isEditing(m_document.transfer()) && !isEditing(m_document.items()))
        return;
    if (!Dialogs::instance().confirm(CancelQuestion))
        return;
    m_document.CancelChanges();
    setEditing(false);
    showTransfer();
}

void movTransferencias::Apagar()
{
    // The rules are asked first, so the user is not made to confirm a deletion that would be
    // refused anyway. Delete() reports its own outcome through showStep() as well.
    if (!showStep(m_document.CanDelete()))
        return;
    if (!Dialogs::instance().confirm(TransferDocument::DeleteQuestion))
        return;
    showStep(m_document.Delete());
}

void movTransferencias::CancelarTransferencia()
{
    showStep(m_document.CancelTransfer());
}

void movTransferencias::LancarDataEntrada()
{
    // A transfer that already has an arrival date is left alone without a message.
    if (m_document.HasArrivalDate())
        return;
    const QString proposal = FormatDate(Clock::instance().today());
    const QString answer = Dialogs::instance()
                               .input(QStringLiteral("Transferências"), QStringLiteral("Digite a Data de Entrada"), proposal)
                               .value_or(proposal);
    // An accepted date unlocks the header and products just as Modificar() does; a refused one
    // leaves the lock as it was.
    if (showStep(m_document.SetArrivalDate(answer)))
        setEditing(true);
}

// Builds the ticket lines once from the current records and the present time, then sends them one
// of two ways. TP_PORTA_BALCAO set to W wraps them in a report for showReport(); other values turn
// them into printer bytes for the receipt printer. The callers do the permission check and the
// marking as issued.
void movTransferencias::printTicket()
{
    const dtmStore& store = *m_modules.store;
    const QStringList lines =
        TransferTicket::Lines(TransferTicketData::FromCurrent(store, Clock::instance().now()));
    const Dataset& pointOfSale = store.tblPontosVenda;
    if (isFlag(pointOfSale, QStringLiteral("TP_PORTA_BALCAO"), "W")) {
        const ReportMemoryTable rows = TextLinesReport::Rows(lines);
        showReport(TextLinesReport::Layout(TransferTicket::TemplateName), &rows);
        return;
    }
    // The point of sale's TP_CORTE_BALCAO setting is passed along with the lines, so it affects
    // the printer route and not the report.
    const QByteArray bytes = TransferTicket::Bytes(lines, isYes(pointOfSale, "TP_CORTE_BALCAO"));
    if (const FileStatus written = DevicePrinter(sistema().ReceiptPrinter.name).Write(bytes); !written)
        sistema().exceptionHandler().handle(written.message());
}

void movTransferencias::Imprimir()
{
    if (!showStep(m_document.CanPrint()))
        return;
    // The ticket is built from the record as it stands before MarkIssued() changes it; the refresh
    // comes last to show the new state.
    printTicket();
    m_document.MarkIssued();
    showTransfer();
}

void movTransferencias::ImprimirFormulario()
{
    if (!showStep(m_document.CanPrint()))
        return;
    // Built only after CanPrint() agrees, and kept in a local variable so that it lives until
    // showReport() returns.
    const ReportMemoryTable rows = TransferForm::Rows(sistema(), *m_modules.store);
    showReport(TransferForm::Layout(), &rows);
    m_document.MarkIssued();
    showTransfer();
}

void movTransferencias::ImprimirMatricial()
{
    printTicket();
    m_document.MarkIssued();
    // Sets the lock from the dataset's actual state after MarkIssued(), so the controls match
    // whether the transfer is still being edited or not.
    setEditing(isEditing(m_document.transfer()));
    showTransfer();
}

// Adds the typed code and quantity to the transfer. An empty code returns UnknownCode too, but
// without beep or message, so callers cannot tell the two apart by the result.
TransferDocument::Scan movTransferencias::Escanear()
{
    if (m_code->text().trimmed().isEmpty())
        return TransferDocument::Scan::UnknownCode;
    const TransferDocument::Scan result = m_document.ScanCode(m_code->text(), m_quantity->text());
    if (result == TransferDocument::Scan::UnknownCode) {
        QApplication::beep();
        Dialogs::instance().message(TransferDocument::UnknownCodeMessage);
    } else if (result == TransferDocument::Scan::Added) {
        // Reset only after an added product: with 3 typed and an unknown code, the 3 remains for
        // the next attempt.
        m_quantity->setText(kOneUnit);
    }
    // Cleared before the focus moves: if the quantity box loses the focus here, eventFilter()
    // finds no code and queues no second scan.
    m_code->clear();
    m_code->setFocus();
    showTransfer();
    return result;
}

void movTransferencias::Selecionar()
{
    // An empty or unreadable date becomes a null QDate, which is how Select() learns that this end
    // of the period was not given.
    showStep(m_document.Select(m_searchNumber->text(), ParseDate(m_searchFrom->text()).value_or(QDate()),
                           ParseDate(m_searchTo->text()).value_or(QDate())));
}

void movTransferencias::Todos()
{
    m_document.SelectAll();
    showTransfer();
}

void movTransferencias::SemEntrada()
{
    showStep(m_document.SelectWithoutArrival());
}

void movTransferencias::itemsPageEntered(bool entered)
{
    if (entered)
        m_document.EnterProducts();
    else
        m_document.LeaveProducts();
}

// The scan is queued so that it runs after the focus change has finished, not in the middle of it,
// and its own setFocus() is not overtaken. The code may have been cleared by then, which is why
// Escanear() tests it again.
bool movTransferencias::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_quantity) {
        if (event->type() == QEvent::FocusIn)
            m_quantity->selectAll();
        else if (event->type() == QEvent::FocusOut && !m_code->text().trimmed().isEmpty())
            QMetaObject::invokeMethod(this, [this] { Escanear(); }, Qt::QueuedConnection);
    }
    return mstCadastro::eventFilter(watched, event);
}

void movTransferencias::closing(int result)
{
    // Called whichever tab is in front. If the user had already moved to the notes,
    // itemsPageEntered() has called it before, so LeaveProducts() must cope with two calls in a
    // row.
    m_document.LeaveProducts();
    mstCadastro::closing(result);
}

} // namespace pdv
