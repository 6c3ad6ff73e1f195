/*
 * Builds a billing dialog from a Setup: texts, columns, filter and rule callbacks come from the
 * caller, and the code here ties them to widgets. Grid, filter and callbacks share one Dataset,
 * whose current record follows the selected row. A typed code is billed when its box loses the
 * focus, and results of all three callbacks end in show.
 */
#include "SaleBillingWindow.h"

#include "data/DataModules.h"

#include "platform/ui/Dialogs.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace pdv {

// The base reads the form name before `setup` is moved from, and m_setup is declared ahead of the
// buttons, so their captions can be read from it.
SaleBillingWindow::SaleBillingWindow(DataModules& modules, Setup setup, QWidget* parent)
    : mstMaster(*modules.sistema, setup.formName, parent)
    , m_setup(std::move(setup))
    , m_code(new QLineEdit(body()))
    , m_grid(new QTableView(body()))
    , m_model(new DatasetTableModel(this))
    , m_bill(new QPushButton(m_setup.billCaption, body()))
    , m_remove(new QPushButton(m_setup.removeCaption, body()))
{
    setWindowTitle(m_setup.caption);
    m_code->setObjectName(QStringLiteral("edtCodigo"));
    m_grid->setObjectName(QStringLiteral("grdDocumentos"));
    m_bill->setObjectName(QStringLiteral("btnFaturar"));
    m_remove->setObjectName(QStringLiteral("btnRemover"));
    // In a dialog, Enter would press an auto-default button and so bill or remove a document while
    // a code is being typed.
    for (QPushButton* button : {m_bill, m_remove})
        button->setAutoDefault(false);

    auto* typed = new QFormLayout;
    typed->addRow(m_setup.codeLabel, m_code);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_bill);
    buttons->addWidget(m_remove);
    auto* layout = new QVBoxLayout(body());
    layout->addWidget(m_grid, 1);
    layout->addLayout(typed);
    layout->addLayout(buttons);
    setTabOrder(m_code, m_grid);

    Dataset& documents = *m_setup.documents;
    documents.setFilter(m_setup.pending);
    documents.setFiltered(true);
    documents.first();
    m_model->setDataset(&documents);
    m_model->setColumns(m_setup.columns);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setMinimumSize(480, 220);
    // Grid rows count from 0 and records from 1: selecting row 2 moves the dataset to record 3.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (current.isValid())
            m_setup.documents->moveTo(current.row() + 1);
    });
    connect(m_bill, &QPushButton::clicked, this, [this] { show(m_setup.bill()); });
    connect(m_remove, &QPushButton::clicked, this, [this] { show(m_setup.remove()); });
    m_code->installEventFilter(this);
    m_code->setFocus();
}

SaleBillingWindow::~SaleBillingWindow()
{
    // The dataset outlives the window, so the model lets go of it before the filter changes its
    // rows.
    m_model->setDataset(nullptr);
    m_setup.documents->setFiltered(false);
    m_setup.documents->setFilter(nullptr);
}

bool SaleBillingWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A window closing with a code still typed bills nothing.
    if (watched == m_code && event->type() == QEvent::FocusOut && isVisible())
        BillTypedCode();
    return mstMaster::eventFilter(watched, event);
}

void SaleBillingWindow::BillTypedCode()
{
    // The message box of a refusal takes the focus from the box again.
    if (m_billing || m_code->text().trimmed().isEmpty())
        return;
    m_billing = true;
    const QString code = m_code->text();
    m_code->clear();
    show(m_setup.billCode(code));
    // m_billing is still set here, so focus changes up to this point cannot start a second
    // billing.
    m_code->setFocus();
    m_billing = false;
}

void SaleBillingWindow::show(const SaleRuleResult& result)
{
    for (const QString& message : result.messages)
        Dialogs::instance().message(message);
}

} // namespace pdv
