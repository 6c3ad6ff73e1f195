/*
 * Keeps a dataset, a search grid, a navigator and a status bar in step for windows that maintain
 * one table. The dataset's current record is the shared position: searching and choosing a grid
 * row move the dataset, and its signals then bring the grid and the record stamp along.
 * RecordNavigatorGuard decides what the navigator may do and whether a record is being edited. A
 * descendant supplies the dataset through setDataset(); until then the methods here cope with a
 * null one.
 */
#include "widgets/mstCadastro.h"

#include "data/DatasetFields.h"
#include "data/dtmSistema.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/text/DateText.h"
#include "platform/ui/PanelStatusBar.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace pdv {

namespace {

// Positions counted from zero among the five panels set in the constructor: 1 is the second, 4 the
// fifth.
enum Panel { UserPanel = 1, IdentificationPanel = 4 };

} // namespace

mstCadastro::mstCadastro(dtmSistema& sistema, const QString& formName, QWidget* parent)
    : mstMaster(sistema, formName, parent)
    , m_pages(new QTabWidget(body()))
    , m_tabCadastro(new QWidget)
    , m_tabProcurar(new QWidget)
    , m_search(new QLineEdit(m_tabProcurar))
    , m_grid(new QTableView(m_tabProcurar))
    , m_model(new DatasetTableModel(this))
    , m_navigator(new DatasetNavigator(body()))
{
    m_pages->setObjectName(QStringLiteral("pgcPrincipal"));
    m_tabCadastro->setObjectName(QStringLiteral("tabCadastro"));
    m_tabProcurar->setObjectName(QStringLiteral("tabProcurar"));
    m_search->setObjectName(QStringLiteral("edtProcurar"));
    m_grid->setObjectName(QStringLiteral("grdProcurar"));
    m_navigator->setObjectName(QStringLiteral("navPrincipal"));
    // addTab() gives the pages, created without a parent, to the tab widget, which then owns them
    // and their controls.
    m_pages->addTab(m_tabCadastro, QStringLiteral("&Cadastro"));
    m_pages->addTab(m_tabProcurar, QStringLiteral("&Procurar"));

    auto* search = new QVBoxLayout(m_tabProcurar);
    search->addWidget(m_search);
    search->addWidget(m_grid, 1);
    // Must come before the connection to selectionModel() below, because setModel() gives the view
    // a new selection model and a connection to the earlier one would hear nothing.
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid only browses; typing in a cell would change the record without passing through the
    // navigator and its guard.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);

    auto* layout = new QVBoxLayout(body());
    layout->addWidget(m_navigator);
    layout->addWidget(m_pages, 1);

    stbStatus()->setPanels({200, 200, 100, 100, 100});

    // Confirming a record calls moveToNextControl(), so the control being typed in loses the focus
    // and can hand over its text before the post.
    m_guard = std::make_unique<RecordNavigatorGuard>(
        *m_navigator, [this] { moveToNextControl(); }, [this] { refreshFromDatabase(); });
    // textEdited fires for the user's typing only, so a text set by the program starts no search.
    connect(m_search, &QLineEdit::textEdited, this, &mstCadastro::searchFor);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { gridRowChosen(current.row()); });
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (m_pages->widget(page) == m_tabProcurar && m_search->isVisible())
            m_search->setFocus();
    });
}

mstCadastro::~mstCadastro() = default;

void mstCadastro::setDataset(Dataset* dataset)
{
    // Cuts only the signals from the former dataset to this window; without it that dataset would
    // go on driving the grid and the stamp.
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    // Set before the followCurrentRow() at the end, which checks the record's row against the
    // model's row count.
    m_model->setDataset(dataset);
    m_navigator->setDataset(dataset);
    if (m_dataset) {
        connect(m_dataset, &Dataset::currentChanged, this, &mstCadastro::showRecordStamp);
        connect(m_dataset, &Dataset::rowChanged, this, &mstCadastro::showRecordStamp);
        connect(m_dataset, &Dataset::rowsReset, this, &mstCadastro::showRecordStamp);
        connect(m_dataset, &Dataset::stateChanged, this, &mstCadastro::showRecordStamp);
        connect(m_dataset, &Dataset::currentChanged, this, &mstCadastro::followCurrentRow);
        connect(m_dataset, &Dataset::rowsReset, this, &mstCadastro::followCurrentRow);
    }
    showRecordStamp();
    followCurrentRow();
}

void mstCadastro::setSearchColumns(const QList<DatasetTableModel::Column>& columns)
{
    m_model->setColumns(columns);
    followCurrentRow();
}

void mstCadastro::setSearchField(const QString& field)
{
    m_searchField = field;
}

bool mstCadastro::editing() const
{
    return m_guard->editing();
}

void mstCadastro::refreshFromDatabase()
{
    // Posts commit on their own, so there is no open transaction to end:
    // reading the rows again is what shows the other workstations' work.
    // A record being typed is never refreshed away.
    if (m_dataset && m_dataset->isActive() && !editing())
        m_dataset->refresh();
    // Runs even when the rows were not read again, so the code is looked up at every activation.
    showIdentification();
}

void mstCadastro::showIdentification()
{
    // The window title is the search key, so changing a descendant's title also changes which
    // QLT_IDENTIFICACOES row it finds. When no code comes back the panel keeps its text.
    const auto code = sistema().connection().selectValue(
        QStringLiteral("SELECT TX_IDENTIFICACAO FROM QLT_IDENTIFICACOES WHERE TX_FORMULARIO = ?"), {windowTitle()});
    if (code && code->isValid() && !code->isNull())
        stbStatus()->setPanelText(IdentificationPanel, code->toString());
}

void mstCadastro::showRecordStamp()
{
    if (!m_dataset || !m_dataset->isActive() || m_dataset->isEmpty()) {
        stbStatus()->setPanelText(UserPanel, QString());
        return;
    }
    const Field* stamp = m_dataset->findField(QStringLiteral("DT_ATUALIZACAO"));
    const Field* user = m_dataset->findField(QStringLiteral("ID_USUARIO"));
    const QString when = stamp ? FormatDateTime(stamp->asDateTime()) : QString();
    QString text = when;
    Dataset& users = sistema().tblUsuarios;
    if (user && !user->isNull() && users.isActive()) {
        const QVariant name = users.lookup(QStringLiteral("ID_USUARIO"), {user->asInteger()}, QStringLiteral("TX_NOME"));
        // The name is cut to 12 characters and then trimmed, so a cut just after a space leaves no
        // double gap: "ATENDIMENTO 2" becomes "ATENDIMENTO" before the " - ". Without a usable
        // name the date stands alone.
        if (name.isValid() && !name.isNull())
            text = name.toString().left(12).trimmed() + QStringLiteral(" - ") + when;
    }
    stbStatus()->setPanelText(UserPanel, text);
}

void mstCadastro::searchFor(const QString& text)
{
    // Searching moves the dataset, so it is skipped without a message while a record is being
    // edited.
    if (!m_dataset || !m_dataset->isActive() || editing() || text.isEmpty())
        return;
    const QString field = m_searchField.isEmpty() ? m_model->fieldAt(0) : m_searchField;
    if (field.isEmpty())
        return;
    LocateOptions options;
    options.caseInsensitive = true;
    options.partialKey = true;
    m_dataset->locate(field, text, options);
}

void mstCadastro::gridRowChosen(int row)
{
    // Rows count from 0 and records from 1: row 4 is record 5. A row that is already current is
    // left alone, as is the -1 reported when the selection is cleared.
    if (m_following || !m_dataset || !m_dataset->isActive() || row < 0 || row + 1 == m_dataset->recNo())
        return;
    if (editing()) {
        m_guard->showPendingChanges();
        // The grid has already moved to the clicked row by now, so it is put back on the record
        // being edited.
        followCurrentRow();
        return;
    }
    m_dataset->moveTo(row + 1);
}

void mstCadastro::followCurrentRow()
{
    // Without an open dataset the row is -1, which clears the selection below, as does a record
    // the model has no row for.
    const int row = m_dataset && m_dataset->isActive() ? m_dataset->recNo() - 1 : -1;
    QItemSelectionModel* selection = m_grid->selectionModel();
    if (row < 0 || row >= m_model->rowCount()) {
        selection->clear();
        return;
    }
    if (selection->currentIndex().row() == row)
        return;
    // The grid follows the dataset here; it must not move the dataset back.
    m_following = true;
    selection->setCurrentIndex(m_model->index(row, 0),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_following = false;
}

bool mstCadastro::canClose()
{
    if (!editing())
        return true;
    // mstMaster::done() asks this before closing(), so a refusal leaves the window and the
    // unfinished record untouched.
    m_guard->showPendingChanges();
    return false;
}

void mstCadastro::closing(int result)
{
    if (m_dataset) {
        // The dataset belongs to a data module and outlives the window, so a filter left on would
        // still hide rows from its next user.
        m_dataset->setFiltered(false);
        if (editing())
            m_dataset->cancel();
    }
    mstMaster::closing(result);
}

void mstCadastro::activated()
{
    // Activation also happens on returning from a message box or another program, so this must
    // stay cheap enough to run often.
    refreshFromDatabase();
}

void mstCadastro::showEvent(QShowEvent* event)
{
    // Each opening starts on the record page, while a window merely restored from minimised keeps
    // the page the user was on.
    if (!event->spontaneous())
        m_pages->setCurrentWidget(m_tabCadastro);
    mstMaster::showEvent(event);
}

} // namespace pdv
