#pragma once

#include "data/DataModules.h"
#include "platform/text/Currency.h"
#include "sales/SaleRuleResult.h"

#include <QString>

namespace pdv {

class Dataset;

// Bills the open items of a customer's order (the current row of the store
// module's tblPedidos, with its tblPedidosProdutos and their components)
// into the sale current in tblVendas, and takes them out again.
//
// An order item is billed at most once: its ID_VENDA names the sale, and
// the sale item it became carries ID_PEDIDO and ID_PEDIDO_ITEM. Billing
// copies the order's header into the sale, then each open item with its
// ICMS (the customer's state rate, substitution margin 34,17 %) and its
// components, and stops when the sale reaches the store's line limit
// (NR_LINHAS_VENDA); the order's situation is then recomputed either way,
// so an order stopped part-way shows "P".
//
// Each call is one transaction: a failed write (the engine error has been
// shown) rolls back everything the call did and rereads the lists; a
// refusal changes nothing. Totals of the sale are the caller's
// (SaleTotals::RecalculateSaleTotals).
class SaleOrderBilling {
public:
    explicit SaleOrderBilling(DataModules& modules);

    static const QString LineLimitMessage;

    // "Faturar Pedido". Refusals: an item without batch code when every
    // item must carry one ("PRODUTO LANÇADO NO PEDIDO SEM LOTE: \r\r" +
    // code + " - " + description); an item whose product is not in the
    // point of sale's product list, whose tax codes the new sale item
    // takes ("PRODUTO DO PEDIDO NÃO CADASTRADO NO PDV: \r\r" + ...).
    // Warning (ok): the line limit message.
    SaleRuleResult Bill();
    // The typed "Pedido de Venda": located among the orders the list shows
    // (the sale customer's pending ones) by CD_PEDIDO, then billed.
    // Not found: "Pedido de Venda não encontrado."
    SaleRuleResult BillCode(const QString& code);
    // "Remover Pedido": every sale item of the current order leaves the
    // sale with its components, and frees the order item it billed.
    SaleRuleResult Remove();

private:
    QString refusalBeforeBilling();
    bool billItem(int saleId);
    void setItemIcms(Dataset& item, Currency total);
    bool copyComponents();
    bool freeOrderItem(int saleId);

    DataModules& m_modules;
};

} // namespace pdv
