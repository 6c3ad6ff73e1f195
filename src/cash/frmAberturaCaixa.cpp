/*
 * Modal window that takes a cash date and an amount and opens the cash day through CashOpening.
 * The constructor reads the current row and sets the picker's range. The button then runs the
 * checks in order: date too old, administrator's authorisation, confirmation, write. The first one
 * that fails leaves the window open, and only a successful post accepts it. The row belongs to the
 * store module's shared dataset, so it must stay current while the window is open.
 */
#include "frmAberturaCaixa.h"

#include "cash/CashOpening.h"
#include "widgets/CurrencyEdit.h"
#include "widgets/frmAutorizacao.h"
#include "data/DataModules.h"
#include "data/dtmStore.h"

#include "platform/text/Clock.h"
#include "platform/ui/Dialogs.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace pdv {

frmAberturaCaixa::frmAberturaCaixa(DataModules& modules, QWidget* parent)
    : mstMaster(*modules.sistema, QStringLiteral("frmAberturaCaixa"), parent)
    , m_modules(modules)
    , m_date(new QDateEdit(body()))
    , m_value(new CurrencyEdit(body()))
    , m_open(new QPushButton(QStringLiteral("Abrir Caixa"), body()))
    , m_cancel(new QPushButton(QStringLiteral("Cancelar Abertura"), body()))
{
    setWindowTitle(QStringLiteral("Abertura de Caixa"));
    m_date->setObjectName(QStringLiteral("dteData"));
    m_value->setObjectName(QStringLiteral("edtValor"));
    m_open->setObjectName(QStringLiteral("btnAbrirCaixa"));
    m_cancel->setObjectName(QStringLiteral("btnCancelarAbertura"));
    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_date->setCalendarPopup(true);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Data"), m_date);
    fields->addRow(QStringLiteral("Valor"), m_value);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_open);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(body());
    layout->addLayout(fields);
    layout->addLayout(buttons);
    setTabOrder(m_date, m_value);
    setTabOrder(m_value, m_open);
    setTabOrder(m_open, m_cancel);

    connect(m_open, &QPushButton::clicked, this, [this] { AbrirCaixa(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The list has to be open before DT_CAIXA and VL_SALDO_FINAL are read below.
    Dataset& pdv = pointOfSale();
    if (!pdv.isActive())
        pdv.open();
    const QDate today = Clock::instance().today();
    const CashOpening::DateLimits limits = CashOpening::PickerLimits(
        m_modules.store->PointOfSaleMode, pdv.field(QStringLiteral("DT_CAIXA")).asDateTime(), today);
    if (CashOpening::TodayBeyondLimits(limits, today)) {
        // Keeps the narrow window, not the wider range offered to the picker, because
        // authorisedBeyondWindow compares the chosen date with its last day. It stays unset when
        // today is within the limits or the picker is free.
        m_window = limits;
        const CashOpening::DateLimits offered = CashOpening::LimitsBeyondWindow(limits, today);
        applyLimits(offered.limited, offered.minimum, offered.maximum);
    } else {
        applyLimits(limits.limited, limits.minimum, limits.maximum);
    }
    // Outside the limits (a cash date after today) the picker holds the
    // nearest allowed day, and that is what an opening stores.
    m_date->setDate(today);
    // Open stores the accepted amount as both opening and final balance, so an opening left
    // unchanged carries the previous balance forward.
    m_value->setValue(pdv.field(QStringLiteral("VL_SALDO_FINAL")).asCurrency());
    m_date->setFocus();
}

frmAberturaCaixa::~frmAberturaCaixa() = default;

Dataset& frmAberturaCaixa::pointOfSale() const
{
    return m_modules.store->tblPontosVenda;
}

void frmAberturaCaixa::applyLimits(bool limited, const QDate& minimum, const QDate& maximum)
{
    // The range goes in before the caller sets the date, since QDateEdit holds a date within the
    // limits in force at that moment.
    if (limited) {
        m_date->setDateRange(minimum, maximum);
    } else {
        // Clearing both ends brings back QDateEdit's own default range.
        m_date->clearMinimumDate();
        m_date->clearMaximumDate();
    }
}

bool frmAberturaCaixa::AbrirCaixa()
{
    const QDate chosen = m_date->date();
    // Read again rather than kept from the constructor, so a window left open past midnight
    // confirms with the new day.
    const QDate today = Clock::instance().today();
    if (CashOpening::IsInconsistent(chosen)) {
        Dialogs::instance().message(CashOpening::InconsistentDateMessage(chosen), Dialogs::Kind::Error);
        // From here on the picker is limited even in a mode that left it free, so the refused date
        // cannot be picked again.
        const CashOpening::DateLimits limits = CashOpening::LimitsAfterRefusal(today);
        applyLimits(limits.limited, limits.minimum, limits.maximum);
        m_date->setDate(today);
        return false;
    }
    // Authorisation comes before the confirmation and the write, so a refusal leaves the row
    // untouched.
    if (!authorisedBeyondWindow(chosen))
        return false;
    if (!Dialogs::instance().confirm(CashOpening::ConfirmationQuestion(today, chosen)))
        return false;
    // After a failed post the button can be pressed again: Open finds the row in edit and rewrites
    // it.
    if (!CashOpening::Open(pointOfSale(), chosen, m_value->value()))
        return false;
    accept();
    return true;
}

bool frmAberturaCaixa::authorisedBeyondWindow(const QDate& chosen)
{
    // The window's last day needs no authorisation: with a window ending on 11 March, the 11th
    // passes and the 12th asks for the password.
    if (!m_window || chosen <= m_window->maximum)
        return true;
    Dialogs::instance().message(CashOpening::BeyondWindowMessage(*m_window), Dialogs::Kind::Warning);
    Dataset& administrators = m_modules.store->tblVendedores;
    // The authorisation window works on this list, so failing to open it counts as a refusal.
    if (!administrators.isActive() && !administrators.open())
        return false;
    frmAutorizacao window(*m_modules.sistema, administrators, this);
    // An empty runModal falls back to the dialog's own exec(). Any result other than Accepted,
    // closing the window included, is a refusal.
    return (runModal ? runModal(window) : window.exec()) == QDialog::Accepted;
}

void frmAberturaCaixa::closing(int result)
{
    // Closing without opening leaves the point of sale as it was, even
    // after a post that failed.
    if (result != QDialog::Accepted && pointOfSale().state() != Dataset::State::Browse)
        pointOfSale().cancel();
    // The base class gets the result last, once any pending edit has been dropped.
    mstMaster::closing(result);
}

} // namespace pdv
