/*
 * Decides whether the sale's customer has orders or service orders still to invoice, before a
 * window for them is opened. Both checks run the same way: the customer is read from the current
 * sale, a missing one refuses and asks for the focus, and then the matching list is filtered
 * briefly by a predicate on customer and situation. Success hands the customer back with the
 * result.
 */
#include "SaleOrderInvoicing.h"

#include "data/DatasetFields.h"
#include "data/dtmService.h"
#include "data/dtmStore.h"

#include "platform/db/Dataset.h"

namespace pdv {

namespace {

// Whether any row of `list` passes `pending`; the list is left unfiltered.
bool anyPending(Dataset& list, const Dataset::Predicate& pending)
{
    // The answer has to be taken while the filter is on. Clearing the predicate afterwards also
    // drops one the list had before the call.
    list.setFilter(pending);
    list.setFiltered(true);
    const bool any = !list.isEmpty();
    list.setFiltered(false);
    list.setFilter(nullptr);
    return any;
}

} // namespace

SaleOrderInvoicing::SaleOrderInvoicing(DataModules& modules) : m_modules(modules) {}

int SaleOrderInvoicing::saleCustomer() const
{
    const QVariant customer = m_modules.store->tblVendas.value(S("ID_CLIENTE"));
    // Zero stands for "no customer", which both callers test before they look at a list.
    return hasKey(customer) ? customer.toInt() : 0;
}

bool SaleOrderInvoicing::PendingOrder(const Dataset& order, int customer)
{
    const QString state = order.field(S("TP_SITUACAO")).asString();
    return (state == QLatin1String("A") || state == QLatin1String("P")) && order.field(S("ID_CLIENTE")).asInteger() == customer;
}

bool SaleOrderInvoicing::PendingServiceOrder(const Dataset& serviceOrder, int customer)
{
    const QString products = serviceOrder.field(S("TP_SITUACAO_PRODUTOS")).asString();
    return serviceOrder.field(S("ID_CLIENTE")).asInteger() == customer
           && serviceOrder.field(S("TP_SITUACAO")).asString() == QLatin1String("E")
           && (products == QLatin1String("A") || products == QLatin1String("P"));
}

SaleOrderInvoicing::Result SaleOrderInvoicing::Orders()
{
    const int customer = saleCustomer();
    if (customer == 0)
        return {SaleRuleResult::refused(S("Antes de FATURAR OS PEDIDOS você deve SELECIONAR UM CLIENTE")), true};
    if (!anyPending(m_modules.store->tblPedidos, [customer](const Dataset& ds) { return PendingOrder(ds, customer); }))
        return {SaleRuleResult::refused(S("Não existem PEDIDOS PENDENTES para esse cliente")), false};
    return {{}, false, customer};
}

SaleOrderInvoicing::Result SaleOrderInvoicing::ServiceOrders()
{
    const int customer = saleCustomer();
    if (customer == 0)
        return {SaleRuleResult::refused(S("Antes de FATURAR AS ORDENS DE SERVIÇO você deve SELECIONAR UM CLIENTE")), true};
    bool any = false;
    // Without a service module there is nothing to search, so the answer is the same as for a
    // customer with nothing pending.
    if (m_modules.service) {
        Dataset& orders = m_modules.service->tblOrdens;
        if (!orders.isActive())
            orders.open();
        any = anyPending(orders, [customer](const Dataset& ds) { return PendingServiceOrder(ds, customer); });
    }
    if (!any)
        return {SaleRuleResult::refused(S("Não existem ORDENS DE SERVIÇO PENDENTES para esse cliente")), false};
    return {{}, false, customer};
}

} // namespace pdv
