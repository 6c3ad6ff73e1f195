#pragma once

#include "platform/db/Dataset.h"

#include <QString>
#include <QVariant>

namespace pdv {

// The value of `field` in the current row of `dataset`, as a rule that
// copies from another module's list reads it: null when the list is closed
// (a window has not opened it) or has no current row, so that the copy
// stays empty. A field the open dataset does not have is a mistake and is
// logged by the dataset.
inline QVariant CurrentValue(const Dataset& dataset, const QString& field)
{
    return dataset.isActive() ? dataset.value(field) : QVariant();
}

inline QString CurrentText(const Dataset& dataset, const QString& field)
{
    return CurrentValue(dataset, field).toString();
}

} // namespace pdv
