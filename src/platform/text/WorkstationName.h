#pragma once

#include <QString>

namespace pdv {

// The workstation's network name, at most 15 characters (the length of a
// Windows computer name; longer host names are cut). Empty when the system
// cannot tell.
QString WorkstationName();

} // namespace pdv
