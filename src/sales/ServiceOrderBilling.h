#pragma once

#include "data/DataModules.h"
#include "sales/SaleRuleResult.h"

#include <QString>

namespace pdv {

// Bills the open products of a finished service order (the current row of
// the service module's tblOrdens, with its tblOrdensProdutos) into the sale
// current in tblVendas, and takes them out again. A product is billed at
// most once: its ID_VENDA names the sale; the sale item carries
// ID_ORDEMSERVICO. The service order's own situations belong to the
// service module and are left as they are.
//
// Billing copies the order's product amounts, salesperson and payment into
// the sale. Those amounts describe the whole order, not what this sale
// holds: the caller recomputes the sale's totals from its items
// (SaleTotals::RecalculateSaleTotals) when the billing window closes.
//
// Each call is one transaction (see SaleBillingSteps::InOneTransaction).
class ServiceOrderBilling {
public:
    explicit ServiceOrderBilling(DataModules& modules);

    // "Faturar Ordem". Refusal: a product the point of sale's product list
    // does not hold ("PRODUTO DA ORDEM DE SERVIÇO NÃO CADASTRADO NO PDV:
    // \r\r" + code + " - " + description). Warning (ok): the line limit.
    SaleRuleResult Bill();
    // The typed "Ordem de Servico": located among the orders the list shows
    // by CD_ORDEMSERVICO, then billed. Not found: "Ordem de Serviço não
    // encontrada."
    SaleRuleResult BillCode(const QString& code);
    // "Remover Ordem".
    SaleRuleResult Remove();

private:
    bool billProduct(int saleId);
    bool freeOrderProduct(int saleId);

    DataModules& m_modules;
};

} // namespace pdv
