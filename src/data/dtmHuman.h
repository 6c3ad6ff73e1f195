#pragma once

#include "DataModules.h"

#include <QObject>

namespace pdv {

// The human-resources data module of the suite. The point of sale creates
// it with the other modules so that the set is complete, but uses none of
// its tables: it holds nothing.
class dtmHuman : public QObject {
    Q_OBJECT

public:
    explicit dtmHuman(DataModules& modules, QObject* parent = nullptr);
    ~dtmHuman() override;

private:
    DataModules& m_modules;
};

} // namespace pdv
