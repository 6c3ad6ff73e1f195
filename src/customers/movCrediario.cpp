/*
 * Finds store credit instalments by customer, sale or document and settles the current one. The
 * window only gathers the criteria and shows the resulting message; StoreCreditReceipts does the
 * selecting and settling. Two opposite connections keep the grid's row and the dataset's record
 * together. The receivables dataset outlives the window, so both closing and the destructor
 * release it through letInstalmentsGo. After that m_receipts is null, which Selecionar,
 * BaixarParcela and followDataset check before doing anything.
 */
#include "movCrediario.h"

#include "StoreCreditReceipts.h"

#include "data/DataModules.h"
#include "data/dtmSistema.h"
#include "widgets/DatasetChoice.h"

#include "platform/db/Dataset.h"
#include "platform/ui/DatasetTableModel.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace pdv {

movCrediario::movCrediario(DataModules& modules, QWidget* parent)
    : mstMaster(*modules.sistema, QStringLiteral("movCrediario"), parent)
    , m_modules(modules)
    , m_receipts(std::make_unique<StoreCreditReceipts>(modules))
    , m_customers(std::make_unique<Dataset>(modules.sistema->connection(), QStringLiteral("tblClientesAtivos")))
    , m_customer(new QComboBox(body()))
    , m_sale(new QLineEdit(body()))
    , m_document(new QLineEdit(body()))
    , m_select(new QPushButton(QStringLiteral("Selecionar"), body()))
    , m_settle(new QPushButton(QStringLiteral("Baixar Parcela"), body()))
    , m_grid(new QTableView(body()))
    , m_model(new DatasetTableModel(this))
{
    setWindowTitle(QStringLiteral("Recebimento de Crediário"));
    m_customer->setObjectName(QStringLiteral("cbxCliente"));
    m_sale->setObjectName(QStringLiteral("edtVenda"));
    m_document->setObjectName(QStringLiteral("edtDuplicata"));
    m_select->setObjectName(QStringLiteral("btnSelecionar"));
    m_settle->setObjectName(QStringLiteral("btnBaixarParcela"));
    m_grid->setObjectName(QStringLiteral("grdRecebimentos"));

    // Typing narrows the list to the names that contain the text.
    m_customer->setEditable(true);
    // Otherwise Enter on an unknown name would add it to the list as an entry without an account.
    m_customer->setInsertPolicy(QComboBox::NoInsert);
    // The completer exists only once the box is editable. Matching inside a name needs the popup,
    // as inline completion can only continue what was typed.
    m_customer->completer()->setCompletionMode(QCompleter::PopupCompletion);
    m_customer->completer()->setFilterMode(Qt::MatchContains);
    m_customer->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    m_customer->setMinimumWidth(320);

    auto* criteria = new QFormLayout;
    criteria->addRow(QStringLiteral("Cliente"), m_customer);
    criteria->addRow(QStringLiteral("Venda"), m_sale);
    criteria->addRow(QStringLiteral("Duplicata"), m_document);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_select);
    buttons->addWidget(m_settle);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(body());
    layout->addLayout(criteria);
    layout->addLayout(buttons);
    layout->addWidget(m_grid, 1);

    Dataset& instalments = m_receipts->instalments();
    m_model->setDataset(&instalments);
    m_model->setColumns({{QStringLiteral("TX_FORMA_RECEBIMENTO"), QStringLiteral("Forma de Recebimento")},
                         {QStringLiteral("DT_VENCIMENTO"), QStringLiteral("Vencimento"), DatasetTableModel::DatePicture},
                         {QStringLiteral("VL_DOCUMENTO"), QStringLiteral("Valor"), QStringLiteral("#,##0.00")},
                         {QStringLiteral("DT_RECEBIMENTO"), QStringLiteral("Recebimento"), DatasetTableModel::DatePicture},
                         {QStringLiteral("VL_JUROS"), QStringLiteral("Vlr.Juros"), QStringLiteral("#,##0.00")},
                         {QStringLiteral("VL_MULTA"), QStringLiteral("Vlr.Multa"), QStringLiteral("#,##0.00")},
                         {QStringLiteral("VL_RECEBIMENTO"), QStringLiteral("Vlr.Recebimento"), QStringLiteral("#,##0.00")}});
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setMinimumSize(640, 240);
    // Connected after setModel, which gives the grid a new selection model. Rows count from 0 and
    // records from 1, so choosing row 2 moves to record 3. The comparison with recNo() ends the
    // exchange when followDataset caused the change.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        Dataset& ds = m_receipts->instalments();
        if (current.isValid() && ds.isActive() && ds.recNo() != current.row() + 1)
            ds.moveTo(current.row() + 1);
    });
    // The handle is kept so that letInstalmentsGo can cut this connection while the window still
    // lives; Qt itself would cut it only when the window is destroyed.
    m_following = connect(&instalments, &Dataset::currentChanged, this, [this] { followDataset(); });

    connect(m_select, &QPushButton::clicked, this, [this] { Selecionar(); });
    connect(m_settle, &QPushButton::clicked, this, [this] { BaixarParcela(); });

    // Only sets the query; loadCustomers runs it when the window is first shown.
    m_customers->setSql(QStringLiteral("SELECT ID_CLIENTE, TX_NOME, ID_PLANOCONTA FROM CTR_CLIENTES "
                                       "WHERE TP_SITUACAO = 'A' ORDER BY TX_NOME"));
}

movCrediario::~movCrediario()
{
    // Covers a window destroyed without being closed. After closing() a second call does no harm:
    // the connection is cut and m_receipts already null.
    letInstalmentsGo();
}

void movCrediario::letInstalmentsGo()
{
    // The receivables dataset belongs to the finance module and outlives
    // the window: it gets its former selection back with nothing of ours
    // still listening.
    disconnect(m_following);
    // The model lets go first, since resetting m_receipts changes the rows it would otherwise
    // still be showing.
    m_model->setDataset(nullptr);
    m_receipts.reset();
}

// A window can be shown more than once; the check keeps the list from being read again, yet
// retries a reading that failed.
void movCrediario::showEvent(QShowEvent* event)
{
    mstMaster::showEvent(event);
    if (!m_customers->isActive())
        loadCustomers();
}

void movCrediario::loadCustomers()
{
    if (!m_customers->open())
        return;
    OfferRows(m_customer, *m_customers, QStringLiteral("ID_PLANOCONTA"), QStringLiteral("TX_NOME"));
    // Selecionar takes index 0 as no customer, so the window starts without one. The data behind
    // each name is the account (ID_PLANOCONTA), not ID_CLIENTE.
    m_customer->setCurrentIndex(0);
}

// Moves the grid to the dataset's current record: record 3 is row 2. A record number of 0 gives
// row -1 and leaves the grid alone.
void movCrediario::followDataset()
{
    if (!m_receipts)
        return;
    const int row = m_receipts->instalments().recNo() - 1;
    if (m_receipts && row >= 0 && m_grid->currentIndex().row() != row)
        m_grid->setCurrentIndex(m_model->index(row, 0));
}

void movCrediario::Selecionar()
{
    if (!m_receipts)
        return;
    if (!m_customers->isActive())
        loadCustomers();
    StoreCreditReceipts::Criteria criteria;
    // A name typed but not chosen from the list names no customer.
    int chosen = m_customer->currentIndex();
    // The index may still point at an earlier pick after the text was edited, so both must agree.
    // If they do, the pick stands, which keeps two customers of the same name apart; if not, the
    // whole text is looked up regardless of case.
    if (chosen <= 0 || m_customer->itemText(chosen) != m_customer->currentText())
        chosen = m_customer->findText(m_customer->currentText(), Qt::MatchFixedString);
    // An empty box leaves the customer criterion unset. A name that is not in the list sets it to
    // 0 instead, so the text is not silently treated as no criterion.
    if (!m_customer->currentText().trimmed().isEmpty()) {
        const QVariant account = chosen > 0 ? m_customer->itemData(chosen) : QVariant();
        criteria.customerAccount = account.isNull() ? 0 : account.toInt();
    }
    criteria.sale = m_sale->text();
    criteria.document = m_document->text();
    const StoreCreditReceipts::Result result = m_receipts->Select(criteria);
    if (!result.message.isEmpty())
        Dialogs::instance().message(result.message);
    followDataset();
}

// Settles the dataset's current record, which is the row highlighted in the grid because the two
// are kept together.
void movCrediario::BaixarParcela()
{
    if (!m_receipts)
        return;
    const StoreCreditReceipts::Result result = m_receipts->SettleCurrent();
    if (!result.message.isEmpty())
        Dialogs::instance().message(result.message);
    followDataset();
}

void movCrediario::closing(int result)
{
    // Comes before the base class's closing, so the finance module has its own selection back by
    // then.
    letInstalmentsGo();
    mstMaster::closing(result);
}

} // namespace pdv
