/*
 * Copies the open products of the current service order into the current sale as items, and takes
 * them out again. The link is kept on both sides: the item holds ID_ORDEMSERVICO and the order's
 * product holds ID_VENDA, so the two must be written and undone together. BillCode only positions
 * tblOrdens and then hands over to Bill, which checks the open products before it bills the first
 * one through billProduct. Remove goes through the sale's items with freeOrderProduct as the step
 * that reopens a product. The methods work on the current rows, so moving a dataset beforehand
 * changes what they act on.
 */
#include "ServiceOrderBilling.h"

#include "SaleBillingSteps.h"
#include "SaleOrderBilling.h"

#include "data/DatasetFields.h"
#include "data/dtmService.h"
#include "data/dtmStore.h"

#include "platform/text/Currency.h"

namespace pdv {

namespace {

// The sale's fields the service order's fields fill when it is billed.
const std::pair<const char*, const char*> kHeaderFields[] = {
    {"VL_SUBTOTAL", "VL_PRODUTOS"},         {"PR_DESCONTO", "PR_PRODUTOS_DESCONTO"},
    {"VL_DESCONTO", "VL_PRODUTOS_DESCONTO"}, {"VL_TOTAL", "VL_PRODUTOS_TOTAL"},
    {"ID_VENDEDOR", "ID_VENDEDOR"},         {"ID_FORMARECEBIMENTO", "ID_FORMARECEBIMENTO"},
    {"ID_PRAZORECEBIMENTO", "ID_PRAZORECEBIMENTO"},
};

// Taken from the table above, so a field added there is also in the list handed to
// InOneTransaction.
QStringList headerFields()
{
    QStringList names;
    for (const auto& [to, from] : kHeaderFields)
        names << S(to);
    return names;
}

} // namespace

ServiceOrderBilling::ServiceOrderBilling(DataModules& modules) : m_modules(modules) {}

SaleRuleResult ServiceOrderBilling::BillCode(const QString& code)
{
    const QString typed = code.trimmed();
    // Blank text or an absent service module gives a result that is not ok and carries no message.
    if (typed.isEmpty() || !m_modules.service)
        return {false, {}};
    if (!m_modules.service->tblOrdens.locate(S("CD_ORDEMSERVICO"), typed))
        return SaleRuleResult::refused(S("Ordem de Serviço não encontrada."));
    return Bill();
}

SaleRuleResult ServiceOrderBilling::Bill()
{
    dtmStore& store = *m_modules.store;
    if (!m_modules.service)
        return {false, {}};
    Dataset& order = m_modules.service->tblOrdens;
    Dataset& products = m_modules.service->tblOrdensProdutos;
    Dataset& sale = store.tblVendas;
    if (!order.isActive() || order.isEmpty() || !sale.isActive() || sale.isEmpty())
        return {false, {}};
    // Another counter may have billed products since the list was read.
    if (!products.refresh())
        return {false, {}};
    // The open products are checked before any is billed, so one that cannot be chosen refuses the
    // whole order instead of leaving part of it in the sale. Products that already name a sale are
    // not checked.
    for (bool more = products.first(); more; more = products.next()) {
        const QVariant product = products.value(S("ID_PRODUTO"));
        if (!hasKey(products.value(S("ID_VENDA"))) && !SaleBillingSteps::ChooseProduct(store, product))
            return SaleRuleResult::refused(S("PRODUTO DA ORDEM DE SERVIÇO NÃO CADASTRADO NO PDV: \r\r")
                                           + SaleBillingSteps::ProductText(store, product));
    }

    // A sale still being typed is written first, on its own: a billing that
    // fails later takes back only what it did itself.
    if (!sale.checkBrowseMode())
        return {false, {}};
    bool stopped = false;
    const bool ok = SaleBillingSteps::InOneTransaction(
        store,
        [&] {
            if (!sale.edit())
                return false;
            for (const auto& [to, from] : kHeaderFields)
                sale.field(S(to)).setValue(order.value(S(from)));
            if (!sale.post())
                return false;
            const int saleId = sale.field(S("ID_VENDA")).asInteger();
            for (bool more = products.first(); more; more = products.next()) {
                // Already in a sale. Skipping these lets a later call go on with the products left
                // open after a stop at the line limit.
                if (hasKey(products.value(S("ID_VENDA"))))
                    continue;
                if (!billProduct(saleId))
                    return false;
                // Reaching the limit counts as success: the lambda still returns true, and the
                // flag only adds the warning to the result. The test comes after billing, so the
                // product that reaches the limit is included.
                if (SaleBillingSteps::ReachedLineLimit(store)) {
                    stopped = true;
                    break;
                }
            }
            return true;
        },
        {&store.tblVendasProdutos, &products}, headerFields());
    if (!ok)
        return {false, {}};
    return stopped ? SaleRuleResult{true, {SaleOrderBilling::LineLimitMessage}} : SaleRuleResult{};
}

bool ServiceOrderBilling::billProduct(int saleId)
{
    dtmStore& store = *m_modules.store;
    Dataset& orderProduct = m_modules.service->tblOrdensProdutos;
    Dataset& item = store.tblVendasProdutos;
    const QVariant product = orderProduct.value(S("ID_PRODUTO"));
    // The product is chosen again because the first loop in Bill ended on the last open one. A
    // pending item edit is settled before the new row is appended.
    if (!SaleBillingSteps::ChooseProduct(store, product) || !item.checkBrowseMode() || !item.append())
        return false;
    item.field(S("ID_PRODUTO")).setValue(product);
    item.field(S("ID_ORDEMSERVICO")).setValue(m_modules.service->tblOrdens.value(S("ID_ORDEMSERVICO")));
    for (const char* name : {"TX_UNIDADE", "NR_QUANTIDADE", "VL_UNITARIO", "PR_DESCONTO"})
        item.field(S(name)).setValue(orderProduct.value(S(name)));
    // The amounts are worked out from the order's row: 3 pieces at 20.00 give a subtotal of 60.00,
    // and 10 percent off gives a total of 54.00.
    const Currency subtotal = money(orderProduct, "VL_UNITARIO") * orderProduct.field(S("NR_QUANTIDADE")).asFloat();
    item.field(S("VL_SUBTOTAL")).setCurrency(subtotal);
    item.field(S("VL_TOTAL")).setCurrency(subtotal - subtotal * orderProduct.field(S("PR_DESCONTO")).asFloat() / 100.0);
    // VL_IPI follows PR_IPI and the total by itself: it is calculated.
    if (!item.post())
        return false;
    // The order's product is marked only after its item is posted. A failure in either returns
    // false, which ends the billing in Bill as failed.
    if (!orderProduct.edit())
        return false;
    orderProduct.field(S("ID_VENDA")).setInteger(saleId);
    return orderProduct.post();
}

bool ServiceOrderBilling::freeOrderProduct(int saleId)
{
    Dataset& products = m_modules.service->tblOrdensProdutos;
    const Dataset& item = m_modules.store->tblVendasProdutos;
    // The key is taken from the current sale item, so this has to run while that item still exists
    // and is the current row.
    if (!products.locate(S("ID_VENDA;ID_PRODUTO"), {saleId, item.value(S("ID_PRODUTO"))}))
        return true; // already free
    if (!products.edit())
        return false;
    // An empty ID_VENDA is what marks a product as open, so Bill can take it again.
    products.field(S("ID_VENDA")).clear();
    return products.post();
}

SaleRuleResult ServiceOrderBilling::Remove()
{
    dtmStore& store = *m_modules.store;
    if (!m_modules.service)
        return {false, {}};
    Dataset& order = m_modules.service->tblOrdens;
    Dataset& sale = store.tblVendas;
    Dataset& items = store.tblVendasProdutos;
    if (!order.isActive() || order.isEmpty() || !sale.isActive() || sale.isEmpty() || !items.isActive())
        return {false, {}};
    // Both ids are read before the removal starts, so nothing the removal does to the current rows
    // can change them.
    const int saleId = sale.field(S("ID_VENDA")).asInteger();
    const int orderId = order.field(S("ID_ORDEMSERVICO")).asInteger();
    const bool ok = SaleBillingSteps::InOneTransaction(
        store,
        [&] {
            // The inner lambda returns the result of freeOrderProduct, so RemoveSaleItems learns
            // when a product could not be reopened.
            return SaleBillingSteps::RemoveSaleItems(store, S("ID_ORDEMSERVICO"), orderId, [&] { return freeOrderProduct(saleId); });
        },
        {&items, &m_modules.service->tblOrdensProdutos}, {});
    return {ok, {}};
}

} // namespace pdv
