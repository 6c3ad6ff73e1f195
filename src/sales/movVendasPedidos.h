#pragma once

#include "sales/SaleBillingWindow.h"
#include "sales/SaleOrderBilling.h"

namespace pdv {

// "Notas de Vendas - Pedidos": the customer's orders waiting ("A") or
// billed in part ("P"), billed into the sale or taken out of it by
// SaleOrderBilling. Opened modally by the sale screen, which recomputes
// the sale's totals after it.
class movVendasPedidos final : public SaleBillingWindow {
    Q_OBJECT

public:
    movVendasPedidos(DataModules& modules, int customer, QWidget* parent = nullptr);

private:
    static Setup setup(DataModules& modules, int customer, SaleOrderBilling& billing);

    SaleOrderBilling m_billing;
};

} // namespace pdv
