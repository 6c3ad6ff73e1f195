#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace pdv {

// While it lives, the user's keys, clicks, wheel turns and shortcuts aimed
// at `window`, at a widget inside it or at a window it owns are dropped;
// paint, timers, sockets and the program's own calls go on. For a window
// that must stay painted and readable while a job it started runs, without
// the greyed look of a disabled window and without taking input it would
// act on half-way.
//
// Watches the whole application: create it on the user-interface thread.
class InputBlocker final : public QObject {
    Q_OBJECT
public:
    explicit InputBlocker(QWidget* window);
    ~InputBlocker() override;

    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

    // Whether `event` would be dropped if it were sent to `receiver`.
    bool blocks(QObject* receiver, const QEvent* event) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
};

} // namespace pdv
