#pragma once

#include "CurrentValue.h"

#include "platform/db/Dataset.h"
#include "platform/text/Currency.h"

#include <QString>
#include <QVariant>

namespace pdv {

// Small readings of dataset fields in the system's own conventions, shared
// by the data modules, their rules and the windows above them. Include it
// from source files only: names this short must not reach every file that
// includes a header.

// A field name or a text written in the source: names are ASCII, texts are
// UTF-8 (the source files' encoding).
inline QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// Flags are one-letter texts and "S" switches an option on. A list no window
// has opened reads as off, as CurrentValue reads it.
inline bool isFlag(const Dataset& dataset, const QString& field, const char* value)
{
    return CurrentText(dataset, field) == QLatin1String(value);
}

inline bool isYes(const Dataset& dataset, const QString& field)
{
    return isFlag(dataset, field, "S");
}

inline bool isYes(const Dataset& dataset, const char* field)
{
    return isYes(dataset, S(field));
}

// Keys come from NextKey and start at 1: an empty reference and a 0 both
// mean "none", as the older programs of the suite write it.
inline bool hasKey(const QVariant& key)
{
    return !key.isNull() && key.toInt() != 0;
}

inline bool hasKey(const Dataset& dataset, const QString& field)
{
    return hasKey(CurrentValue(dataset, field));
}

inline Currency money(const Dataset& dataset, const QString& field)
{
    return dataset.field(field).asCurrency();
}

inline Currency money(const Dataset& dataset, const char* field)
{
    return money(dataset, S(field));
}

inline QString text(const Dataset& dataset, const char* field)
{
    return dataset.field(S(field)).asString();
}

// A dataset over `sql` that writes `table` by its one key column `key`.
inline void defineTable(Dataset& dataset, const QString& sql, const QString& table, const QString& key)
{
    dataset.setSql(sql);
    dataset.setUpdateTable(table, {key});
}

// The current row is being typed: a new row or an edited one not yet posted.
inline bool isEditing(const Dataset& dataset)
{
    return dataset.state() == Dataset::State::Edit || dataset.state() == Dataset::State::Insert;
}

} // namespace pdv
