/*
 * Answers an access question in three steps: find the current group, turn the access code into its
 * ID, then read the right stored for that ID. A dataset is opened if it is not active yet.
 */
#include "shell/HasAccess.h"

#include "data/dtmSistema.h"

namespace pdv {

bool HasAccess(dtmSistema& sistema, const QString& accessCode)
{
    Dataset& groups = sistema.tblGrupos;
    if (!groups.isActive())
        groups.open();
    if (!groups.locate(QStringLiteral("ID_GRUPO"), sistema.CurrentGroupId))
        return true;

    Dataset& accesses = sistema.tblAcessos;
    if (!accesses.isActive())
        accesses.open();
    const QVariant accessId = accesses.lookup(QStringLiteral("CD_ACESSO"), {accessCode}, QStringLiteral("ID_ACESSO"));
    if (!accessId.isValid() || accessId.isNull())
        return true;

    Dataset& rights = sistema.tblGruposAcessos;
    if (!rights.isActive())
        rights.open();
    // Searches by ID_ACESSO alone, so the rows must already be narrowed to the group located
    // above.
    if (!rights.locate(QStringLiteral("ID_ACESSO"), accessId))
        return true;
    return rights.field(QStringLiteral("TP_ACESSO")).asString() == QLatin1String("S");
}

} // namespace pdv
