/*
 * Books and deletes the cash day's expenses through the finance module's shared payables dataset.
 * The constructor remembers that dataset's SQL and open state, then points it at the day's rows;
 * grid, model and navigator all work on it. Grid selection moves the dataset, and followGrid moves
 * the selection back after a change. Both closing and the destructor hand the dataset back,
 * whichever comes first.
 */
#include "movDespesas.h"

#include "widgets/CurrencyEdit.h"
#include "data/DataModules.h"
#include "data/dtmController.h"
#include "data/dtmStore.h"

#include "platform/text/DateText.h"
#include "platform/ui/DatasetNavigator.h"
#include "platform/ui/DatasetTableModel.h"
#include "platform/ui/Dialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace pdv {

namespace {

// The paid date is compared for equality, so the parameter and the rows written by LancarDespesa
// must carry the same time of day.
const QString kDaySql = QStringLiteral("SELECT * FROM CTR_PAGAMENTOS WHERE DT_PAGAMENTO = :DT_PAGAMENTO "
                                       "AND ID_CENTROCUSTO = :ID_CENTROCUSTO ORDER BY DT_VENCIMENTO, ID_PAGAMENTO");

} // namespace

movDespesas::movDespesas(DataModules& modules, QWidget* parent)
    : mstMaster(*modules.sistema, QStringLiteral("movDespesas"), parent)
    , m_modules(modules)
    , m_day(new QLineEdit(body()))
    , m_description(new QLineEdit(body()))
    , m_amount(new CurrencyEdit(body()))
    , m_add(new QPushButton(QStringLiteral("Lançar Despesa"), body()))
    , m_delete(new QPushButton(QStringLiteral("Apagar Despesa"), body()))
    , m_grid(new QTableView(body()))
    , m_model(new DatasetTableModel(this))
    , m_navigator(new DatasetNavigator(body()))
{
    setWindowTitle(QStringLiteral("Lançamento de Despesas"));
    m_day->setObjectName(QStringLiteral("edtDataDespesa"));
    m_description->setObjectName(QStringLiteral("edtDescricao"));
    m_amount->setObjectName(QStringLiteral("edtValorDespesa"));
    m_add->setObjectName(QStringLiteral("btnLancarDespesa"));
    m_delete->setObjectName(QStringLiteral("btnApagarDespesa"));
    m_grid->setObjectName(QStringLiteral("grdDespesas"));
    m_navigator->setObjectName(QStringLiteral("navDespesas"));
    m_day->setReadOnly(true);
    m_day->setFocusPolicy(Qt::NoFocus);
    m_description->setMaxLength(100);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Data Despesa"), m_day);
    fields->addRow(QStringLiteral("Descrição"), m_description);
    fields->addRow(QStringLiteral("Valor Despesa"), m_amount);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_delete);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(body());
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_navigator);
    setTabOrder(m_description, m_amount);
    setTabOrder(m_amount, m_add);
    setTabOrder(m_add, m_delete);

    connect(m_add, &QPushButton::clicked, this, [this] { LancarDespesa(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { ApagarDespesa(); });

    Dataset& pdv = m_modules.store->tblPontosVenda;
    if (!pdv.isActive())
        pdv.open();
    m_cashDate = pdv.field(QStringLiteral("DT_CAIXA")).asDateTime();
    // Leaves before the payables dataset is touched, so there is nothing to restore and m_ready
    // stays false.
    if (!m_cashDate.isValid()) {
        Dialogs::instance().message(QStringLiteral("Erro na Data do Caixa"));
        return;
    }
    // Drops the time, so 14:20 becomes 00:00; the day query and each new expense then share one
    // exact value.
    m_cashDate = m_cashDate.date().startOfDay();
    m_day->setText(FormatDate(m_cashDate.date()));

    Dataset& ds = payables();
    // State and SQL must be saved before close() and setSql() overwrite them.
    m_wasOpen = ds.isActive();
    m_formerSql = ds.sql();
    ds.close();
    // Set before the new query is opened, so that a failed open is also undone by the destructor.
    m_swapped = true;
    ds.setSql(kDaySql);
    ds.setParam(QStringLiteral("DT_PAGAMENTO"), m_cashDate);
    ds.setParam(QStringLiteral("ID_CENTROCUSTO"), pdv.field(QStringLiteral("ID_CENTROCUSTO")).asInteger());
    if (!ds.open())
        return;

    m_model->setDataset(&ds);
    m_model->setColumns({{QStringLiteral("TX_DESCRICAO"), QStringLiteral("Descrição")},
                         {QStringLiteral("VL_DOCUMENTO"), QStringLiteral("Valor Despesa"), QStringLiteral("#,##0.00")}});
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setMinimumSize(420, 200);
    // Connected after setModel, which creates the selection model. Grid rows count from 0 and
    // dataset records from 1, so row 0 moves to record 1.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (current.isValid())
            payables().moveTo(current.row() + 1);
    });
    m_navigator->setDataset(&ds);
    // Only Post and Cancel stay visible; adding and deleting go through the window's own buttons.
    for (int b = 0; b < DatasetNavigator::ButtonCount; ++b) {
        const auto which = static_cast<DatasetNavigator::Button>(b);
        m_navigator->button(which)->setVisible(which == DatasetNavigator::Button::Post
                                               || which == DatasetNavigator::Button::Cancel);
    }
    m_description->setFocus();
    // Reached only when the date is valid and the query opened.
    m_ready = true;
}

movDespesas::~movDespesas()
{
    // Covers a window that was built but never shown; after a normal closing this call does
    // nothing.
    restorePayables();
}

void movDespesas::restorePayables()
{
    if (!m_swapped)
        return;
    // Cleared first, so a second call returns at once and cannot disturb a selection set since.
    m_swapped = false;
    Dataset& ds = payables();
    ds.checkBrowseMode();
    ds.close();
    ds.setSql(m_formerSql);
    // Reopened only if it was open before the window borrowed it.
    if (m_wasOpen)
        ds.open();
}

Dataset& movDespesas::payables() const
{
    return m_modules.controller->tblPagamentos;
}

void movDespesas::followGrid()
{
    const int row = payables().recNo() - 1;
    // An empty dataset gives no valid row, and the selection is then left alone.
    if (row >= 0)
        m_grid->setCurrentIndex(m_model->index(row, 0));
}

bool movDespesas::LancarDespesa()
{
    Dataset& ds = payables();
    if (!ds.append())
        return false;
    ds.field(QStringLiteral("ID_CENTROCUSTO"))
        .setValue(m_modules.store->tblPontosVenda.field(QStringLiteral("ID_CENTROCUSTO")).asInteger());
    ds.field(QStringLiteral("TX_DESCRICAO")).setString(m_description->text());
    const Currency amount = m_amount->value();
    ds.field(QStringLiteral("VL_DOCUMENTO")).setCurrency(amount);
    // The same amount is entered as due and as paid, and both dates below are the cash date, so
    // the new row belongs to the day's selection.
    ds.field(QStringLiteral("VL_PAGAMENTO")).setCurrency(amount);
    ds.field(QStringLiteral("DT_VENCIMENTO")).setDateTime(m_cashDate);
    ds.field(QStringLiteral("DT_PAGAMENTO")).setDateTime(m_cashDate);
    const bool posted = ds.post();
    if (!posted)
        ds.cancel(); // the grid cannot show a row being entered
    followGrid();
    m_description->setFocus();
    // Focus returns to the description whether or not the post worked, ready for a correction or
    // the next expense.
    return posted;
}

bool movDespesas::ApagarDespesa()
{
    Dataset& ds = payables();
    // Emptiness is tested first, so no question is asked when there is nothing to delete. The
    // record deleted is the dataset's current one, which the grid selection keeps in step.
    if (ds.isEmpty() || !Dialogs::instance().confirm(QStringLiteral("Deseja apagar esta despesa?")))
        return false;
    const bool deleted = ds.deleteRecord();
    followGrid();
    return deleted;
}

void movDespesas::closing(int result)
{
    // Model and navigator let go of the dataset before its SQL is swapped back, so they never show
    // the former selection's rows.
    m_model->setDataset(nullptr);
    m_navigator->setDataset(nullptr);
    restorePayables();
    mstMaster::closing(result);
}

} // namespace pdv
