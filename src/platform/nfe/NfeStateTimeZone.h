#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace pdv {

// The legal time of each Brazilian state, as the authorities read dhEmi and
// dhCont: a note carries the offset of the issuer's state, not the one of the
// machine that built it (a workstation set to UTC would otherwise date its
// notes three hours ahead of the shop's own day).
//
// One zone per state: the zone of its capital. AM's western strip (-05:00)
// and PE's islands (-02:00) are not modelled; their shops are a handful and
// issue with the capital's offset, which the authorities accept.
class NfeStateTimeZone {
public:
    // The IANA zone of the state abbreviation ("RJ" -> America/Sao_Paulo),
    // nullopt for an unknown abbreviation.
    static std::optional<QTimeZone> of(const QString& uf);

    // `moment` in the state's legal time, to the second, as a date-time with
    // a fixed offset (what the layout writes: 2024-05-10T14:30:00-03:00).
    // An unknown state keeps the moment's own offset.
    static QDateTime inState(const QDateTime& moment, const QString& uf);
};

} // namespace pdv
