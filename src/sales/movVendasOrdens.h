#pragma once

#include "sales/SaleBillingWindow.h"
#include "sales/ServiceOrderBilling.h"

namespace pdv {

// "Notas de Vendas - Ordens de Serviço": the customer's issued service
// orders ("E") whose products are waiting or billed in part, billed into
// the sale or taken out of it by ServiceOrderBilling. Opened modally by the
// sale screen, which recomputes the sale's totals after it.
class movVendasOrdens final : public SaleBillingWindow {
    Q_OBJECT

public:
    movVendasOrdens(DataModules& modules, int customer, QWidget* parent = nullptr);

private:
    static Setup setup(DataModules& modules, int customer, ServiceOrderBilling& billing);

    ServiceOrderBilling m_billing;
};

} // namespace pdv
