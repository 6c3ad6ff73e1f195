/*
 * Lets the user pick a period, a referral partner and one or all points of sale, then shows the
 * commissions for them. The constructor fills both lists from the store module's tables, opening
 * those still closed, and starts with today's dates and all points of sale. Visualizar insists on
 * a partner, has the rows read with what filter() gathers from the controls, and hands layout and
 * rows to showReport. The checkbox and the point-of-sale list work against each other, and
 * filter() lets the checkbox decide.
 */
#include "relComissoesIndicacao.h"

#include "reports/CompanyName.h"
#include "reports/ShowReport.h"
#include "widgets/DatasetChoice.h"

#include "data/DataModules.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"

#include "platform/text/Clock.h"
#include "platform/text/DateText.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pdv {

// The controls are created without a parent; they get one, and with it an owner, when the layouts
// holding them are installed on body() at the end.
relComissoesIndicacao::relComissoesIndicacao(DataModules& modules, QWidget* parent)
    : mstMaster(*modules.sistema, QStringLiteral("relComissoesIndicacao"), parent)
    , m_modules(modules)
    , m_start(new QLineEdit)
    , m_end(new QLineEdit)
    , m_partner(new QComboBox)
    , m_allPoints(new QCheckBox(QStringLiteral("Todos")))
    , m_pointOfSale(new QComboBox)
    , m_print40(new QPushButton(QStringLiteral("Imprimir 40 colunas")))
{
    setWindowTitle(QStringLiteral("Relatório de Comissões por Indicação"));
    // A public function object, so a caller can put another viewer in place of ShowReport before
    // Visualizar runs.
    showReport = [this](const ReportLayout& layout, const ReportDataSource* source) {
        ShowReport(sistema(), layout, source);
    };
    m_start->setObjectName(QStringLiteral("edtDataInicial"));
    m_end->setObjectName(QStringLiteral("edtDataFinal"));
    m_partner->setObjectName(QStringLiteral("cbxIndicacao"));
    m_allPoints->setObjectName(QStringLiteral("chkTodos"));
    m_pointOfSale->setObjectName(QStringLiteral("cbxPontoVenda"));
    m_print40->setObjectName(QStringLiteral("btnImprimir40"));
    // The 40-column print of this report was never made: the button is
    // there, as the users know it, and does nothing.
    m_print40->setEnabled(false);
    const QString today = FormatDate(Clock::instance().today());
    m_start->setText(today);
    m_end->setText(today);

    dtmStore& store = *m_modules.store;
    for (Dataset* list : {&store.tblIndicacoes, &store.tblPontosVenda})
        if (!list->isActive())
            list->open();
    OfferRows(m_partner, store.tblIndicacoes, QStringLiteral("ID_INDICACAO"), QStringLiteral("TX_NOME"));
    OfferRows(m_pointOfSale, store.tblPontosVenda, QStringLiteral("ID_PONTOVENDA"), QStringLiteral("TX_NOME"));
    m_allPoints->setChecked(true);
    m_pointOfSale->installEventFilter(this);
    // clicked, unlike toggled, is not emitted by setChecked, so the unticking done in code
    // elsewhere does not come back here. Only a user's tick resets the list to its first entry.
    connect(m_allPoints, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked)
            m_pointOfSale->setCurrentIndex(0);
    });
    // activated fires for the user's choices only; the setCurrentIndex(0) above therefore does not
    // untick the box again.
    connect(m_pointOfSale, &QComboBox::activated, this, [this] { m_allPoints->setChecked(false); });

    auto* dates = new QHBoxLayout;
    dates->addWidget(m_start);
    dates->addWidget(m_end);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Período"), dates);
    form->addRow(QStringLiteral(" Indicação "), m_partner);
    auto* points = new QHBoxLayout;
    points->addWidget(m_allPoints);
    points->addWidget(m_pointOfSale, 1);
    form->addRow(QStringLiteral(" Ponto de Venda "), points);
    auto* preview = new QPushButton(QStringLiteral("Visualizar"));
    preview->setObjectName(QStringLiteral("btnVisualizar"));
    preview->setAutoDefault(false);
    connect(preview, &QPushButton::clicked, this, [this] { Visualizar(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(preview);
    buttons->addWidget(m_print40);
    auto* layout = new QVBoxLayout(body());
    layout->addLayout(form);
    layout->addLayout(buttons);
}

bool relComissoesIndicacao::eventFilter(QObject* watched, QEvent* event)
{
    // Entering the point-of-sale list means one point of sale.
    if (watched == m_pointOfSale && event->type() == QEvent::FocusIn)
        m_allPoints->setChecked(false);
    // The focus event is only observed: it goes on to the base class, so the list still receives
    // the focus as usual.
    return mstMaster::eventFilter(watched, event);
}

ReferralCommissionReport::Filter relComissoesIndicacao::filter() const
{
    ReferralCommissionReport::Filter filter;
    filter.partner = m_partner->currentData();
    // Text that is no date gives a null QDate here, and Visualizar does not stop for it.
    filter.start = ParseDate(m_start->text()).value_or(QDate());
    filter.end = ParseDate(m_end->text()).value_or(QDate());
    const QVariant point = m_pointOfSale->currentData();
    // With the box ticked, or an entry without a key, the cost centre and name keep their
    // defaults. Otherwise the chosen point's key is translated to its cost centre, which is what
    // the filter carries.
    if (!m_allPoints->isChecked() && !point.isNull()) {
        const Dataset& points = m_modules.store->tblPontosVenda;
        filter.costCentre = points.lookup(QStringLiteral("ID_PONTOVENDA"), {point}, QStringLiteral("ID_CENTROCUSTO"));
        filter.pointOfSaleName = m_pointOfSale->currentText();
    }
    return filter;
}

void relComissoesIndicacao::Visualizar()
{
    if (m_partner->currentData().isNull()) {
        Dialogs::instance().message(QStringLiteral("Selecione a Indicação"));
        return;
    }
    const auto rows = ReferralCommissionReport::Rows(sistema().connection(), filter(), CompanyName(sistema()));
    // The source is a pointer into this local result, so it is valid only until showReport
    // returns; a replacement must not keep it.
    if (rows)
        showReport(ReferralCommissionReport::Layout(), &*rows);
}

} // namespace pdv
