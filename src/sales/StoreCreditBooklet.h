#pragma once

#include "platform/report/ReportLayout.h"
#include "platform/report/ReportMemoryTable.h"

#include <QString>
#include <memory>

namespace pdv {

struct DataModules;

// The store-credit booklet ("Imprimir Carnê" of the payment panel): one
// coupon per receivable of the current sale, in the order of the sale's
// receivables dataset (due date). A coupon carries the customer's code and
// name, the document, the issue and due dates, the instalment ("2/3") and
// its value; a stub on its left, which the store keeps, repeats the
// document, due date, instalment and value.
class StoreCreditBooklet {
public:
    // The template name the layout is stored under in SIS_RELATORIOS.
    static const QString TemplateName;

    // The built-in layout: A4, six coupons a page, a cut line between them.
    static ReportLayout Layout();

    // The coupons' rows, read now from the store module's current sale
    // (tblVendas) and its receivables (tblVendasRecebimentos) and the sale
    // customer's CD_CLIENTE and TX_NOME. Fields: CD_CLIENTE, TX_NOME,
    // CD_DEBITO, DT_EMISSAO, DT_VENCIMENTO, VL_DOCUMENTO, NR_PARCELA,
    // NR_PARCELAS. No receivables (or a closed dataset): no rows.
    static std::unique_ptr<ReportMemoryTable> Rows(DataModules& modules);
};

// Previews the booklet of the current sale in the report viewer (ShowReport).
void ShowStoreCreditBooklet(DataModules& modules);

} // namespace pdv
