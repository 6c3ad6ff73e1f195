/*
 * Runs the main window of the point of sale: its menus, its status bar and the sequence that logs
 * a user in and prepares the data. Showing the window or logging off starts a timer, and
 * runLoginSequence() then opens the finance and store tables, settles on one point of sale and
 * opens its lists. The current row of tblPontosVenda is shared state that the later steps, the
 * menus and startSale() read. Any step may request the end of the program, so the code checks
 * ending() and unwinds by returning. Menu entries build their window on the stack and show it
 * through showModal().
 */
#include "shell/frmPDV.h"

#include "shell/PrinterTestPage.h"
#include "shell/ProductDefaultsFixUp.h"
#include "core/ProgramExit.h"
#include "shell/RemoteSupport.h"
#include "shell/RunLogin.h"
#include "shell/SingleInstance.h"
#include "shell/frmLogin.h"
#include "shell/frmNotasVersoes.h"
#include "shell/frmSelecionaPontoVenda.h"
#include "shell/frmSplash.h"
#include "shell/iniConfiguracao.h"
#include "cash/frmAberturaCaixa.h"
#include "cash/frmFechamentoCaixa.h"
#include "exchange/frmEnviarDados.h"
#include "exchange/frmReceberDados.h"
#include "cash/movDespesas.h"
#include "customers/cadIndicacoes.h"
#include "customers/movCrediario.h"
#include "data/DatasetFields.h"
#include "data/DataModules.h"
#include "data/dtmController.h"
#include "data/dtmService.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"
#include "fiscal/NfceContingency.h"
#include "fiscal/NfceService.h"
#include "fiscal/movVendasPdvNFCe.h"
#include "fiscal/CertificateExpiryCheck.h"
#include "fiscal/frmInutilizarNotas.h"
#include "fiscal/frmVerificarNotasEmitidas.h"
#include "fiscal/relResumoFiscalNovo.h"
#include "sales/frmGerenciaVendas.h"
#include "online/dtmRemoto.h"
#include "sales/SaleReceipt.h"
#include "sales/movVendasPdv.h"
#include "reports/relComissoesIndicacao.h"
#include "reports/relResumoVendas.h"
#include "stock/impEtiquetasProdutos.h"
#include "stock/cadProdutosPdv.h"
#include "stock/movInventarioPdv.h"
#include "stock/movTransferencias.h"

#include "platform/settings/IniFile.h"
#include "platform/settings/Paths.h"
#include "platform/settings/ProgramSettings.h"
#include "platform/text/Clock.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PanelStatusBar.h"
#include "platform/ui/ScreenCursor.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcMainWindow, "pdv.main")

namespace pdv {

// Same text as the default window class of SingleInstance. The socket is named for the class, so a
// copy asking under another name would not reach this window.
const QString frmPDV::WindowClass = QStringLiteral("TfrmPDV");

namespace {

const QString kLogoFile = QStringLiteral("logo.jpg");

// An end request does not interrupt the code that is running. Callers test this after opening
// tables or showing windows and return early when it is true.
bool ending()
{
    return ProgramExit::instance().endRequested();
}

// Row filter for the receipt forms and terms: any TP_SITUACAO other than exactly "A" hides the
// row.
bool isActiveRow(const Dataset& ds)
{
    return ds.field(QStringLiteral("TP_SITUACAO")).asString() == QLatin1String("A");
}

// Whatever way the sequence returns, the cashier gets the normal cursor back.
struct NormalCursorAtEnd {
    ~NormalCursorAtEnd() { ScreenCursor::ShowNormal(); }
};

} // namespace

// The modules and the NFC-e service are held by reference and not owned, so both must outlive this
// window. The notes button and the background label are created without a parent; the layout below
// hands them to the central widget, which then owns them.
frmPDV::frmPDV(DataModules& modules, NfceService& nfce, const QString& windowClass, QWidget* parent)
    : QMainWindow(parent)
    , m_modules(modules)
    , m_nfce(nfce)
    , m_instance(new SingleInstance(windowClass, this))
    , m_loginTimer(new QTimer(this))
    , m_status(new PanelStatusBar(this))
    , m_pendingNotes(new QPushButton(QStringLiteral("Existem Notas Fiscais aguardando transmissão (Clique aqui para enviar)")))
    , m_background(new QLabel)
{
    setObjectName(QStringLiteral("frmPDV"));
    setWindowTitle(QStringLiteral("PDV"));
    sistema().ModuleName = QStringLiteral("PDV");
    resize(1024, 700);

    m_loginTimer->setObjectName(QStringLiteral("tmrLogin"));
    // The short single shot lets showEvent() return to the event loop first, so the login window
    // opens from there and not from inside the show event. logOff() uses the same timer.
    m_loginTimer->setInterval(1);
    m_loginTimer->setSingleShot(true);
    connect(m_loginTimer, &QTimer::timeout, this, &frmPDV::runLoginSequence);

    m_status->setObjectName(QStringLiteral("stbStatus"));
    m_status->setSizeGripEnabled(true);
    m_status->setPanels({220, 360, 180, 0});
    setStatusBar(m_status);

    m_background->setObjectName(QStringLiteral("imgFundo"));
    m_background->setAlignment(Qt::AlignCenter);
    // A large logo must not dictate the window's size.
    m_background->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_pendingNotes->setObjectName(QStringLiteral("pnlContingencia"));
    m_pendingNotes->setVisible(false);
    connect(m_pendingNotes, &QPushButton::clicked, this, &frmPDV::sendPendingNotes);
    // An offline issue shows the panel at once, whichever window issued.
    connect(&m_nfce, &NfceService::pendingNotesChanged, this, &frmPDV::updatePendingNotesPanel);
    auto* centre = new QWidget(this);
    auto* layout = new QVBoxLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pendingNotes);
    layout->addWidget(m_background, 1);
    setCentralWidget(centre);

    buildMenus();
    loadBackground();

    connect(m_instance, &SingleInstance::activationRequested, this, &frmPDV::restoreFromAnotherCopy);
    // Listening starts once the window is built and the signal is connected, so an early request
    // finds its handler. The result is not tested: a copy that does not get the name still runs.
    m_instance->listen();
}

frmPDV::~frmPDV() = default;

dtmSistema& frmPDV::sistema() const
{
    // Dereferenced without a test, so the system module must exist before this window is
    // constructed; the constructor and buildMenus() already use it.
    return *m_modules.sistema;
}

// ---------------------------------------------------------------------------
// Menus and toolbar

QAction* frmPDV::addEntry(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut,
                          void (frmPDV::*handler)())
{
    QAction* entry = menu->addAction(caption);
    // action() looks entries up by this object name, so names must be unique within the window and
    // agree with those in followPointOfSaleFlags().
    entry->setObjectName(QLatin1String(name));
    entry->setShortcut(shortcut);
    if (handler)
        connect(entry, &QAction::triggered, this, handler);
    else
        entry->setEnabled(false); // its window is not part of this version
    return entry;
}

// Buttons start out disabled and unconnected. buildMenus() enables and connects each one it adds,
// and a new button needs the same two steps.
QAction* frmPDV::addToolButton(QToolBar* bar, const char* name, const QString& caption)
{
    QAction* button = bar->addAction(caption);
    button->setObjectName(QLatin1String(name));
    button->setEnabled(false); // their windows are not part of this version
    return button;
}

QAction* frmPDV::action(const char* name) const
{
    // The search goes down through the whole object tree, because an entry is a child of its menu
    // and not of the window. An unknown name gives a null pointer.
    return findChild<QAction*>(QLatin1String(name));
}

void frmPDV::buildMenus()
{
    auto menu = [this](const char* name, const QString& caption) {
        QMenu* m = menuBar()->addMenu(caption);
        m->setObjectName(QLatin1String(name));
        return m;
    };
    // An empty key sequence leaves an entry without a shortcut.
    const QKeySequence none;

    QMenu* registration = menu("mnuCadastro", QStringLiteral("&Cadastro"));
    addEntry(registration, "mnuClientes", QStringLiteral("Clientes"), QKeySequence(Qt::CTRL | Qt::Key_C),
             &frmPDV::openCustomers);
    addEntry(registration, "mnuProdutos", QStringLiteral("Produtos"), QKeySequence(Qt::CTRL | Qt::Key_P), &frmPDV::openProducts);
    addEntry(registration, "mnuIndicacoes", QStringLiteral("Indicacões"), QKeySequence(Qt::CTRL | Qt::Key_I),
             &frmPDV::openWindow<cadIndicacoes>);
    registration->addSeparator();
    addEntry(registration, "mnuConfiguracao", QStringLiteral("Configuração"), none, &frmPDV::openConfiguration);
    registration->addSeparator();
    addEntry(registration, "mnuLogoff", QStringLiteral("&Efetuar Logoff"), QKeySequence(Qt::Key_F12), &frmPDV::logOff);
    addEntry(registration, "mnuSair", QStringLiteral("&Sair"), none, &frmPDV::closeProgram);

    QMenu* movement = menu("mnuMovimento", QStringLiteral("Movimento"));
    addEntry(movement, "mnuInventario", QStringLiteral("Lançamento de Inventário"), none, &frmPDV::openInventoryCount);
    addEntry(movement, "mnuTransferencias", QStringLiteral("Transferências"), none,
             &frmPDV::openWindow<movTransferencias>);
    movement->addSeparator();
    addEntry(movement, "mnuAberturaCaixa", QStringLiteral("Abertura de Caixa"), none, &frmPDV::openCashOpening);
    addEntry(movement, "mnuGerenciaVendas", QStringLiteral("Gerência de Vendas"), QKeySequence(Qt::CTRL | Qt::Key_G),
             &frmPDV::openSalesManagement);
    addEntry(movement, "mnuIniciarVenda", QStringLiteral("Iniciar Venda"), QKeySequence(Qt::CTRL | Qt::Key_V),
             &frmPDV::startSale);
    addEntry(movement, "mnuReimprimirVenda", QStringLiteral("Reimprimir Venda"), QKeySequence(Qt::CTRL | Qt::Key_R),
             &frmPDV::reprintSale);
    addEntry(movement, "mnuCrediario", QStringLiteral("Recebimento de Crediário"), none, &frmPDV::openWindow<movCrediario>);
    addEntry(movement, "mnuDespesas", QStringLiteral("Despesas"), none, &frmPDV::openExpenses);
    movement->addSeparator();
    addEntry(movement, "mnuFechamentoCaixa", QStringLiteral("Fechamento de Caixa"), none, &frmPDV::openCashClosing);

    QMenu* reports = menu("mnuRelatorios", QStringLiteral("Relatórios"));
    addEntry(reports, "mnuComissoesIndicacao", QStringLiteral("Comissões por Indicação"), none,
             &frmPDV::openWindow<relComissoesIndicacao>);
    addEntry(reports, "mnuResumoVendas", QStringLiteral("Resumo Diário de Vendas"), none,
             &frmPDV::openWindow<relResumoVendas>);

    QMenu* printing = menu("mnuImpressao", QStringLiteral("Impressão"));
    addEntry(printing, "mnuEtiquetas", QStringLiteral("Etiquetas de Produtos"), none,
             &frmPDV::openWindow<impEtiquetasProdutos>);
    addEntry(printing, "mnuTestarImpressora", QStringLiteral("Testar Impressora"), none, &frmPDV::testPrinter);

    QMenu* exchange = menu("mnuIntegracao", QStringLiteral("Integração"));
    addEntry(exchange, "mnuEnviarDados", QStringLiteral("Enviar Dados"), none, &frmPDV::openDataExport);
    addEntry(exchange, "mnuReceberDados", QStringLiteral("Receber Dados"), none, &frmPDV::openDataImport);
    addEntry(exchange, "mnuRelatorioFiscal", QStringLiteral("Transmitir Relatório Fiscal"), none,
             &frmPDV::openFiscalSummary);

    m_tools = menu("mnuFerramentas", QStringLiteral("Ferramentas"));
    addEntry(m_tools, "mnuInutilizarNotas", QStringLiteral("Inutilizar Notas não emitidas"), none,
             &frmPDV::openNumberVoiding);
    addEntry(m_tools, "mnuVerificarNotas", QStringLiteral("Verificar Notas Fiscais"), none,
             &frmPDV::openNoteVerification);
    // TechnicianMode may be different after a login, so runLoginSequence() sets this visibility
    // again.
    m_tools->menuAction()->setVisible(sistema().TechnicianMode);

    QMenu* help = menu("mnuAjuda", QStringLiteral("Ajuda"));
    addEntry(help, "mnuSuporteRemoto", QStringLiteral("Suporte Remoto"), none, &frmPDV::openRemoteSupport);
    addEntry(help, "mnuNotasVersoes", QStringLiteral("Notas das Versões"), none, &frmPDV::showReleaseNotes);
    help->addSeparator();
    addEntry(help, "mnuSobre", QStringLiteral("Sobre"), none, &frmPDV::showAbout);

    QToolBar* bar = addToolBar(QStringLiteral("Barra de ferramentas"));
    bar->setObjectName(QStringLiteral("tbrPrincipal"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction* customersButton = addToolButton(bar, "btnClientes", QStringLiteral("&Clientes"));
    customersButton->setEnabled(true);
    connect(customersButton, &QAction::triggered, this, &frmPDV::openCustomers);
    QAction* productsButton = addToolButton(bar, "btnProdutos", QStringLiteral("&Produtos"));
    productsButton->setEnabled(true);
    connect(productsButton, &QAction::triggered, this, &frmPDV::openProducts);
    QAction* managementButton = addToolButton(bar, "btnGerencia", QStringLiteral("&Gerência"));
    managementButton->setEnabled(true);
    connect(managementButton, &QAction::triggered, this, &frmPDV::openSalesManagement);
    QAction* saleButton = addToolButton(bar, "btnVenda", QStringLiteral("&Venda"));
    saleButton->setEnabled(true);
    connect(saleButton, &QAction::triggered, this, &frmPDV::startSale);
}

int frmPDV::showModal(QDialog& window)
{
    // A runModal that has been set replaces exec() and supplies the dialog result, so callers such
    // as choosePointOfSale() work the same with either.
    return runModal ? runModal(window) : window.exec();
}

void frmPDV::setProgress(const QString& text)
{
    m_status->setPanelText(ProgressPanel, text);
    // The next step may hold the thread for a while: show the text first.
    m_status->repaint();
}

void frmPDV::loadBackground()
{
    // The logo is looked for in the current directory, not beside the executable. If there is
    // none, the label keeps what it showed before.
    const QString path = QDir::current().filePath(kLogoFile);
    if (QFileInfo::exists(path))
        m_background->setPixmap(QPixmap(path));
}

// The version table is opened just for this read and closed again. A failed open leaves the number
// empty: a database "Loja" at version "12" shows "Dados: Loja (12)", and after a failure "Dados:
// Loja ()".
void frmPDV::showDatabasePanel()
{
    Dataset& version = sistema().tblVersao;
    const QString number = version.open() ? version.field(QStringLiteral("CD_VERSAO")).asString() : QString();
    version.close();
    m_status->setPanelText(DatabasePanel, QStringLiteral("Dados: %1 (%2)")
                                              .arg(sistema().connection().options().databaseName, number));
}

void frmPDV::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A window restored by the window system is shown again, not anew.
    if (event->spontaneous())
        return;
    showDatabasePanel();
    loadBackground();
    // Only starts the timer; the login itself runs after this event has been handled. Each fresh
    // showing therefore leads to a new login.
    m_loginTimer->start();
    updatePendingNotesPanel();
}

void frmPDV::restoreFromAnotherCopy()
{
    // showNormal() is limited to a hidden or minimised window, because it would also take a
    // maximised one out of that state.
    if (!isVisible() || isMinimized())
        showNormal();
    raise();
    activateWindow();
}

// ---------------------------------------------------------------------------
// The login and the initialisation of the point of sale

void frmPDV::runLoginSequence()
{
    // logOff() brings the program here again, so every step below must bear being run a second
    // time with its tables already open. A step that returns false stops the sequence, whether the
    // program is ending or only some data is missing.
    m_loginTimer->stop();
    NormalCursorAtEnd normalCursor;

    if (!login())
        return;
    m_tools->menuAction()->setVisible(sistema().TechnicianMode);
    ScreenCursor::ShowHourglass();
    // The order matters: choosePointOfSale() needs tblPontosVenda, which openStoreDatasets()
    // opens, and the title, the checks and the lists after it need the chosen row.
    if (!openFinanceDatasets() || !openStoreDatasets() || !choosePointOfSale())
        return;
    setWindowTitle(QStringLiteral("PDV - %1").arg(m_modules.store->tblPontosVenda.field(QStringLiteral("TX_NOME")).asString()));
    if (!pointOfSaleIsComplete() || !openPointOfSaleLists())
        return;
    showPrinterLine();
    offerCashOpening();
    // The cash opening window may have requested the end of the program, in which case the
    // remaining steps must not run.
    if (ending())
        return;
    followPointOfSaleFlags();
    fixUpProductDefaults();
    warnAboutCertificateExpiry();
    // Needed even after offerCashOpening(), which returns without touching the panel when the cash
    // date is already today.
    showCashDate();
    // Notes a former run sent without hearing back are asked about now,
    // off this thread; the panel follows their answers.
    m_nfce.startSettlingAwaitingNotes();
}

bool frmPDV::login()
{
    // RunLogin() reaches this window only through these three callbacks. The dialog result of the
    // login window is dropped here; what counts is the value RunLogin() returns.
    LoginSteps steps;
    steps.checkForUpdate = [this] { checkForUpdate(); };
    steps.showUserStatus = [this](const QString& text) { m_status->setPanelText(UserPanel, text); };
    steps.runLoginWindow = [this](frmLogin& window) { showModal(window); };
    return RunLogin(sistema(), steps);
}

bool frmPDV::openFinanceDatasets()
{
    dtmController& finance = *m_modules.controller;
    // The results of the open() calls are not looked at. What stops the sequence is an end
    // requested meanwhile, hence the ending() test after the steps.
    finance.tblPlanoContas.open();
    if (ending())
        return false;
    setProgress(QStringLiteral("Abrindo o banco de clientes, aguarde..."));
    // The customers' banks, references, relations, receivables and their
    // purchases in the store module are its details: they open with it.
    finance.tblClientes.open();
    if (ending())
        return false;

    setProgress(QStringLiteral("Inicializando o PDV, aguarde..."));
    finance.tblConfiguracao.open();
    for (Dataset* ds : {&finance.tblFormasRecebimento, &finance.tblPrazosRecebimento}) {
        // The filter is in place before the table opens, so inactive forms and terms are left out
        // from the first row on.
        ds->setFilter(isActiveRow);
        ds->setFiltered(true);
        ds->open();
        if (ending())
            return false;
    }
    finance.ChartLinkMode = QStringLiteral("C");
    return !ending();
}

bool frmPDV::openStoreDatasets()
{
    dtmStore& store = *m_modules.store;
    sistema().tblEmpresa.open();
    sistema().tblRelatorios.open();
    store.tblConfiguracao.open();
    Dataset& pointsOfSale = store.tblPontosVenda;
    pointsOfSale.open();
    if (ending())
        return false;
    // Points of sale registered before the mail ports existed get the
    // usual submission and POP3 ports.
    if (!pointsOfSale.isEmpty() && pointsOfSale.field(QStringLiteral("TX_EMAIL_SMTP_PORTA")).asString().isEmpty()) {
        pointsOfSale.edit();
        pointsOfSale.field(QStringLiteral("TX_EMAIL_SMTP_PORTA")).setValue(587);
        pointsOfSale.field(QStringLiteral("TX_EMAIL_POP_PORTA")).setValue(110);
        if (!pointsOfSale.post())
            pointsOfSale.cancel();
        if (ending())
            return false;
    }

    store.OpenSaleDatasets();
    if (ending())
        return false;
    // The service module is optional; without one there are no orders to open and the sequence
    // goes on.
    if (m_modules.service)
        m_modules.service->tblOrdens.open(); // with its products and services
    return !ending();
}

bool frmPDV::choosePointOfSale()
{
    dtmStore& store = *m_modules.store;
    Dataset& pointsOfSale = store.tblPontosVenda;
    // No point of sale ends the program, exactly one is taken without asking, and two or more let
    // the user choose. Whichever way it goes on, the row left current in tblPontosVenda is the
    // point of sale for everything that follows.
    if (pointsOfSale.isEmpty()) {
        Dialogs::instance().message(QStringLiteral("Não existe PONTO DE VENDA cadastrado."));
        ProgramExit::instance().endProgram(1);
        return false;
    }
    if (pointsOfSale.recordCount() == 1) {
        store.PointOfSaleMode = QStringLiteral("LOJA");
        pointsOfSale.first();
        return true;
    }
    store.PointOfSaleMode = QStringLiteral("ADMINISTRATIVO");
    // The sequence runs under the hourglass, so the normal cursor is needed while the user
    // chooses. It changes back afterwards for the lists still to be opened.
    ScreenCursor::ShowNormal();
    frmSelecionaPontoVenda window(sistema(), pointsOfSale, this);
    const int result = showModal(window);
    // Leaving the selection without accepting ends the program, since no later step can work
    // without a chosen row.
    if (result != QDialog::Accepted) {
        ProgramExit::instance().endProgram(1);
        return false;
    }
    ScreenCursor::ShowHourglass();
    return true;
}

// A missing stock or cost centre stops the sequence after its message but does not end the
// program: the main window stays open, so the configuration and the other menus can still be
// reached.
bool frmPDV::pointOfSaleIsComplete()
{
    const Dataset& pointOfSale = m_modules.store->tblPontosVenda;
    if (!hasKey(pointOfSale, QStringLiteral("ID_ESTOQUE"))) {
        Dialogs::instance().message(QStringLiteral("Ponto de venda sem ESTOQUE definido."));
        return false;
    }
    if (!hasKey(pointOfSale, QStringLiteral("ID_CENTROCUSTO"))) {
        Dialogs::instance().message(QStringLiteral("Ponto de venda sem CENTRO DE CUSTO definido."));
        return false;
    }
    return true;
}

bool frmPDV::openPointOfSaleLists()
{
    dtmStore& store = *m_modules.store;
    // Three answers are possible: no value stops the sequence, while true and false choose both
    // the progress text and the kind of product list to open.
    const std::optional<bool> perStock = store.HasProductsPerStock();
    if (!perStock)
        return false;
    setProgress(*perStock ? QStringLiteral("Abrindo o arquivo de produtos por PDV... ")
                          : QStringLiteral("Abrindo o arquivo de produtos... "));
    store.OpenProductList(*perStock);
    if (ending())
        return false;
    store.OpenSalespeopleList();
    return !ending();
}

// Takes over the panel that setProgress() wrote to, so the last "please wait" text disappears. The
// first arg() fills type and name together and the later ones follow in order: 2 copies, cut "S"
// and 5 line feeds end the line with "Vias: 2 - Cortar: Sim - Avanço: 5". Any cut value other than
// "S" reads "Não".
void frmPDV::showPrinterLine()
{
    const ReceiptPrinterSettings& printer = sistema().ReceiptPrinter;
    m_status->setPanelText(ProgressPanel, QStringLiteral("Tipo: %1 - Impressora: %2 - Vias: %3 - Cortar: %4 - Avanço: %5")
                                              .arg(printer.type, printer.name)
                                              .arg(printer.copies)
                                              .arg(printer.cut == QLatin1String("S") ? QStringLiteral("Sim")
                                                                                     : QStringLiteral("Não"))
                                              .arg(printer.lineFeeds));
}

void frmPDV::followPointOfSaleFlags()
{
    const Dataset& pointOfSale = m_modules.store->tblPontosVenda;
    const struct {
        const char* entry;
        const char* flag;
    } entries[] = {
        {"mnuInventario", "TP_INVENTARIO"}, {"mnuTransferencias", "TP_TRANSFERENCIAS"}, {"mnuCrediario", "TP_CREDIARIO"},
        {"mnuReceberDados", "TP_IMPORTAR"}, {"mnuEnviarDados", "TP_EXPORTAR"},
    };
    // Visibility is set both ways on each run, so an entry hidden for one point of sale comes back
    // when a later login chooses another that has the flag.
    for (const auto& e : entries)
        action(e.entry)->setVisible(isYes(pointOfSale, QLatin1String(e.flag)));
}

// Runs at login and again after a data import, which may bring in products without these values.
// The fix-up works on the connection and not on tblProdutos, so a product list that is already
// open has to be refreshed to show what was filled in.
void frmPDV::fixUpProductDefaults()
{
    const ProgramSettings settings = ProgramSettings::read(IniFile(Paths::ProgramIniPath()), QString());
    if (!ProductDefaultsFixUp::Run(sistema().connection(), settings.productDefaults))
        return;
    if (m_modules.store && m_modules.store->tblProdutos.isActive())
        m_modules.store->tblProdutos.refresh();
}

void frmPDV::showCashDate()
{
    // A point of sale without a valid cash date shows only the label. openCashOpening() calls this
    // again after its window closes.
    const QDateTime cashDate = m_modules.store->tblPontosVenda.field(QStringLiteral("DT_CAIXA")).asDateTime();
    m_status->setPanelText(CashDatePanel, QStringLiteral("Data do Caixa: ")
                                              + (cashDate.isValid() ? cashDate.toString(QStringLiteral("dd/MM/yyyy"))
                                                                    : QString()));
}

// ---------------------------------------------------------------------------
// Parts of later subsystems

void frmPDV::checkForUpdate()
{
    // May end the program to start the updater.
    if (m_remoto)
        m_remoto->CheckForUpdate(sistema().ModuleName);
}

void frmPDV::updatePendingNotesPanel()
{
    // Shown exactly when offline NFC-e notes wait to be sent or sent notes
    // wait for the authority's answer; the latter are named, so that the
    // cashier knows which sales are not settled yet.
    const QList<NfceAwaitingNote> awaiting = m_nfce.awaitingNotes();
    QString caption = QStringLiteral("Existem Notas Fiscais aguardando transmissão (Clique aqui para enviar)");
    // With notes 101 and 102 awaiting an answer, the caption gets a second line ending in "NFC-e
    // 101, 102".
    if (!awaiting.isEmpty()) {
        QStringList numbers;
        for (const NfceAwaitingNote& note : awaiting)
            numbers << note.number;
        caption += QStringLiteral("\nAguardando resposta da SEFAZ: NFC-e ") + numbers.join(QStringLiteral(", "));
    }
    m_pendingNotes->setText(caption);
    // Either condition is enough: the panel also appears when nothing waits to be sent but an
    // answer is still outstanding.
    m_pendingNotes->setVisible(m_nfce.ExisteContingencia() || !awaiting.isEmpty());
    m_pendingNotes->repaint();
}

void frmPDV::sendPendingNotes()
{
    {
        // The transmission runs on this thread, so the hourglass covers it. The normal cursor is
        // back before the outcome is shown to the user.
        ScreenCursor::ShowHourglass();
        const NfceTransmission transmission = m_nfce.TransmitirContingencia();
        ScreenCursor::ShowNormal();
        movVendasPdvNFCe::ShowTransmission(transmission);
    }
    // What is left (a refused note, a sub-folder, a note still without an
    // answer) keeps the panel.
    if (m_nfce.ExisteContingencia() || !m_nfce.awaitingNotes().isEmpty()) {
        updatePendingNotesPanel();
        return;
    }
    // Reached only when no offline note is left and no answer is outstanding, so the success
    // message is not shown for a partial transmission.
    m_pendingNotes->setVisible(false);
    m_pendingNotes->repaint();
    Dialogs::instance().message(QStringLiteral("Notas Fiscais enviadas com sucesso"));
}

// Opens the cash window unless the cash date is exactly today; a past, a future and a missing date
// all lead there. It asks nothing itself, so startSale() puts its question first.
void frmPDV::offerCashOpening()
{
    const QDateTime cashDate = m_modules.store->tblPontosVenda.field(QStringLiteral("DT_CAIXA")).asDateTime();
    if (cashDate.isValid() && cashDate.date() == Clock::instance().today())
        return;
    openCashOpening();
}

void frmPDV::openCashOpening()
{
    // The login sequence and startSale() can arrive here, the first with the hourglass still
    // showing.
    ScreenCursor::ShowNormal();
    {
        frmAberturaCaixa window(m_modules, this);
        // Dialogs opened from inside the cash window go through the same showModal(), so a
        // runModal that has been set reaches them too.
        window.runModal = [this](QDialog& inner) { return showModal(inner); };
        showModal(window);
    }
    // The date is read again whatever the result of the window, since the opening may have changed
    // it.
    showCashDate();
}

void frmPDV::openCustomers()
{
    {
        cadClientesPdv window(m_modules, customerServices, false, this);
        window.runModal = [this](QDialog& inner) { return showModal(inner); };
        showModal(window);
    }
    // The window leaves the shared customer list as it last selected it
    // (July's birthdays, one city): the next sale lists the active
    // customers again, as after the sale screen's own look-up.
    if (m_modules.controller)
        CustomerSelection(m_modules.controller->tblClientes).Active();
}

void frmPDV::openProducts()
{
    cadProdutosPdv window(m_modules, this);
    showModal(window);
}

void frmPDV::openInventoryCount()
{
    movInventarioPdv window(m_modules, this);
    // The window decides while it is built whether it can work. If it is not ready it is destroyed
    // unshown, and nothing is reported from here.
    if (window.isReady())
        showModal(window);
}

template <typename Window>
void frmPDV::openWindow()
{
    Window window(m_modules, this);
    // Decided at compile time: a window type that has isReady() is asked before it is shown, and
    // one without it is shown directly. Any type used here must be constructible from the modules
    // and a parent alone.
    if constexpr (requires { window.isReady(); }) {
        if (!window.isReady())
            return;
    }
    showModal(window);
}

void frmPDV::openExpenses()
{
    movDespesas window(m_modules, this);
    if (window.isReady())
        showModal(window);
}

void frmPDV::openCashClosing()
{
    // Building the window happens under the hourglass; the normal cursor returns before the user
    // has to work in it.
    ScreenCursor::ShowHourglass();
    frmFechamentoCaixa window(m_modules, this);
    // The closing window starts an export through this callback, so it runs the same code as the
    // menu entry.
    window.openDataExport = [this] { openDataExport(); };
    ScreenCursor::ShowNormal();
    showModal(window);
}

void frmPDV::openDataExport()
{
    frmEnviarDados window(m_modules, this);
    showModal(window);
}

void frmPDV::openDataImport()
{
    {
        frmReceberDados window(m_modules, this);
        showModal(window);
    }
    // Runs after the import window is destroyed, and also when the user closed it without
    // importing.
    fixUpProductDefaults();
}

void frmPDV::warnAboutCertificateExpiry()
{
    // The check reports progress through the callback and so needs no access to the status bar.
    CertificateExpiryCheck::atLogin(m_modules, m_nfce.settings().note, runModal, this,
                                    [this](const QString& text) { setProgress(text); });
}

void frmPDV::openSalesManagement()
{
    frmGerenciaVendas window(m_modules, m_nfce, this);
    window.runModal = runModal;
    showModal(window);
}

// Windows that also need the NFC-e service have their own method, because openWindow() passes only
// the modules and the parent.
void frmPDV::openNumberVoiding()
{
    frmInutilizarNotas window(m_modules, m_nfce, this);
    showModal(window);
}

void frmPDV::openNoteVerification()
{
    frmVerificarNotasEmitidas window(m_modules, m_nfce, this);
    showModal(window);
}

void frmPDV::openFiscalSummary()
{
    relResumoFiscalNovo window(m_modules, m_nfce, this);
    showModal(window);
}

// ---------------------------------------------------------------------------
// Menu entries

void frmPDV::openConfiguration()
{
    iniConfiguracao window(sistema(), this);
    // The next note follows what was saved, without a restart.
    connect(&window, &iniConfiguracao::saved, &m_nfce, &NfceService::reloadSettings);
    showModal(window);
}

void frmPDV::closeProgram()
{
    close();
}

void frmPDV::logOff()
{
    // Nothing is closed at log-off: the main window stays and the whole sequence runs again from
    // the login. Starting the timer lets the menu action finish first.
    m_loginTimer->start();
}

void frmPDV::testPrinter()
{
    // The outcome tests false on failure. The technical reason then goes to the log, and the user
    // sees the fixed message.
    const FileStatus printed = PrinterTestPage::Print(sistema().ReceiptPrinter);
    if (!printed) {
        qCWarning(lcMainWindow).noquote() << printed.message();
        Dialogs::instance().message(PrinterTestPage::FailureMessage);
    }
}

void frmPDV::reprintSale()
{
    // Cancelling the question gives no value and returns before tblVendas has been touched.
    const std::optional<QString> code =
        Dialogs::instance().input(QStringLiteral("Impressão de venda"), QStringLiteral("Insira o código da venda."));
    if (!code)
        return;
    Dataset& sales = m_modules.store->tblVendas;
    // tblVendas is borrowed for the search, so its statement is saved here. Found or not, the
    // lines at the end put it back and reopen the table; an early return in between would leave
    // the other screens on the search statement.
    const QString former = sales.sql();
    const QString typed = code->trimmed();
    // A code longer than the column names no sale; bound as a parameter the
    // engine would refuse it as a truncation instead of finding nothing.
    const int width = sales.field(QStringLiteral("CD_VENDA")).size();
    // A width of zero or less means no known limit, so any length passes. With a width of 10, a
    // code of 12 characters makes this false, and the search below is then not even opened.
    const bool fits = width <= 0 || typed.size() <= width;
    // The typed code is bound, never written into the statement.
    sales.close();
    sales.setSql(QStringLiteral("SELECT * FROM STR_VENDAS WHERE CD_VENDA = :CD_VENDA"));
    sales.setParam(QStringLiteral("CD_VENDA"), typed);
    // The order of the tests matters: the code must fit before the table is opened, and the table
    // must be open before it is asked for rows. PrintSaleReceipt() is given no code, so the found
    // sale has to be the current row of tblVendas.
    if (fits && sales.open() && !sales.isEmpty())
        PrintSaleReceipt(m_modules);
    else
        Dialogs::instance().message(QStringLiteral("Venda não encontrada"));
    sales.close();
    sales.setSql(former);
    sales.open();
}

void frmPDV::openRemoteSupport()
{
    // A successful start needs no message; the other two outcomes each show their own.
    switch (RemoteSupport::Launch(Paths::ExeDir())) {
    case RemoteSupport::Start::Started:
        break;
    case RemoteSupport::Start::NotInstalled:
        Dialogs::instance().message(RemoteSupport::NotInstalledMessage, Dialogs::Kind::Information);
        break;
    case RemoteSupport::Start::Failed:
        Dialogs::instance().message(RemoteSupport::FailedMessage, Dialogs::Kind::Warning);
        break;
    }
}

void frmPDV::showReleaseNotes()
{
    frmNotasVersoes window(sistema(), this);
    showModal(window);
}

void frmPDV::showAbout()
{
    frmSplash window(this);
    // The timer must be started before showModal(), which does not return until the window has
    // closed.
    window.tmrClose()->start();
    showModal(window);
}

// ---------------------------------------------------------------------------
// Sales

void frmPDV::startSale()
{
    dtmStore& store = *m_modules.store;
    Dataset& pos = store.tblPontosVenda;
    Dataset& sales = store.tblVendas;
    // Each pass handles one sale, and the loop leads straight into the next one while the
    // conditions at its end hold.
    for (;;) {
        // Read anew in each pass, so a program left open past midnight asks before the next sale.
        // A missing date compares as earlier than today and asks too, while a future date does
        // not. If the user declines, the sale goes on with the old cash date.
        const QDateTime cashDate = pos.field(QStringLiteral("DT_CAIXA")).asDateTime();
        if (Clock::instance().today() > cashDate.date()
            && Dialogs::instance().confirm(
                QStringLiteral("A data do caixa difere da data atual\nDeseja abrir o caixa na data atual?")))
            offerCashOpening();
        if (ending())
            return;

        ScreenCursor::ShowHourglass();
        // The point of sale and the products are read again before each sale, so that changes made
        // elsewhere since the last one count, including the two accounts checked next.
        pos.refresh();
        store.tblProdutos.refresh();
        store.SaleOrigin.clear();
        // Both accounts are checked before StartSale(), so a refusal comes before any sale has
        // been started. Each early return must first put the normal cursor back.
        if (!hasKey(pos, QStringLiteral("ID_CONTA_CREDITO"))) {
            ScreenCursor::ShowNormal();
            Dialogs::instance().message(
                QStringLiteral("Este PDV está cadastrado sem a CONTA DE RECEBIMENTO. Não é possível prosseguir."));
            return;
        }
        if (!hasKey(pos, QStringLiteral("ID_CONTA_RECEITA"))) {
            ScreenCursor::ShowNormal();
            Dialogs::instance().message(
                QStringLiteral("Este PDV está cadastrado sem a CONTA DE RECEITA. Não é possível prosseguir."));
            return;
        }
        if (!store.StartSale()) {
            ScreenCursor::ShowNormal();
            return;
        }
        store.tblProdutos.setOrder(QStringLiteral("CD_PRODUTO"));
        // Noted before the window opens, because the window works on the same tblVendas and may
        // leave it closed, empty or on another row.
        const QVariant saleId = sales.value(QStringLiteral("ID_VENDA"));
        {
            movVendasPdv window(m_modules, m_nfce, this);
            window.customerServices = customerServices;
            ScreenCursor::ShowNormal();
            showModal(window);
        }
        // The table must be open and not empty before its ID is read. A different or missing sale
        // makes this false and stops the loop.
        const bool sameSale = sales.isActive() && !sales.isEmpty() && sales.value(QStringLiteral("ID_VENDA")) == saleId;
        // The next sale starts by itself only if the same sale is still current, the point of sale
        // has TP_INICIAR_VENDA set and the program is not ending.
        if (!sameSale || !isYes(pos, QStringLiteral("TP_INICIAR_VENDA")) || ending())
            return;
    }
}

} // namespace pdv
