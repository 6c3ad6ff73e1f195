#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace pdv {

// The keyboard of the program's windows: the window sees Enter and Escape
// before its controls. Enter moves to the next control and Escape does what
// the window says (most windows close), both consumed, unless the focused
// control needs the key itself:
//   - grids, list boxes and lookup lists (item views), and whatever sits
//     inside them, such as a cell editor;
//   - date pickers;
//   - memo and rich-text boxes, where Enter starts a new line;
//   - an edit box marked as a grid editor (dynamic property "gridEditor"
//     set to true), which hands Enter to its grid.
// Enter on a focused button presses it: a cashier who reaches "OK" with
// Enter expects Enter to confirm.
//
// The filter watches the application, so controls added after the window
// was built are covered too; it reacts only to key presses aimed at the
// window's own focused control (a key travelling up from a control that
// ignored it is left alone).
class FormKeyFilter final : public QObject {
    Q_OBJECT

public:
    // `window` must outlive the filter (make the window its parent).
    FormKeyFilter(QWidget* window, std::function<void()> enter, std::function<void()> escape);
    ~FormKeyFilter() override;

    // The dynamic property that marks an edit box as a grid editor.
    static const char* const GridEditorProperty;

    // True when `focused` (a control of `window`) keeps Enter and Escape.
    static bool ControlKeepsKeys(const QWidget* focused, const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    std::function<void()> m_enter;
    std::function<void()> m_escape;
};

} // namespace pdv
