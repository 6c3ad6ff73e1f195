#include "platform/text/WorkstationName.h"

#include <QSysInfo>

namespace pdv {

QString WorkstationName()
{
    return QSysInfo::machineHostName().left(15);
}

} // namespace pdv
