#include "DatasetNavigator.h"

#include "platform/db/Dataset.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace pdv {

namespace {

// In button order; plain letters, for code and tests that look buttons up.
const char* const kObjectNames[DatasetNavigator::ButtonCount] = {
    "btnPrimeiro", "btnAnterior", "btnProximo", "btnUltimo", "btnAdicionar",
    "btnModificar", "btnConfirmar", "btnCancelar", "btnApagar", "btnAtualizar",
};

} // namespace

QString DatasetNavigator::Caption(Button which)
{
    switch (which) {
    case Button::First:
        return QStringLiteral("Primeiro");
    case Button::Prior:
        return QStringLiteral("Anterior");
    case Button::Next:
        return QStringLiteral("Próximo");
    case Button::Last:
        return QStringLiteral("Último");
    case Button::Insert:
        return QStringLiteral("Adicionar");
    case Button::Edit:
        return QStringLiteral("Modificar");
    case Button::Post:
        return QStringLiteral("Confirmar");
    case Button::Cancel:
        return QStringLiteral("Cancelar");
    case Button::Delete:
        return QStringLiteral("Apagar");
    case Button::Refresh:
        return QStringLiteral("Atualizar");
    }
    return QString();
}

DatasetNavigator::DatasetNavigator(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (int i = 0; i < ButtonCount; ++i) {
        const auto which = static_cast<Button>(i);
        auto* b = new QPushButton(Caption(which), this);
        b->setObjectName(QLatin1String(kObjectNames[i]));
        b->setToolTip(Caption(which));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, which] { run(which); });
        layout->addWidget(b);
        m_buttons[static_cast<size_t>(i)] = b;
    }
    updateButtons();
}

void DatasetNavigator::setDataset(Dataset* dataset)
{
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    if (m_dataset) {
        connect(m_dataset, &Dataset::stateChanged, this, &DatasetNavigator::updateButtons);
        connect(m_dataset, &Dataset::rowsReset, this, &DatasetNavigator::updateButtons);
        connect(m_dataset, &Dataset::currentChanged, this, &DatasetNavigator::updateButtons);
        connect(m_dataset, &QObject::destroyed, this, &DatasetNavigator::updateButtons);
    }
    updateButtons();
}

bool DatasetNavigator::run(Button which)
{
    if (!m_dataset || !m_dataset->isActive())
        return false;
    if (beforeAction && !beforeAction(which))
        return false;
    Dataset& ds = *m_dataset;
    switch (which) {
    case Button::First:
        return ds.first();
    case Button::Prior:
        return ds.prior();
    case Button::Next:
        return ds.next();
    case Button::Last:
        return ds.last();
    case Button::Insert:
        return ds.insert();
    case Button::Edit:
        return ds.edit();
    case Button::Post:
        return ds.post();
    case Button::Cancel:
        ds.cancel();
        return true;
    case Button::Delete:
        return ds.deleteRecord();
    case Button::Refresh:
        return ds.refresh();
    }
    return false;
}

void DatasetNavigator::updateButtons()
{
    const bool active = m_dataset && m_dataset->isActive();
    const bool editing = active
        && (m_dataset->state() == Dataset::State::Edit || m_dataset->state() == Dataset::State::Insert);
    const bool hasRow = active && !m_dataset->isEmpty();
    const bool notFirst = hasRow && m_dataset->recNo() > 1;
    const bool notLast = hasRow && m_dataset->recNo() < m_dataset->recordCount();
    auto set = [this](Button which, bool on) { button(which)->setEnabled(on); };
    set(Button::First, notFirst);
    set(Button::Prior, notFirst);
    set(Button::Next, notLast);
    set(Button::Last, notLast);
    set(Button::Insert, active);
    set(Button::Edit, hasRow && !editing);
    set(Button::Post, editing);
    set(Button::Cancel, editing);
    set(Button::Delete, hasRow);
    set(Button::Refresh, active);
}

} // namespace pdv
