#pragma once

namespace pdv {

// How a note is issued, as the NFC-e window decides it for each issue: the
// emission menu ("Normal" or "SCAN") or, when the status check found the
// authority unreachable, offline contingency for this one issue. It picks
// the series, the emission type and the contingency entry of the note.
enum class NfceEmissionMode {
    Normal,             // serie 1, tpEmis 1
    Scan,               // serie 900, tpEmis 3
    OfflineContingency, // tpEmis 9 with dhCont and xJust; the series stays the menu's
};

} // namespace pdv
