#pragma once

#include "data/DataModules.h"
#include "sales/SaleRuleResult.h"

namespace pdv {

class Dataset;

// "Faturar Pedidos de Venda" and "Faturar Ordens de Serviço" of the sale
// screen, up to their own windows (movVendasPedidos, movVendasOrdens): both
// need the sale's customer, and look for that customer's orders still to
// invoice. The lists are filtered only while they are looked at and left
// unfiltered; the windows filter them again while they are shown.
class SaleOrderInvoicing {
public:
    explicit SaleOrderInvoicing(DataModules& modules);

    struct Result {
        SaleRuleResult rule;        // not ok: refused or nothing pending
        bool focusCustomer = false; // the sale has no customer yet
        int customer = 0;           // the sale's customer, when ok
    };

    // The store module's orders (tblPedidos) "A" or "P" of the customer.
    // Refusals: "Antes de FATURAR OS PEDIDOS você deve SELECIONAR UM
    // CLIENTE", "Não existem PEDIDOS PENDENTES para esse cliente".
    Result Orders();
    // The service module's orders (tblOrdens, opened when closed) "E" of
    // the customer whose products are "A" or "P". Refusals: "Antes de
    // FATURAR AS ORDENS DE SERVIÇO você deve SELECIONAR UM CLIENTE", "Não
    // existem ORDENS DE SERVIÇO PENDENTES para esse cliente".
    Result ServiceOrders();

    static bool PendingOrder(const Dataset& order, int customer);
    static bool PendingServiceOrder(const Dataset& serviceOrder, int customer);

private:
    int saleCustomer() const;

    DataModules& m_modules;
};

} // namespace pdv
