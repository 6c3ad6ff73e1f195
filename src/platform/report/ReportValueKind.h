#pragma once

#include <QVariant>

namespace pdv {

// Whether a report value is a number, whatever its width: a source may hold
// a key as an integer where a select gives the same key as a double.
inline bool IsReportNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

} // namespace pdv
