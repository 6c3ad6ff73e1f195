/*
 * Lets the user pick one row of an already open dataset through a read-only grid. The constructor
 * ties the grid's current row to the dataset's position, so the dialog's own result is just
 * accepted or rejected, and the caller reads the choice from the dataset. The position follows the
 * selection at once, and nothing here moves it back on a cancel.
 */
#include "shell/frmSelecionaPontoVenda.h"

#include "platform/db/Dataset.h"
#include "platform/ui/DatasetTableModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace pdv {

frmSelecionaPontoVenda::frmSelecionaPontoVenda(dtmSistema& sistema, Dataset& pontosVenda, QWidget* parent)
    : mstMaster(sistema, QStringLiteral("frmSelecionaPontoVenda"), parent)
    , m_pontosVenda(pontosVenda)
    , m_model(new DatasetTableModel(this))
    , m_grid(new QTableView(body()))
    , m_ok(new QPushButton(QStringLiteral("OK"), body()))
    , m_cancel(new QPushButton(QStringLiteral("Cancelar"), body()))
{
    setWindowTitle(QStringLiteral("Selecione o Ponto de Venda"));
    m_grid->setObjectName(QStringLiteral("grdPontosVenda"));
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_cancel->setObjectName(QStringLiteral("btnCancelar"));

    m_model->setDataset(&m_pontosVenda);
    m_model->setColumns({{QStringLiteral("TX_NOME"), QStringLiteral("Ponto de Venda")}});
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setMinimumSize(360, 200);
    // Records count from 1 and grid rows from 0, so record 3 is row 2. This runs before the
    // connection below, so the first positioning does not move the dataset.
    if (!m_pontosVenda.isEmpty())
        m_grid->setCurrentIndex(m_model->index(m_pontosVenda.recNo() - 1, 0));
    // The selection model exists only after setModel; another setModel would replace it and lose
    // this connection.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // An invalid index has row -1, which would ask for record 0.
                if (current.isValid())
                    m_pontosVenda.moveTo(current.row() + 1);
            });
    // The first click has already made the row current, so the dataset stands on it when the
    // window accepts.
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            accept();
    });

    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(body());
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
}

frmSelecionaPontoVenda::~frmSelecionaPontoVenda() = default;

// The grid keeps Enter for itself and lets it through unused: on a row it
// means the same as "OK".
void frmSelecionaPontoVenda::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Without a current row, as in an empty grid, or with the focus elsewhere, the key takes the
    // base window's path.
    if (enter && m_grid->hasFocus() && m_grid->currentIndex().isValid()) {
        event->accept();
        accept();
        return;
    }
    mstMaster::keyPressEvent(event);
}

} // namespace pdv
