#pragma once

namespace pdv {

// The program-wide mouse cursor, as one setting rather than a stack: the
// hourglass while a long step runs, the normal cursor once a window takes
// over. Showing the normal cursor clears every hourglass, however many
// steps asked for one, so a window never inherits a stuck hourglass.
class ScreenCursor {
public:
    static void ShowHourglass();
    static void ShowNormal();
    static bool IsHourglass();
};

} // namespace pdv
