#pragma once

#include "platform/nfe/NfeContribution.h"
#include "platform/nfe/NfeIbsCbs.h"
#include "platform/nfe/NfeIcms.h"
#include "platform/nfe/NfeIpi.h"
#include "platform/nfe/NfeProduct.h"
#include "platform/text/Currency.h"

#include <QString>

#include <optional>

namespace pdv {

// Group det: one line of the document. nItem is its position in
// NfeDocument::items counting from 1, given by the writer.
struct NfeItem {
    NfeProduct prod;
    Currency vTotTrib;                    // approximate taxes of the line
    NfeIcms icms;
    std::optional<NfeIpi> ipi;
    std::optional<NfeContribution> pis;
    std::optional<NfeContribution> cofins;
    std::optional<NfeIbsCbs> ibsCbs;      // 4.00 only; PL_010 defines it
    QString infAdProd;                    // written when not empty
};

} // namespace pdv
