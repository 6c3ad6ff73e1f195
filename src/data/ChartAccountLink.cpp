#include "ChartAccountLink.h"

#include "dtmController.h"

namespace pdv {

namespace {

const QString kAccountKey = QStringLiteral("ID_PLANOCONTA");

} // namespace

ChartAccountLink::ChartAccountLink(dtmController& finance, Entity entity)
    : m_finance(finance), m_entity(std::move(entity))
{
}

bool ChartAccountLink::linked() const
{
    return m_finance.ChartLinkMode == QLatin1String("C");
}

void ChartAccountLink::install(Dataset& entity)
{
    entity.beforeDelete = [this](Dataset& ds) {
        m_deletedAccount = linked() ? ds.field(kAccountKey).asInteger() : 0;
        return true;
    };
    entity.afterDelete = [this](Dataset&) {
        const int id = m_deletedAccount;
        m_deletedAccount = 0;
        if (id != 0)
            deleteAccount(id);
    };
    entity.afterPost = [this](Dataset&) { m_pendingAccount = 0; };
    entity.afterCancel = [this](Dataset&) {
        const int id = m_pendingAccount;
        m_pendingAccount = 0;
        if (id != 0)
            deleteAccount(id);
    };
}

bool ChartAccountLink::beforePost(Dataset& entity)
{
    if (!linked())
        return true;
    const int account = entity.field(kAccountKey).asInteger();
    const bool retry = account != 0 && account == m_pendingAccount;
    const bool create = entity.state() == Dataset::State::Insert || (m_entity.linkWhenZero && account == 0);
    if (create && !retry && !createAccount(entity))
        return false;
    return updateAccount(entity);
}

bool ChartAccountLink::createAccount(Dataset& entity)
{
    Dataset& chart = m_finance.tblPlanoContas;
    if (!chart.isActive() && !chart.open())
        return false;
    const QString parent = m_finance.configurationValue(m_entity.parentClassification).toString();
    if (!chart.append())
        return false;
    const int id = chart.field(kAccountKey).asInteger();
    chart.field(QStringLiteral("CD_CLASSIFICACAO")).setString(parent);
    chart.field(QStringLiteral("TP_CONTA")).setString(QStringLiteral("A"));
    chart.field(QStringLiteral("TP_ORIGEM")).setString(QStringLiteral("D"));
    chart.field(QStringLiteral("TP_ACESSO")).setString(QStringLiteral("S"));
    chart.field(QStringLiteral("TP_CONTACORRENTE")).setString(m_entity.currentAccount);
    if (!chart.post()) {
        chart.cancel();
        return false;
    }
    entity.field(kAccountKey).setInteger(id);
    m_pendingAccount = id;
    return true;
}

bool ChartAccountLink::updateAccount(const Dataset& entity)
{
    Dataset& chart = m_finance.tblPlanoContas;
    if (!chart.isActive() && !chart.open())
        return false;
    // An entity whose account is not in the chart (a row received without
    // it) has nothing to keep up to date.
    if (!chart.locate(kAccountKey, entity.field(kAccountKey).asInteger()))
        return true;
    if (!chart.edit())
        return false;
    chart.field(QStringLiteral("TX_TITULO")).setString(entity.field(m_entity.titleField).asString());
    chart.field(QStringLiteral("TP_SITUACAO")).setString(m_entity.accountSituation(entity));
    if (!chart.post()) {
        chart.cancel();
        return false;
    }
    return true;
}

void ChartAccountLink::deleteAccount(int id)
{
    Dataset& chart = m_finance.tblPlanoContas;
    if (!chart.isActive() && !chart.open())
        return;
    if (chart.locate(kAccountKey, id))
        chart.deleteRecord();
}

} // namespace pdv
