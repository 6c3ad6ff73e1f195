/*
 * Shows the shared product list in a grid sorted and searched by one of four fields, and hands the
 * chosen product back as the list's current record. Grid rows are positions in the search order,
 * which translates them to record numbers and back. Moving through the grid leaves the shared list
 * where it is until a product is chosen or deleted. Typed text reaches the search through a short
 * timer, and a filter on the whole application catches Enter and Escape. Where changes are
 * allowed, the grid also follows the list's current record.
 */
#include "cadProdutosPdv.h"

#include "stock/ProductSearchModel.h"

#include "data/DataModules.h"
#include "data/DatasetFields.h"
#include "data/dtmStore.h"
#include "widgets/RecordNavigatorGuard.h"

#include "platform/ui/DatasetNavigator.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace pdv {

namespace {

// A pause this long in typing starts the search.
constexpr int kTypingPauseMs = 150;

} // namespace

// The order of the steps matters: the navigator's guard exists before its handler is wrapped and
// before allowChanges gives the navigator a dataset, and the first ChooseField comes last because
// it needs the option buttons, the model and the columns.
cadProdutosPdv::cadProdutosPdv(DataModules& modules, QWidget* parent)
    : mstMaster(*modules.sistema, QStringLiteral("cadProdutosPdv"), parent)
    , m_modules(modules)
    , m_searchOrder(modules.store->tblProdutos)
    , m_model(new ProductSearchModel(modules.store->tblProdutos, m_searchOrder, this))
    , m_search(new QLineEdit(body()))
    , m_grid(new QTableView(body()))
    , m_typing(new QTimer(this))
    , m_navigator(new DatasetNavigator(body()))
{
    setWindowTitle(QStringLiteral("Produtos"));
    m_search->setObjectName(QStringLiteral("edtProcurar"));
    m_grid->setObjectName(QStringLiteral("grdProdutos"));

    auto* options = new QGroupBox(QStringLiteral(" Procurar por: "), body());
    auto* optionsLayout = new QHBoxLayout(options);
    auto* group = new QButtonGroup(this);
    // Keep these in the order of the enum's values: each button is appended to m_options in turn,
    // and rbtOpcao uses the value of the field as the index.
    const std::pair<ProductSearch::Field, QString> captions[] = {
        {ProductSearch::Field::Description, QStringLiteral("Descrição Produto")},
        {ProductSearch::Field::Code, QStringLiteral("Código do Produto")},
        {ProductSearch::Field::Ean, QStringLiteral("Código EAN")},
        {ProductSearch::Field::ManufacturerCode, QStringLiteral("Código Fabricante")},
    };
    for (const auto& [field, caption] : captions) {
        auto* option = new QRadioButton(caption, options);
        optionsLayout->addWidget(option);
        group->addButton(option, static_cast<int>(field));
        m_options << option;
    }
    // idClicked answers to the user's clicks and not to setChecked, so ChooseField can check a
    // button without calling itself again.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { ChooseField(static_cast<ProductSearch::Field>(id)); });

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("Procurar"), body()));
    searchRow->addWidget(m_search, 1);
    auto* layout = new QVBoxLayout(body());
    layout->addWidget(options);
    layout->addLayout(searchRow);
    layout->addWidget(m_navigator);
    layout->addWidget(m_grid, 1);

    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setMinimumSize(760, 380);
    // A double-click on a price that may be changed edits it; elsewhere it
    // chooses the product.
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!(m_model->flags(index) & Qt::ItemIsEditable))
            Escolher();
    });

    m_typing->setSingleShot(true);
    m_typing->setInterval(kTypingPauseMs);
    connect(m_typing, &QTimer::timeout, this, [this] { Procurar(m_search->text()); });
    // Each edit starts the single-shot timer afresh, so a burst of keys ends in one search, 150 ms
    // after the last of them.
    connect(m_search, &QLineEdit::textEdited, m_typing, qOverload<>(&QTimer::start));

    buildColumns();
    m_navigator->setObjectName(QStringLiteral("navPrincipal"));
    m_guard = std::make_unique<RecordNavigatorGuard>(*m_navigator, [this] { moveToNextControl(); }, nullptr);
    // "Apagar" acts on the list's current product: make it the grid's first.
    m_navigator->beforeAction = [this, guarded = std::move(m_navigator->beforeAction)](DatasetNavigator::Button which) {
        if (which == DatasetNavigator::Button::Delete && !m_guard->editing() && !takeGridProduct())
            return false;
        return guarded(which);
    };
    connect(m_model, &QAbstractItemModel::modelReset, this, &cadProdutosPdv::showCurrentProduct);
    connect(&modules.store->tblProdutos, &Dataset::currentChanged, this, &cadProdutosPdv::showCurrentProduct);
    // Products are the point of sale's to change, or nobody's.
    allowChanges(isYes(modules.store->tblPontosVenda, "TP_PRECOS"));

    // Enter and Escape are this window's wherever the focus is: the
    // application sees them before the controls and the base's keyboard.
    qApp->installEventFilter(this);
    ChooseField(ProductSearch::Field::Description);
}

// Defined here, where RecordNavigatorGuard is a complete type; the header only declares it, and
// the unique_ptr could not delete it there.
cadProdutosPdv::~cadProdutosPdv() = default;

// Gives null for a field without a button, since value() returns a default outside the list.
QRadioButton* cadProdutosPdv::rbtOpcao(ProductSearch::Field field) const
{
    return m_options.value(static_cast<int>(field));
}

void cadProdutosPdv::allowChanges(bool on)
{
    m_changesAllowed = on;
    m_model->setEditable(on);
    m_grid->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                     | QAbstractItemView::AnyKeyPressed
                               : QAbstractItemView::NoEditTriggers);
    using B = DatasetNavigator::Button;
    for (int b = 0; b < DatasetNavigator::ButtonCount; ++b) {
        const auto which = static_cast<B>(b);
        m_navigator->button(which)->setVisible(which == B::Insert || which == B::Delete || which == B::Post
                                               || which == B::Cancel);
    }
    // A hidden navigator over no list: nothing a key or a script can run.
    m_navigator->setDataset(on ? &m_modules.store->tblProdutos : nullptr);
    m_navigator->setVisible(on);
}

// Follows the list just where changes are allowed; elsewhere the grid keeps its own place. The
// column is kept, or becomes 0 when there is no current cell, so that a price can be typed on in
// the same table. A record without a row in the grid changes nothing.
void cadProdutosPdv::showCurrentProduct()
{
    if (!m_changesAllowed)
        return;
    const int row = m_searchOrder.rowOf(m_modules.store->tblProdutos.recNo());
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex at = m_model->index(row, std::max(m_grid->currentIndex().column(), 0));
    if (m_grid->currentIndex() != at) {
        m_grid->setCurrentIndex(at);
        m_grid->scrollTo(at);
    }
}

bool cadProdutosPdv::takeGridProduct()
{
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() && m_modules.store->tblProdutos.moveTo(m_searchOrder.recNoAt(current.row()));
}

// Three fixed columns, then one for each price table from A to F that the point of sale offers:
// with A and C on, VL_VENDA_A and VL_VENDA_C follow the EAN. Widths are given in characters, so at
// an average of 7 pixels the code takes 8 * 7 + 8 = 64.
void cadProdutosPdv::buildColumns()
{
    const Dataset& pos = m_modules.store->tblPontosVenda;
    const Dataset& configuration = m_modules.store->tblConfiguracao;
    QList<ProductSearchModel::Column> columns{{S("CD_PRODUTO"), S("Código"), 8},
                                              {S("TX_DESCRICAO"), S("Descrição"), 42},
                                              {S("CD_EAN"), S("Código EAN"), 9}};
    for (const QChar letter : QStringLiteral("ABCDEF")) {
        if (isYes(pos, S("TP_TABELA_") + letter))
            columns.append({S("VL_VENDA_") + letter, CurrentText(configuration, S("TX_TABELA_") + letter), 12, true});
    }
    m_model->setColumns(columns);
    const int charWidth = QFontMetrics(m_grid->font()).averageCharWidth();
    for (int i = 0; i < columns.size(); ++i)
        m_grid->setColumnWidth(i, columns.at(i).width * charWidth + 8);
}

// The new order is set before the reload, since the rows are read through it, and the text is
// searched again afterwards because the old row number means another product now.
void cadProdutosPdv::ChooseField(ProductSearch::Field field)
{
    if (QRadioButton* option = rbtOpcao(field))
        option->setChecked(true);
    m_searchOrder.setField(field);
    m_model->reload();
    Procurar(m_search->text());
    m_search->setFocus();
}

void cadProdutosPdv::Procurar(const QString& text)
{
    // A search still waiting for the pause would repeat this one.
    m_typing->stop();
    int row = m_searchOrder.Find(text);
    if (row < 0 && !text.trimmed().isEmpty())
        return; // nothing matches: the grid stays where it was
    // Blank text without a match goes to the first row; the check below then covers an empty list,
    // where 0 is already past the end.
    row = std::max(row, 0);
    if (row >= m_model->rowCount())
        return;
    const QModelIndex at = m_model->index(row, 0);
    m_grid->setCurrentIndex(at);
    m_grid->scrollTo(at, QAbstractItemView::PositionAtTop);
}

// The point where the shared list moves to the grid's row. The code is read after that move, and
// if the move fails the window stays open.
void cadProdutosPdv::Escolher()
{
    if (!takeGridProduct())
        return;
    m_chosenCode = m_modules.store->tblProdutos.field(S("CD_PRODUTO")).asString();
    accept();
}

// Being installed on the application, this sees the events of other windows too, hence the test of
// the widget's window. Watched objects that are not widgets give null and pass through to the
// base.
bool cadProdutosPdv::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && isVisible()) {
        auto* widget = qobject_cast<QWidget*>(watched);
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool mine = widget && widget->window() == this;
        // A price being typed in the grid takes its own Enter and Escape.
        const bool editingCell = widget && widget != m_grid && m_grid->isAncestorOf(widget);
        if (mine && !editingCell && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            // Enter may come within the pause, while the grid still shows the previous search;
            // searching now makes the choice fit the typed text.
            if (m_typing->isActive())
                Procurar(m_search->text());
            Escolher();
            return true;
        }
        if (mine && !editingCell && key == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return mstMaster::eventFilter(watched, event);
}

// Runs for an accepted and a cancelled window alike. The product list is shared, so an insert or
// edit not yet posted is dropped rather than left open for the next user of the list.
void cadProdutosPdv::closing(int result)
{
    qApp->removeEventFilter(this);
    Dataset& products = m_modules.store->tblProdutos;
    if (isEditing(products))
        products.cancel();
    mstMaster::closing(result);
}

} // namespace pdv
