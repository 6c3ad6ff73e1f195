/*
 * Runs the window for counting goods at the point of sale: the constructor builds the widgets,
 * starts the InventoryCount and ties the grid and navigator to the store's inventory items. A scan
 * travels from the quantity box through eventFilter() to Contar(), which hands both texts to
 * m_count and resets the boxes according to the result. The dataset's current record is shared
 * between grid, navigator and count, so the grid selection is passed on to it. Start() has to
 * succeed before the header row is read, and closing() ends the count with Finish().
 */
#include "movInventarioPdv.h"

#include "data/DataModules.h"
#include "data/dtmStore.h"
#include "stock/InventoryItemsModel.h"

#include "platform/text/DateText.h"
#include "platform/ui/DatasetNavigator.h"
#include "platform/ui/DatasetTableModel.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace pdv {

namespace {

const QString kOneUnit = QStringLiteral("1");

} // namespace

// The initialisers follow the order of the members in the class: m_group exists before the boxes
// placed in it, and m_model before the m_editable that wraps it. Keep that order when adding
// members.
movInventarioPdv::movInventarioPdv(DataModules& modules, QWidget* parent)
    : mstMaster(*modules.sistema, QStringLiteral("movInventarioPdv"), parent)
    , m_modules(modules)
    , m_count(*modules.store)
    , m_day(new QLineEdit(body()))
    , m_stock(new QLineEdit(body()))
    , m_group(new QGroupBox(QStringLiteral(" Produtos "), body()))
    , m_code(new QLineEdit(m_group))
    , m_quantity(new QLineEdit(m_group))
    , m_grid(new QTableView(m_group))
    , m_model(new DatasetTableModel(this))
    , m_editable(new InventoryItemsModel(m_model, {QStringLiteral("NR_CONTAGEM"), QStringLiteral("CD_LOTE")}, this))
    , m_navigator(new DatasetNavigator(m_group))
{
    setWindowTitle(QStringLiteral("Lançamento de Inventário no PDV"));
    m_day->setObjectName(QStringLiteral("edtDataInventario"));
    m_stock->setObjectName(QStringLiteral("edtEstoque"));
    m_group->setObjectName(QStringLiteral("grpProdutos"));
    m_code->setObjectName(QStringLiteral("edtCodigo"));
    m_quantity->setObjectName(QStringLiteral("edtQuantidade"));
    m_grid->setObjectName(QStringLiteral("grdItens"));
    m_navigator->setObjectName(QStringLiteral("navItens"));
    for (QLineEdit* box : {m_day, m_stock}) {
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
    }
    m_quantity->installEventFilter(this);

    auto* header = new QFormLayout;
    header->addRow(QStringLiteral("Data Inventário"), m_day);
    header->addRow(QStringLiteral("Estoque"), m_stock);
    auto* scan = new QFormLayout;
    scan->addRow(QStringLiteral("Código do Produto"), m_code);
    scan->addRow(QStringLiteral("Quantidade"), m_quantity);
    auto* groupLayout = new QVBoxLayout(m_group);
    groupLayout->addLayout(scan);
    groupLayout->addWidget(m_grid, 1);
    groupLayout->addWidget(m_navigator);
    auto* layout = new QVBoxLayout(body());
    layout->addLayout(header);
    layout->addWidget(m_group, 1);
    setTabOrder(m_code, m_quantity);
    setTabOrder(m_quantity, m_grid);

    dtmStore& store = *m_modules.store;
    if (!store.tblEstoques.isActive())
        store.tblEstoques.open();
    // A failed start leaves here with m_ready still false, the grid without a model and the
    // navigator without a dataset.
    if (!m_count.Start())
        return;

    const Dataset& headerRow = store.tblInventario;
    m_day->setText(FormatDate(headerRow.field(QStringLiteral("DT_INVENTARIO")).asDate()));
    m_stock->setText(headerRow.field(QStringLiteral("TX_ESTOQUE")).asString());

    m_model->setDataset(&store.tblInventarioProdutos);
    m_model->setColumns({{QStringLiteral("CD_PRODUTO"), QStringLiteral("Código")},
                         {QStringLiteral("TX_PRODUTO"), QStringLiteral("Descrição")},
                         {QStringLiteral("NR_CONTAGEM"), QStringLiteral("Quantidade"), QStringLiteral("0.###")},
                         {QStringLiteral("TX_UNIDADE"), QStringLiteral("Un.")},
                         {QStringLiteral("CD_LOTE"), QStringLiteral("Lote")}});
    // setModel() gives the view a new selection model, so the currentRowChanged connection below
    // has to come after it; a connection made earlier would listen to the old one.
    m_grid->setModel(m_editable);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setMinimumSize(520, 260);
    // View rows count from 0 and the dataset's records from 1, so selecting row 0 calls moveTo(1).
    // The current index is invalid when no row is left, and the dataset then stays where it is.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (current.isValid())
            m_modules.store->tblInventarioProdutos.moveTo(current.row() + 1);
    });
    m_navigator->setDataset(&store.tblInventarioProdutos);
    using Button = DatasetNavigator::Button;
    for (int b = 0; b < DatasetNavigator::ButtonCount; ++b) {
        const auto which = static_cast<Button>(b);
        m_navigator->button(which)->setVisible(which == Button::Insert || which == Button::Delete
                                               || which == Button::Post || which == Button::Cancel);
    }

    m_quantity->setText(kOneUnit);
    m_code->setFocus();
    m_ready = true;
}

movInventarioPdv::~movInventarioPdv()
{
    // The dataset belongs to the store, while the model and navigator are child objects deleted by
    // the base classes after this body. Detaching them here keeps them from touching the dataset
    // during that teardown; after a failed start it changes nothing.
    m_model->setDataset(nullptr);
    m_navigator->setDataset(nullptr);
}

// Handles the focus events first and then passes them to the base class, so the box still gets its
// normal focus treatment. With no code typed, leaving the quantity box counts nothing and the user
// can move about freely.
bool movInventarioPdv::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_quantity) {
        if (event->type() == QEvent::FocusIn)
            m_quantity->selectAll();
        else if (event->type() == QEvent::FocusOut && !m_code->text().trimmed().isEmpty())
            Contar();
    }
    return mstMaster::eventFilter(watched, event);
}

InventoryCount::Scan movInventarioPdv::Contar()
{
    // Moving the focus back to the code would leave the quantity box
    // again while the count runs.
    if (m_counting || m_code->text().trimmed().isEmpty())
        return InventoryCount::Scan::UnknownCode;
    // Set before Count() and the message, since either may open a dialog that takes the focus from
    // the quantity box while the code is still filled in.
    m_counting = true;
    const InventoryCount::Scan result = m_count.Count(m_code->text(), m_quantity->text());
    switch (result) {
    case InventoryCount::Scan::Counted:
        m_code->clear();
        m_quantity->setText(kOneUnit);
        break;
    case InventoryCount::Scan::UnknownCode:
        QApplication::beep();
        Dialogs::instance().message(InventoryCount::UnknownCodeMessage);
        m_code->clear();
        break;
    case InventoryCount::Scan::Failed:
        break; // the engine error was shown; the cashier may try again
    }
    // After Failed the code is still in its box, so this focus change can send the quantity box a
    // FocusOut that would count again. That is why m_counting is cleared only afterwards.
    m_code->setFocus();
    m_counting = false;
    return result;
}

void movInventarioPdv::closing(int result)
{
    m_count.Finish();
    mstMaster::closing(result);
}

} // namespace pdv
