#pragma once

#include "platform/report/ReportLayout.h"
#include "platform/report/ReportMemoryTable.h"

namespace pdv {

class dtmSistema;
class dtmStore;

// The A4 form of a transfer ("Transferência de Produtos"): the company's
// logo and the transfer's header on every page, one line per item, the
// sums of quantities and values at the end.
class TransferForm {
public:
    // The built-in layout; a layout kept under its name replaces it.
    static ReportLayout Layout();
    // One row per item of the store module's current transfer, each with
    // the transfer's header fields and the company's logo (BL_LOGOMARCA),
    // so that every band can show them.
    static ReportMemoryTable Rows(dtmSistema& sistema, const dtmStore& store);
    static const QString TemplateName; // "Transferência de Produtos"
};

} // namespace pdv
