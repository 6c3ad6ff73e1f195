/*
 * Sets up the generic billing window for service orders. The constructor passes the base a Setup
 * holding the table, the filter for pending orders, the columns, the captions and three callbacks.
 * The callbacks hand the billing, by typed code or as a whole, and the removal to the m_billing
 * member.
 */
#include "movVendasOrdens.h"

#include "SaleOrderInvoicing.h"

#include "data/DatasetFields.h"
#include "data/dtmService.h"

namespace pdv {

movVendasOrdens::movVendasOrdens(DataModules& modules, int customer, QWidget* parent)
    : SaleBillingWindow(modules, setup(modules, customer, m_billing), parent)
    , m_billing(modules)
{
}

SaleBillingWindow::Setup movVendasOrdens::setup(DataModules& modules, int customer, ServiceOrderBilling& billing)
{
    // `billing` is built after the base: the functions reach it only when
    // the window is used.
    Setup s;
    s.formName = S("movVendasOrdens");
    s.caption = S("Notas de Vendas - Ordens de Serviço");
    s.documents = &modules.service->tblOrdens;
    // The customer is captured by value, because the parameter is gone when setup() returns and
    // the filter runs later.
    s.pending = [customer](const Dataset& order) { return SaleOrderInvoicing::PendingServiceOrder(order, customer); };
    s.columns = {{S("DT_EMISSAO"), S("Data")},
                 {S("CD_ORDEMSERVICO"), S("Ordem de Serviço")},
                 {S("VL_TOTAL"), S("Valor Total"), S("#,##0.00")},
                 {S("TX_SITUACAO_PRODUTOS"), S("Situação")}};
    s.codeLabel = S("Ordem de Servico");
    s.billCaption = S("Faturar Ordem");
    s.removeCaption = S("Remover Ordem");
    s.billCode = [&billing](const QString& code) { return billing.BillCode(code); };
    s.bill = [&billing] { return billing.Bill(); };
    s.remove = [&billing] { return billing.Remove(); };
    return s;
}

} // namespace pdv
