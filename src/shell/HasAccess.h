#pragma once

#include <QString>

namespace pdv {

class dtmSistema;

// Whether the current group (CurrentGroupId) may use the function with
// `accessCode` ("PDV", ...). Makes that group current in tblGrupos, so its
// rights are the rows of tblGruposAcessos. A code that SIS_ACESSOS does not
// list, or that the group has no row for, is open to all; a row allows
// exactly when its TP_ACESSO is "S" ("N" and "C" deny). A group that does
// not exist has no rows.
bool HasAccess(dtmSistema& sistema, const QString& accessCode);

} // namespace pdv
