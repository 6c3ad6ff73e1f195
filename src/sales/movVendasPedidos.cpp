/*
 * Sets up the shared billing window for sale orders: its table, row filter, grid columns, captions
 * and actions. The base class takes them all through its constructor, and the actions lead back to
 * the billing object that this window owns.
 */
#include "movVendasPedidos.h"

#include "SaleOrderInvoicing.h"

#include "data/DatasetFields.h"
#include "data/dtmStore.h"

namespace pdv {

movVendasPedidos::movVendasPedidos(DataModules& modules, int customer, QWidget* parent)
    : SaleBillingWindow(modules, setup(modules, customer, m_billing), parent)
    , m_billing(modules)
{
}

SaleBillingWindow::Setup movVendasPedidos::setup(DataModules& modules, int customer, SaleOrderBilling& billing)
{
    // `billing` is built after the base: the functions reach it only when
    // the window is used.
    Setup s;
    s.formName = S("movVendasPedidos");
    s.caption = S("Notas de Vendas - Pedidos");
    s.documents = &modules.store->tblPedidos;
    // The customer is captured by value because the filter lives on in the returned Setup after
    // this call ends.
    s.pending = [customer](const Dataset& order) { return SaleOrderInvoicing::PendingOrder(order, customer); };
    s.columns = {{S("DT_PEDIDO"), S("Data")},
                 {S("CD_PEDIDO"), S("Pedido")},
                 {S("VL_TOTAL"), S("Valor Total"), S("#,##0.00")},
                 {S("TX_SITUACAO"), S("Situação")}};
    s.codeLabel = S("Pedido de Venda");
    s.billCaption = S("Faturar Pedido");
    s.removeCaption = S("Remover Pedido");
    // Captures m_billing itself through the reference, so it stays usable after setup() returns.
    s.billCode = [&billing](const QString& code) { return billing.BillCode(code); };
    s.bill = [&billing] { return billing.Bill(); };
    s.remove = [&billing] { return billing.Remove(); };
    return s;
}

} // namespace pdv
