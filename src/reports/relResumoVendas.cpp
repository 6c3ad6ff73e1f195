#include "relResumoVendas.h"

#include "reports/CompanyName.h"
#include "reports/ShowReport.h"
#include "widgets/DatasetChoice.h"

#include "data/DataModules.h"
#include "data/dtmController.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"

#include "platform/text/Clock.h"
#include "platform/text/DateText.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pdv {

namespace {

// "Todos" checked: the list is disabled and empty; unchecked: it shows its
// current entry, the first one when none was chosen.
void followAll(QCheckBox* all, QComboBox* list)
{
    // toggled also fires when code changes the box, so setChecked keeps the list in step just as a
    // click does. The list is the context object, so the connection ends with it.
    QObject::connect(all, &QCheckBox::toggled, list, [list](bool checked) {
        list->setEnabled(!checked);
        // Ticking drops the earlier choice, so unticking starts over: with three entries it
        // selects index 1, with a single one index 0.
        list->setCurrentIndex(checked ? -1 : (list->count() > 1 ? 1 : 0));
    });
    // The box is still unticked and has emitted nothing yet, so the starting state is set by hand.
    list->setEnabled(false);
    list->setCurrentIndex(-1);
}

} // namespace

relResumoVendas::relResumoVendas(DataModules& modules, QWidget* parent)
    : mstMaster(*modules.sistema, QStringLiteral("relResumoVendas"), parent)
    , m_modules(modules)
    , m_start(new QLineEdit)
    , m_end(new QLineEdit)
    , m_allForms(new QCheckBox(QStringLiteral("Todos")))
    , m_form(new QComboBox)
    , m_allSalespeople(new QCheckBox(QStringLiteral("Todos")))
    , m_salesperson(new QComboBox)
    , m_kind(new QComboBox)
    , m_situation(new QComboBox)
    , m_byCode(new QRadioButton(QStringLiteral("Código")))
    , m_byValue(new QRadioButton(QStringLiteral("Valor")))
{
    setWindowTitle(QStringLiteral("Resumo de Vendas"));
    showReport = [this](const ReportLayout& layout, const ReportDataSource* source) {
        ShowReport(sistema(), layout, source);
    };
    m_start->setObjectName(QStringLiteral("edtDataInicial"));
    m_end->setObjectName(QStringLiteral("edtDataFinal"));
    m_form->setObjectName(QStringLiteral("cbxForma"));
    m_salesperson->setObjectName(QStringLiteral("cbxVendedor"));
    m_kind->setObjectName(QStringLiteral("cbxTipoVenda"));
    m_situation->setObjectName(QStringLiteral("cbxSituacao"));
    const QString today = FormatDate(Clock::instance().today());
    m_start->setText(today);
    m_end->setText(today);

    Dataset& forms = m_modules.controller->tblFormasRecebimento;
    Dataset& salespeople = m_modules.store->tblVendedores;
    for (Dataset* list : {&forms, &salespeople})
        if (!list->isActive())
            list->open();
    // The lists are filled before followAll, because a combo box makes its first entry current
    // when rows are added to an empty one; followAll then clears that selection.
    OfferRows(m_form, forms, QStringLiteral("ID_FORMARECEBIMENTO"), QStringLiteral("TX_DESCRICAO"));
    OfferRows(m_salesperson, salespeople, QStringLiteral("ID_VENDEDOR"), QStringLiteral("TX_NOME"));
    followAll(m_allForms, m_form);
    followAll(m_allSalespeople, m_salesperson);
    m_allForms->setChecked(true);
    m_allSalespeople->setChecked(true);
    // filter() casts the index of these entries and of the situations below straight to the
    // report's enums, so their order must match the enumerators; a new entry needs its enumerator
    // at the same position.
    m_kind->addItems({QStringLiteral("Todos"), QStringLiteral("Balcão"), QStringLiteral("Cupom")});
    m_situation->addItems(
        {QStringLiteral("Todos"), QStringLiteral("Aguardando"), QStringLiteral("Cancelada"), QStringLiteral("Emitida")});
    m_situation->setCurrentIndex(3);
    m_byCode->setChecked(true);

    auto* dates = new QHBoxLayout;
    dates->addWidget(m_start);
    dates->addWidget(m_end);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Data Inicial / Data Final"), dates);
    auto* formRow = new QHBoxLayout;
    formRow->addWidget(m_allForms);
    formRow->addWidget(m_form, 1);
    form->addRow(QStringLiteral("Descrição"), formRow);
    auto* salespersonRow = new QHBoxLayout;
    salespersonRow->addWidget(m_allSalespeople);
    salespersonRow->addWidget(m_salesperson, 1);
    form->addRow(QStringLiteral("Nome"), salespersonRow);
    form->addRow(QStringLiteral("Tipo de Venda"), m_kind);
    form->addRow(QStringLiteral(" Situação "), m_situation);
    // Radio buttons exclude each other among siblings; sharing this group box as parent makes the
    // two orders one choice.
    auto* order = new QGroupBox(QStringLiteral(" Ordem "));
    auto* orderLayout = new QHBoxLayout(order);
    orderLayout->addWidget(m_byCode);
    orderLayout->addWidget(m_byValue);
    auto* preview = new QPushButton(QStringLiteral("Visualizar"));
    preview->setObjectName(QStringLiteral("btnVisualizar"));
    preview->setAutoDefault(false);
    connect(preview, &QPushButton::clicked, this, [this] { Visualizar(); });
    auto* layout = new QVBoxLayout(body());
    layout->addLayout(form);
    layout->addWidget(order);
    layout->addWidget(preview);
}

SalesSummaryReport::Filter relResumoVendas::filter() const
{
    SalesSummaryReport::Filter filter;
    // Taken from the row the table stands on at this moment, so moving that cursor changes which
    // sales are reported.
    filter.costCentre = m_modules.store->tblPontosVenda.field(QStringLiteral("ID_CENTROCUSTO")).value();
    filter.start = ParseDate(m_start->text()).value_or(QDate());
    filter.end = ParseDate(m_end->text()).value_or(QDate());
    // A ticked box leaves the field at its default; the list's data is read only when the box is
    // unticked.
    if (!m_allForms->isChecked())
        filter.paymentForm = m_form->currentData();
    if (!m_allSalespeople->isChecked())
        filter.salesperson = m_salesperson->currentData();
    filter.kind = static_cast<SalesSummaryReport::Kind>(m_kind->currentIndex());
    filter.situation = static_cast<SalesSummaryReport::Situation>(m_situation->currentIndex());
    // Code order is the fallback whenever "Valor" is not selected.
    filter.order = m_byValue->isChecked() ? SalesSummaryReport::Order::Value : SalesSummaryReport::Order::Code;
    return filter;
}

void relResumoVendas::Visualizar()
{
    // An empty edit and unreadable text are refused alike, with the focus put on the edit to
    // correct. Past both checks, the null-date fallbacks in filter() are not reached from here.
    if (!ParseDate(m_start->text())) {
        Dialogs::instance().message(QStringLiteral("Preencha a data inicial"));
        m_start->setFocus();
        return;
    }
    if (!ParseDate(m_end->text())) {
        Dialogs::instance().message(QStringLiteral("Preencha a data final"));
        m_end->setFocus();
        return;
    }
    const auto rows = SalesSummaryReport::Rows(sistema().connection(), filter(), CompanyName(sistema()));
    // No report opens when the read yields no result. The rows live in this function, so
    // showReport must be done with the pointer when it returns.
    if (rows)
        showReport(SalesSummaryReport::Layout(), &*rows);
}

} // namespace pdv
