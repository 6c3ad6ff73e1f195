#include "dtmHuman.h"

namespace pdv {

dtmHuman::dtmHuman(DataModules& modules, QObject* parent) : QObject(parent), m_modules(modules)
{
    setObjectName(QStringLiteral("dtmHuman"));
    modules.human = this;
}

dtmHuman::~dtmHuman()
{
    if (m_modules.human == this)
        m_modules.human = nullptr;
}

} // namespace pdv
