/*
 * Edits the cheque details of the current row of tblVendasRecebimentos. Showing the window puts
 * the row in edit and loads the boxes; Confirmar writes the changed boxes back and posts, while
 * leaving without a post ends in closing(), which cancels the edit. m_editing records that the
 * window holds the row in edit and ties these steps together, so it must be cleared once the row
 * is posted or cancelled.
 */
#include "frmInformacoesCheque.h"

#include "data/dtmStore.h"
#include "platform/db/Dataset.h"
#include "platform/ui/StorableTextGuard.h"
#include "platform/text/FormatFloat.h"
#include "platform/text/NumberParsing.h"
#include "platform/ui/Dialogs.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pdv {

namespace {

const QString kValue = QStringLiteral("VL_DOCUMENTO");
const QString kDueDate = QStringLiteral("DT_VENCIMENTO");

} // namespace

frmInformacoesCheque::frmInformacoesCheque(DataModules& modules, QWidget* parent)
    : mstMaster(*modules.sistema, QStringLiteral("frmInformacoesCheque"), parent)
    , m_modules(modules)
    , m_group(new QGroupBox(QStringLiteral(" Cheque "), body()))
    , m_banco(new QLineEdit(m_group))
    , m_agencia(new QLineEdit(m_group))
    , m_conta(new QLineEdit(m_group))
    , m_cheque(new QLineEdit(m_group))
    , m_valor(new QLineEdit(m_group))
    , m_emitente(new QLineEdit(m_group))
    , m_documento(new QLineEdit(m_group))
    , m_vencimento(new QDateEdit(m_group))
    , m_observacao(new QLineEdit(m_group))
    , m_confirmar(new QPushButton(QStringLiteral("&Confirmar"), body()))
    , m_cancelar(new QPushButton(QStringLiteral("C&ancelar"), body()))
{
    setWindowTitle(QStringLiteral("Informações do Cheque"));
    m_group->setObjectName(QStringLiteral("grpCheque"));
    m_valor->setObjectName(QStringLiteral("edtValor"));
    m_valor->setAlignment(Qt::AlignRight);
    m_vencimento->setObjectName(QStringLiteral("edtVencimento"));
    m_vencimento->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_vencimento->setCalendarPopup(true);
    m_confirmar->setObjectName(QStringLiteral("btnConfirmar"));
    m_cancelar->setObjectName(QStringLiteral("btnCancelar"));

    auto* fields = new QFormLayout(m_group);
    for (const TextField& box : textBoxes()) {
        QLineEdit* edit = this->*box.member;
        edit->setObjectName(QLatin1String(box.objectName));
        StorableTextGuard::install(edit);
        fields->addRow(QString::fromUtf8(box.caption), edit);
        // The value and the due date are not plain text columns, so they are missing from
        // textBoxes() and take their places in the form here.
        if (edit == m_cheque) {
            fields->addRow(QStringLiteral("Valor"), m_valor);
        } else if (edit == m_documento) {
            fields->addRow(QStringLiteral("Data Vencimento"), m_vencimento);
        }
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_confirmar);
    buttons->addWidget(m_cancelar);
    auto* layout = new QVBoxLayout(body());
    layout->addWidget(m_group);
    layout->addLayout(buttons);

    const QList<QWidget*> order = {m_banco, m_agencia, m_conta, m_cheque, m_valor, m_emitente,
                                   m_documento, m_vencimento, m_observacao, m_confirmar, m_cancelar};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(m_confirmar, &QPushButton::clicked, this, [this] { Confirmar(); });
    connect(m_cancelar, &QPushButton::clicked, this, [this] { Cancelar(); });
}

frmInformacoesCheque::~frmInformacoesCheque() = default;

// One entry per plain text box, walked when the form is built, loaded and written, so a new entry
// serves all three. The member pointers let one static table work for every window. The tab order
// is a separate list in the constructor.
const std::vector<frmInformacoesCheque::TextField>& frmInformacoesCheque::textBoxes()
{
    static const std::vector<TextField> boxes = {
        {&frmInformacoesCheque::m_banco, "edtBanco", "Banco", "TX_BANCO"},
        {&frmInformacoesCheque::m_agencia, "edtAgencia", "Ag", "TX_AGENCIA"},
        {&frmInformacoesCheque::m_conta, "edtConta", "Conta", "TX_CONTA"},
        {&frmInformacoesCheque::m_cheque, "edtCheque", "Cheque", "TX_CHEQUE"},
        {&frmInformacoesCheque::m_emitente, "edtEmitente", "Emitente", "TX_EMITENTE"},
        {&frmInformacoesCheque::m_documento, "edtDocumento", "Documento Emitente", "TX_DOCUMENTO"},
        {&frmInformacoesCheque::m_observacao, "edtObservacao", "Observação", "TX_CHEQUE_OBSERVACAO"},
    };
    return boxes;
}

Dataset& frmInformacoesCheque::receivable() const
{
    return m_modules.store->tblVendasRecebimentos;
}

void frmInformacoesCheque::showEvent(QShowEvent* event)
{
    mstMaster::showEvent(event);
    // A later show, such as after the window was hidden, must not reload the boxes over what the
    // user typed while the edit is open.
    if (!m_editing) {
        Dataset& r = receivable();
        // A row already in edit or insert is taken as it is; only one in browse needs edit(). When
        // no row can be edited the boxes stay blank and disabled, and Cancelar is the button left.
        m_editing = r.isActive() && !r.isEmpty() && (r.state() != Dataset::State::Browse || r.edit());
        loadBoxes();
        m_group->setEnabled(m_editing);
        m_confirmar->setEnabled(m_editing);
    }
    m_banco->setFocus();
}

void frmInformacoesCheque::loadBoxes()
{
    const Dataset& r = receivable();
    for (const TextField& box : textBoxes()) {
        QLineEdit* edit = this->*box.member;
        const Field& field = r.field(QLatin1String(box.field));
        // A column that reports no size gets 32767, the default limit of a QLineEdit; a size of 20
        // stops typing at 20 characters.
        edit->setMaxLength(field.size() > 0 ? field.size() : 32767);
        edit->setText(m_editing ? field.asString() : QString());
    }
    m_valor->setText(m_editing ? FormatFloat(QStringLiteral("0.00"), r.field(kValue).asCurrency()) : QString());
    // Kept so that writeBoxes can leave an untouched value alone instead of writing back the text
    // rounded to two decimals.
    m_loadedValue = m_valor->text();
    const QDate due = m_editing ? r.field(kDueDate).asDate() : QDate();
    // A missing due date shows today, but m_shownDate remembers what was shown, so the column is
    // left alone unless the user picks another day.
    m_vencimento->setDate(due.isValid() ? due : QDate::currentDate());
    m_shownDate = m_vencimento->date();
}

bool frmInformacoesCheque::writeBoxes()
{
    Dataset& r = receivable();
    // The value is parsed before any field is set, so a bad one sends the user back with the row's
    // fields still unchanged.
    if (m_valor->text() != m_loadedValue) {
        const std::optional<Currency> value = ParseCurrency(m_valor->text());
        if (!value) {
            Dialogs::instance().message(QStringLiteral("Informe um valor válido para o cheque."));
            m_valor->setFocus();
            m_valor->selectAll();
            return false;
        }
        r.field(kValue).setCurrency(*value);
    }
    // Untouched boxes are not written, so an empty column stays null.
    for (const TextField& box : textBoxes()) {
        const QString text = (this->*box.member)->text();
        Field& field = r.field(QLatin1String(box.field));
        if (text != field.asString())
            field.setString(text);
    }
    if (m_vencimento->date() != m_shownDate)
        r.field(kDueDate).setDateTime(m_vencimento->date().startOfDay());
    return true;
}

bool frmInformacoesCheque::Confirmar()
{
    if (!m_editing) {
        reject();
        return false;
    }
    if (!writeBoxes())
        return false;
    // A failed post (already shown) keeps the window open to correct or
    // cancel.
    if (!receivable().post())
        return false;
    // Cleared before accept(), otherwise closing() would go on to cancel a row that has just been
    // posted.
    m_editing = false;
    accept();
    return true;
}

void frmInformacoesCheque::Cancelar()
{
    reject();
}

// Undoes the edit unless Confirmar has posted it; Cancelar relies on this and only rejects.
// Clearing the flag lets the next show load the row afresh.
void frmInformacoesCheque::closing(int result)
{
    if (m_editing) {
        receivable().cancel();
        m_editing = false;
    }
    mstMaster::closing(result);
}

} // namespace pdv
