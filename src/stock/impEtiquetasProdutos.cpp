/*
 * Lets the user mark products for label printing and previews the labels. Marks and counts are
 * kept in the shared product list itself, and the grid shows that list through a filter, either
 * all active products or the marked ones. ProductLabels works on the database connection instead
 * of the loaded list, so pending edits are settled before it is called and the list is refreshed
 * after it has changed the marks. The actions work on the list's current record, which follows the
 * grid's current row.
 */
#include "impEtiquetasProdutos.h"

#include "stock/InventoryItemsModel.h"
#include "stock/ProductLabels.h"

#include "data/DataModules.h"
#include "data/DatasetFields.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"
#include "reports/ShowReport.h"

#include "platform/text/Clock.h"
#include "platform/ui/DatasetTableModel.h"
#include "platform/ui/Dialogs.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace pdv {

const QString impEtiquetasProdutos::LegendText = QStringLiteral(
    "TX_CODIGO_01: código do produto\n"
    "TX_CODIGO_02: código EAN\n"
    "TX_CODIGO_03: \"98\" + ID do produto com 5 dígitos\n"
    "TX_CODIGO_04: \"99\" + ID do produto com 5 dígitos + lote com 5 posições\n"
    "TX_CODIGO_05: código do produto + \"-\" + preço da tabela A sem vírgula\n"
    "TX_CODIGO_06: dígitos do código do produto + lote com 6 posições");

namespace {

const QString kMark = QStringLiteral("TP_IMPRIMIR");

// The two tests below are the filters showProducts chooses between. Both ask for TP_SITUACAO "A",
// so an inactive product stays out of either view even when it is marked.
bool isActive(const Dataset& products)
{
    return products.field(QStringLiteral("TP_SITUACAO")).asString() == QLatin1String("A");
}

bool isMarkedActive(const Dataset& products)
{
    return isActive(products) && products.field(kMark).asString() == QLatin1String("S");
}

} // namespace

const QColor impEtiquetasProdutos::MarkedRowColour = QColor(0x00, 0xFF, 0xFF); // aqua
const QColor impEtiquetasProdutos::UnmarkedRowColour = QColor(Qt::white);

// When one of the lists cannot be opened the constructor stops early: the grid then has no model
// and isReady() stays false, so callers should ask isReady() before showing the window.
impEtiquetasProdutos::impEtiquetasProdutos(DataModules& modules, QWidget* parent)
    : mstMaster(*modules.sistema, QStringLiteral("impEtiquetasProdutos"), parent)
    , m_modules(modules)
    , m_search(new QLineEdit(body()))
    , m_grid(new QTableView(body()))
    , m_model(new DatasetTableModel(this))
    , m_byDescription(new QRadioButton(QStringLiteral("Descrição")))
    , m_byCode(new QRadioButton(QStringLiteral("Código")))
    , m_byEan(new QRadioButton(QStringLiteral("Código EAN")))
    , m_byMaker(new QRadioButton(QStringLiteral("Código no Fabricante")))
{
    setWindowTitle(QStringLiteral("Impressão de Etiquetas"));
    showReport = [this](const ReportLayout& layout, const ReportDataSource* source) {
        ShowReport(sistema(), layout, source);
    };
    m_search->setObjectName(QStringLiteral("edtProcurar"));
    m_grid->setObjectName(QStringLiteral("grdProdutos"));

    auto* menu = new QMenuBar(this);
    menu->addMenu(QStringLiteral("Ajuda"))->addAction(QStringLiteral("Legendas"), this, [this] { Legendas(); })
        ->setObjectName(QStringLiteral("mnuLegendas"));

    auto* searchBox = new QGroupBox(QStringLiteral(" Procurar por: "));
    auto* searchLayout = new QHBoxLayout(searchBox);
    auto* group = new QButtonGroup(this);
    const std::pair<QRadioButton*, const char*> options[] = {
        {m_byDescription, "TX_DESCRICAO"}, {m_byCode, "CD_PRODUTO"}, {m_byEan, "CD_EAN"}, {m_byMaker, "CD_PRODUTO_FABRICANTE"}};
    for (const auto& [button, field] : options) {
        group->addButton(button);
        searchLayout->addWidget(button);
        const QString name = QLatin1String(field);
        // toggled fires for the button that goes off as well as for the one that comes on; just
        // the latter sets the field. Unlike a click signal it also answers to setChecked, which
        // the end of the constructor relies on.
        connect(button, &QRadioButton::toggled, this, [this, name](bool on) {
            if (on)
                searchBy(name);
        });
    }
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(searchBox, 1);
    auto* searchForm = new QVBoxLayout;
    searchForm->addWidget(new QLabel(QStringLiteral("Procurar")));
    searchForm->addWidget(m_search);
    searchRow->addLayout(searchForm);

    auto* tools = new QHBoxLayout;
    // The inner lambda copies the slot, because it outlives this helper and its parameters.
    // Auto-default is off so that Enter in the search field of a dialog does not press one of
    // these buttons.
    const auto addButton = [&](const char* name, const QString& caption, void (impEtiquetasProdutos::*slot)()) {
        auto* button = new QPushButton(caption);
        button->setObjectName(QLatin1String(name));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, slot] { (this->*slot)(); });
        tools->addWidget(button);
    };
    addButton("btnDesmarcarTodos", QStringLiteral("Desmarcar Todos"), &impEtiquetasProdutos::DesmarcarTodos);
    addButton("btnVerSelecionadas", QStringLiteral("Ver Selecionadas"), &impEtiquetasProdutos::VerSelecionadas);
    addButton("btnVerTodos", QStringLiteral("Ver Todos"), &impEtiquetasProdutos::VerTodos);
    tools->addStretch(1);
    addButton("btnVisualizar", QStringLiteral("Visualizar"), &impEtiquetasProdutos::Visualizar);

    auto* layout = new QVBoxLayout(body());
    layout->setMenuBar(menu);
    layout->addLayout(searchRow);
    layout->addWidget(m_grid, 1);
    layout->addLayout(tools);

    dtmStore& store = *modules.store;
    Dataset& products = store.tblProdutos;
    // Lists that are already open are left as they are, and the first one that fails to open ends
    // the setup.
    for (Dataset* list : {&sistema().tblEmpresa, &store.tblFabricantes, &products})
        if (!list->isActive() && !list->open())
            return;
    m_model->setDataset(&products);
    m_model->setColumns({{QStringLiteral("CD_PRODUTO"), QStringLiteral("Código")},
                         {QStringLiteral("TX_DESCRICAO"), QStringLiteral("Descrição")},
                         {QStringLiteral("CD_EAN"), QStringLiteral("Código EAN")},
                         {QStringLiteral("CD_PRODUTO_FABRICANTE"), QStringLiteral("Código no Fabricante")},
                         {kMark, QStringLiteral("Imprimir")},
                         {QStringLiteral("NR_ETIQUETAS"), QStringLiteral("Etiquetas"), QStringLiteral("0")}});
    // Wraps the dataset's model and names NR_ETIQUETAS as the one field to be typed in the grid;
    // the mark is changed by double-click.
    auto* editable = new InventoryItemsModel(m_model, {QStringLiteral("NR_ETIQUETAS")}, this);
    // Marked products stand out in aqua among the white rows.
    editable->setRowColour([&products](int recNo) {
        return products.valueAt(recNo, kMark).toString() == QLatin1String("S") ? MarkedRowColour : UnmarkedRowColour;
    });
    m_grid->setModel(editable);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setMinimumSize(640, 320);
    // Connected after setModel, which gives the view its selection model. Grid rows count from 0
    // and records from 1, so row 0 moves the list to record 1.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (current.isValid())
            m_modules.store->tblProdutos.moveTo(current.row() + 1);
    });
    // The list is moved to the clicked row first, since AlternarMarca toggles whatever record is
    // current.
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        m_modules.store->tblProdutos.moveTo(index.row() + 1);
        AlternarMarca();
    });
    // Searches at every edit, in the field chosen last. Emptied text leaves the list where it is.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!text.isEmpty())
            m_modules.store->tblProdutos.locate(m_searchField, text,
                                                LocateOptions{true, true});
    });
    // Checking the button runs searchBy through its toggled signal, which sets both the search
    // field and the list's order. It has to wait until the products are open and the signal is
    // connected.
    m_byDescription->setChecked(true);
    VerTodos();
    m_ready = true;
}

// The model is a child of the window and is deleted after this body has run; taking the dataset
// away here ends its tie to the shared list first.
impEtiquetasProdutos::~impEtiquetasProdutos()
{
    m_model->setDataset(nullptr);
}

// The order and the search field change together, so the list is sorted by the same field that
// typing looks in.
void impEtiquetasProdutos::searchBy(const QString& field)
{
    m_searchField = field;
    m_modules.store->tblProdutos.setOrder(field);
}

// Ends on the first record that passes the filter, so the former current product is not kept.
void impEtiquetasProdutos::showProducts(bool onlyMarked)
{
    Dataset& products = m_modules.store->tblProdutos;
    products.setFilter(onlyMarked ? isMarkedActive : isActive);
    products.setFiltered(true);
    products.first();
}

// A mark that does not read as yes becomes "S", one that does becomes "N". Gives false when the
// list is empty or the edit or post fails. In the view of marked products, a product unmarked here
// no longer meets the filter.
bool impEtiquetasProdutos::AlternarMarca()
{
    Dataset& products = m_modules.store->tblProdutos;
    if (products.isEmpty() || !products.edit())
        return false;
    products.field(kMark).setValue(isYes(products, kMark) ? QStringLiteral("N") : QStringLiteral("S"));
    if (!products.post()) {
        // Leaves edit mode after a failed post, so that the old mark stands and the list can be
        // moved again.
        products.cancel();
        return false;
    }
    return true;
}

void impEtiquetasProdutos::VerSelecionadas()
{
    showProducts(true);
}

void impEtiquetasProdutos::VerTodos()
{
    showProducts(false);
}

// The marks are cleared on the connection, past the loaded records, so the lists must be read
// again to show it. The lots are refreshed just when they are open. It ends with all products,
// since a view of marked ones would have nothing left to show.
void impEtiquetasProdutos::DesmarcarTodos()
{
    Dataset& products = m_modules.store->tblProdutos;
    if (!products.checkBrowseMode())
        return;
    if (!ProductLabels::ClearMarks(sistema().connection(), sistema().CurrentUserId, Clock::instance().now()))
        return;
    products.refresh();
    if (m_modules.store->tblProdutosLotes.isActive())
        m_modules.store->tblProdutosLotes.refresh();
    VerTodos();
}

// Asks for the position before looking for marks. A dialog closed without an answer counts as "1"
// and does not stop the preview.
void impEtiquetasProdutos::Visualizar()
{
    const std::optional<QString> answer = Dialogs::instance().input(
        QStringLiteral("Impressão de Etiquetas"), QStringLiteral("Posição de Impressão"), QStringLiteral("1"));
    const int start = ProductLabels::StartPosition(answer.value_or(QStringLiteral("1")));
    Dataset& products = m_modules.store->tblProdutos;
    // Settles a count still being edited, because the labels are built from the database and not
    // from the list.
    if (!products.checkBrowseMode())
        return;
    // Three outcomes: no value means the query gave no answer and ends quietly, false brings the
    // message that nothing is marked, true goes on.
    const std::optional<bool> marked = ProductLabels::AnyMarked(sistema().connection());
    if (!marked)
        return;
    if (!*marked) {
        Dialogs::instance().message(ProductLabels::NothingMarkedMessage);
        return;
    }
    const std::optional<ReportMemoryTable> labels = ProductLabels::Build(sistema().connection(), start);
    if (!labels)
        return;
    // The table lives in this method, so a replacement for showReport must be done with the
    // pointer when it returns.
    showReport(ProductLabels::Layout(), &*labels);
    VerTodos();
}

void impEtiquetasProdutos::Legendas()
{
    Dialogs::instance().message(LegendText, Dialogs::Kind::Information);
}

} // namespace pdv
