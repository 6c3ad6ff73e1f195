#pragma once

#include <QEvent>
#include <QObject>

namespace pdv::test {

// Counts the paint events of the widget it is installed on: proof that a
// window kept painting while the program waited on something.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace pdv::test
