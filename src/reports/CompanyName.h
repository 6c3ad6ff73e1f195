#pragma once

#include "data/dtmSistema.h"

namespace pdv {

// The company's name (SIS_EMPRESA.TX_NOME) for report headers; empty when
// the company record cannot be read (the error was shown).
inline QString CompanyName(dtmSistema& sistema)
{
    Dataset& company = sistema.tblEmpresa;
    if (!company.isActive())
        company.open();
    return company.isActive() && !company.isEmpty() ? company.field(QStringLiteral("TX_NOME")).asString() : QString();
}

} // namespace pdv
