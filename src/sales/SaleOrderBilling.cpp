/*
 * Bills a customer's order into the current sale and takes it out again. BillCode finds the order
 * and Bill copies its header, then each open item with its taxes and components; Remove deletes
 * those sale items and frees the order items. The link between the two sides is ID_VENDA on the
 * order item: filled means billed, empty means still open. Bill and Remove do their writes inside
 * SaleBillingSteps::InOneTransaction, where a step answering false makes the whole run fail. The
 * helpers work on the current records of the shared datasets, so they depend on the loops that
 * position them.
 */
#include "SaleOrderBilling.h"

#include "SaleBillingSteps.h"

#include "data/DatasetFields.h"
#include "data/dtmController.h"
#include "data/dtmStore.h"

#include "platform/text/Currency.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcOrderBilling, "pdv.sales.orders.billing")

namespace pdv {

namespace {

// The order's header fields the sale takes when the order is billed.
const QStringList kHeaderFields{S("ID_CLIENTE"),          S("ID_CONTA_RECEITA"),  S("ID_TIPODOCUMENTO"), S("ID_CFOP"),
                                S("TP_TABELA"),           S("PR_DESCONTO"),       S("VL_DESCONTO"),      S("TL_OBSERVACOES"),
                                S("ID_VENDEDOR"),         S("ID_COMISSAO"),       S("ID_FORMARECEBIMENTO"),
                                S("ID_PRAZORECEBIMENTO"), S("ID_TRANSPORTADORA"), S("VL_FRETE"),         S("TP_FRETE"),
                                S("TP_TRANSPORTE"),       S("TX_CONTATO")};

// The order item's fields its sale item takes as they are.
const char* const kItemFields[] = {"CD_LOTE", "CD_SERIE", "TX_UNIDADE", "NR_QUANTIDADE", "VL_UNITARIO", "PR_DESCONTO", "PR_IPI"};

// ID_ITEM is left out on purpose: copyComponents fills it with the key of the new sale item.
const char* const kComponentFields[] = {"ID_COMPONENTE", "NR_ITEM", "NR_QUANTIDADE", "TX_UNIDADE", "CD_LOTE"};

// The substitution margin of the order items' ICMS.
constexpr double kSubstitutionMargin = 34.17;

} // namespace

const QString SaleOrderBilling::LineLimitMessage = S("O NÚMERO DE ÍTENS ALCANÇOU A QUANTIDADE DE LINHAS DA NOTA FISCAL.");

SaleOrderBilling::SaleOrderBilling(DataModules& modules) : m_modules(modules) {}

// Goes through the whole order before anything is written and returns the first reason to refuse,
// or an empty text when billing may start.
QString SaleOrderBilling::refusalBeforeBilling()
{
    dtmStore& store = *m_modules.store;
    Dataset& orderItems = store.tblPedidosProdutos;
    const bool batches = isYes(store.tblConfiguracao, "TP_VENDAS_LOTE");
    for (bool more = orderItems.first(); more; more = orderItems.next()) {
        const QVariant product = orderItems.value(S("ID_PRODUTO"));
        // The batch is demanded of every item, also of those billed earlier, while the product
        // check below passes over the billed ones.
        if (batches && orderItems.field(S("CD_LOTE")).asString().trimmed().isEmpty())
            return S("PRODUTO LANÇADO NO PEDIDO SEM LOTE: \r\r") + SaleBillingSteps::ProductText(store, product);
        if (!hasKey(orderItems.value(S("ID_VENDA"))) && !SaleBillingSteps::ChooseProduct(store, product))
            return S("PRODUTO DO PEDIDO NÃO CADASTRADO NO PDV: \r\r") + SaleBillingSteps::ProductText(store, product);
    }
    return {};
}

SaleRuleResult SaleOrderBilling::BillCode(const QString& code)
{
    const QString typed = code.trimmed();
    // Not ok and without a message: there is nothing to tell the user.
    if (typed.isEmpty())
        return {false, {}};
    // The list holds only the sale customer's pending orders: an order of
    // another customer is not found, so its header never reaches this sale.
    if (!m_modules.store->tblPedidos.locate(S("CD_PEDIDO"), typed))
        return SaleRuleResult::refused(S("Pedido de Venda não encontrado."));
    // Bill takes no argument; it works on the order that locate has just made current.
    return Bill();
}

SaleRuleResult SaleOrderBilling::Bill()
{
    dtmStore& store = *m_modules.store;
    Dataset& order = store.tblPedidos;
    Dataset& sale = store.tblVendas;
    if (!order.isActive() || order.isEmpty() || !sale.isActive() || sale.isEmpty())
        return {false, {}};
    // Another counter may have billed items since the list was read.
    if (!store.tblPedidosProdutos.refresh())
        return {false, {}};
    // Checked before the sale is written or the transaction starts, so a refusal leaves the sale
    // as it was.
    if (const QString refusal = refusalBeforeBilling(); !refusal.isEmpty())
        return SaleRuleResult::refused(refusal);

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
            // An order without a stock location leaves the sale's own in place, unlike the header
            // fields below, which are copied even when empty.
            if (hasKey(order, S("ID_ESTOQUE")))
                sale.field(S("ID_ESTOQUE")).setValue(order.value(S("ID_ESTOQUE")));
            for (const QString& name : kHeaderFields)
                sale.field(name).setValue(order.value(name));
            if (!sale.post())
                return false;
            // Read once the sale is posted; it becomes the mark on each order item billed below.
            const int saleId = sale.field(S("ID_VENDA")).asInteger();
            Dataset& orderItems = store.tblPedidosProdutos;
            for (bool more = orderItems.first(); more; more = orderItems.next()) {
                // Skipping billed items lets a partly billed order be billed again for the rest
                // without doubling anything.
                if (hasKey(orderItems.value(S("ID_VENDA"))))
                    continue;
                if (!billItem(saleId))
                    return false;
                // Asked after the item is written, so the item that reaches the limit stays. If
                // the answer is yes after the third of five open items, three are billed and two
                // keep an empty ID_VENDA for a later sale.
                if (SaleBillingSteps::ReachedLineLimit(store)) {
                    stopped = true;
                    break;
                }
            }
            // Also after a stop at the line limit: an order billed in part
            // must show "P", not the situation it had before.
            return store.UpdateOrderInvoicingState();
        },
        {&store.tblVendasProdutos, &order, &store.tblPedidosProdutos}, kHeaderFields + QStringList{S("ID_ESTOQUE")});
    qCInfo(lcOrderBilling) << "order" << order.field(S("CD_PEDIDO")).asString() << (ok ? "billed" : "not billed")
                           << (stopped ? "up to the line limit" : "");
    if (!ok)
        return {false, {}};
    // Stopping at the line limit is a success that carries a message, because the items billed so
    // far are kept.
    return stopped ? SaleRuleResult{true, {LineLimitMessage}} : SaleRuleResult{};
}

bool SaleOrderBilling::billItem(int saleId)
{
    dtmStore& store = *m_modules.store;
    Dataset& orderItem = store.tblPedidosProdutos;
    Dataset& item = store.tblVendasProdutos;
    const QVariant product = orderItem.value(S("ID_PRODUTO"));
    // Choosing the product comes first: the ICMS test further down reads the product's flag from
    // tblProdutos, which has to stand on it by then.
    if (!SaleBillingSteps::ChooseProduct(store, product) || !item.checkBrowseMode() || !item.append())
        return false;
    item.field(S("ID_PRODUTO")).setValue(product);
    // These two keys lead back to the order: Remove selects the sale's items by ID_PEDIDO, and
    // freeOrderItem finds the exact order row by ID_PEDIDO_ITEM.
    item.field(S("ID_PEDIDO")).setValue(store.tblPedidos.value(S("ID_PEDIDO")));
    item.field(S("ID_PEDIDO_ITEM")).setValue(orderItem.value(S("ID_ITEM")));
    for (const char* name : kItemFields)
        item.field(S(name)).setValue(orderItem.value(S(name)));

    // 3 units at 10.00 give a subtotal of 30.00, and a discount of 10 percent leaves a total of
    // 27.00.
    const Currency subtotal = money(orderItem, "VL_UNITARIO") * orderItem.field(S("NR_QUANTIDADE")).asFloat();
    const Currency total = subtotal - subtotal * orderItem.field(S("PR_DESCONTO")).asFloat() / 100.0;
    item.field(S("VL_SUBTOTAL")).setCurrency(subtotal);
    item.field(S("VL_TOTAL")).setCurrency(total);
    if (!isFlag(store.tblProdutos, S("TP_ICMS_VENDA"), "N"))
        setItemIcms(item, total);
    // Posted before the components are copied, since they take their ID_ITEM from this record.
    if (!item.post())
        return false;

    if (!orderItem.edit())
        return false;
    // From here on the order item counts as billed, and the loop in Bill will pass over it.
    orderItem.field(S("ID_VENDA")).setInteger(saleId);
    return orderItem.post() && copyComponents();
}

void SaleOrderBilling::setItemIcms(Dataset& item, Currency total)
{
    dtmStore& store = *m_modules.store;
    QString state;
    // Without the controller module the customer's state stays empty, which leads to the
    // configured rate below.
    if (m_modules.controller) {
        const QString key = S("ID_CLIENTE");
        state = m_modules.controller->tblClientes.lookup(key, {store.tblVendas.value(key)}, S("TX_ESTADO")).toString();
    }
    if (!store.tblIcms.isActive())
        store.tblIcms.open();
    const QVariant rate = state.isEmpty() ? QVariant() : store.tblIcms.lookup(S("TX_ESTADO"), {state}, S("PR_ICMS"));
    // No known state, or no rate for it: the item gets the store's general rate, and the amounts
    // and substitution fields are not written here.
    if (rate.isNull()) {
        item.field(S("PR_ICMS")).setValue(CurrentValue(store.tblConfiguracao, S("PR_ICMS_VENDA")));
        return;
    }
    const double percent = rate.toDouble();
    // The sources first: the item's tax rule recomputes the amounts from
    // them (in centavos); the order's own amounts, kept to four places,
    // are written last and stay.
    item.field(S("PR_ICMS")).setFloat(percent);
    item.field(S("VL_ICMS_BC")).setCurrency(total);
    item.field(S("PR_ICMS_ST")).setFloat(percent);
    item.field(S("PR_ICMS_ST_MARGEM")).setFloat(kSubstitutionMargin);
    // Other states leave the reduction field as it is.
    if (state == QLatin1String("RJ"))
        item.field(S("PR_ICMS_ST_REDUCAO")).setFloat(0);
    else if (state == QLatin1String("SP"))
        item.field(S("PR_ICMS_ST_REDUCAO")).setFloat(6);
    // For a total of 100.00 and a rate of 18, icms is 18.00 and the base 100.00 + 34.17 = 134.17.
    // The substitution amount is then 134.17 * 18 / 100 - 18.00 = 6.1506, the part of the tax not
    // already in icms.
    const Currency icms = total * percent / 100.0;
    const Currency base = kSubstitutionMargin > 0 ? total + total * kSubstitutionMargin / 100.0 : Currency();
    item.field(S("VL_ICMS")).setCurrency(icms);
    item.field(S("VL_BASE_CALCULO_SUB")).setCurrency(base);
    item.field(S("VL_ICMS_ST")).setCurrency(base * percent / 100.0 - icms);
}

bool SaleOrderBilling::copyComponents()
{
    dtmStore& store = *m_modules.store;
    Dataset& from = store.tblPedidosComponentes;
    Dataset& to = store.tblVendasComponentes;
    // An item without components is a normal case and counts as success.
    if (!from.isActive() || from.isEmpty())
        return true;
    if (!to.isActive() && !to.open())
        return false;
    // Taken before the loop; the components must hang on the sale item, not on the order item they
    // are copied from.
    const QVariant saleItem = store.tblVendasProdutos.value(S("ID_ITEM"));
    for (bool more = from.first(); more; more = from.next()) {
        if (!to.append())
            return false;
        to.field(S("ID_ITEM")).setValue(saleItem);
        for (const char* name : kComponentFields)
            to.field(S(name)).setValue(from.value(S(name)));
        // A false here goes back through billItem to the transaction step in Bill, so an item is
        // not kept with half its components.
        if (!to.post())
            return false;
    }
    return true;
}

bool SaleOrderBilling::freeOrderItem(int saleId)
{
    dtmStore& store = *m_modules.store;
    Dataset& orderItems = store.tblPedidosProdutos;
    const Dataset& item = store.tblVendasProdutos;
    // The order item the sale item came from; rows billed before the sale
    // item remembered it are matched by product.
    const QVariant billed = item.value(S("ID_PEDIDO_ITEM"));
    // Both searches include the sale's key, so a row of the same order billed in another sale is
    // not freed by mistake.
    const bool found = hasKey(billed) ? orderItems.locate(S("ID_ITEM;ID_VENDA"), {billed, saleId})
                                      : orderItems.locate(S("ID_VENDA;ID_PRODUTO"), {saleId, item.value(S("ID_PRODUTO"))});
    if (!found)
        return true; // already free: nothing to give back
    if (!orderItems.edit())
        return false;
    // Clearing the mark is what makes the item open for the next Bill.
    orderItems.field(S("ID_VENDA")).clear();
    return orderItems.post();
}

SaleRuleResult SaleOrderBilling::Remove()
{
    dtmStore& store = *m_modules.store;
    Dataset& order = store.tblPedidos;
    Dataset& sale = store.tblVendas;
    Dataset& items = store.tblVendasProdutos;
    if (!order.isActive() || order.isEmpty() || !sale.isActive() || sale.isEmpty() || !items.isActive())
        return {false, {}};
    // Both keys are read before the removal begins, so they do not depend on where the datasets
    // stand while it runs.
    const int saleId = sale.field(S("ID_VENDA")).asInteger();
    const int orderId = order.field(S("ID_PEDIDO")).asInteger();
    const bool ok = SaleBillingSteps::InOneTransaction(
        store,
        [&] {
            // freeOrderItem reads the current sale item, so it is passed in as a step of the
            // removal rather than called afterwards, when the item would be gone. The order's
            // state is recomputed last, once its items are free, and is skipped if the removal
            // failed.
            return SaleBillingSteps::RemoveSaleItems(store, S("ID_PEDIDO"), orderId, [&] { return freeOrderItem(saleId); })
                   && store.UpdateOrderInvoicingState();
        },
        {&items, &order, &store.tblPedidosProdutos}, {});
    return {ok, {}};
}

} // namespace pdv
