#pragma once

#include <QtGlobal>

namespace pdv {

// The three numbers of the file scrambler: the key every file starts with
// and the two constants that advance it. The head office's system reads and
// writes the same files, so the installation setting and the head office
// must agree on them.
//
// Do not change the defaults: every scrambled file already written (action
// log, cash-closing files, exchange archives) and every head office
// configured with them would become unreadable. An installation that needs
// other values sets them in its settings instead.
struct ScramblerParameters {
    quint16 initialKey = 0;
    quint16 a = 0;
    quint16 b = 0;

    // The values used when the installation sets none.
    static ScramblerParameters defaults();

    friend bool operator==(const ScramblerParameters&, const ScramblerParameters&) = default;
};

} // namespace pdv
