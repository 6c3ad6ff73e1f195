/*
 * Reads the sale CFOP from the workstation's ini file and finds the id of the matching row in a
 * CFOP list the caller passes in.
 */
#include "SaleScreenSettings.h"

#include "platform/db/Dataset.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/Paths.h"
#include "platform/settings/ProgramSettings.h"

namespace pdv {

SaleScreenSettings SaleScreenSettings::FromWorkstation()
{
    SaleScreenSettings settings;
    settings.saleCfop = ProgramSettings::read(IniFile(Paths::ProgramIniPath()), QString()).saleCfop;
    return settings;
}

QVariant SaleScreenSettings::saleCfopId(const Dataset& cfops) const
{
    return cfops.lookup(QStringLiteral("CD_CFOP"), {saleCfop}, QStringLiteral("ID_CFOP"));
}

} // namespace pdv
