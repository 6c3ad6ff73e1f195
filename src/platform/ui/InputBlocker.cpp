#include "platform/ui/InputBlocker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace pdv {

namespace {

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

InputBlocker::InputBlocker(QWidget* window)
    : m_window(window)
{
    QCoreApplication::instance()->installEventFilter(this);
}

InputBlocker::~InputBlocker()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool InputBlocker::blocks(QObject* receiver, const QEvent* event) const
{
    if (!m_window || !isUserInput(event->type()))
        return false;
    // Parents, not widget ancestry: a tool window the window owns and the
    // actions of its menus belong to it too.
    for (const QObject* object = receiver; object; object = object->parent())
        if (object == m_window)
            return true;
    return false;
}

bool InputBlocker::eventFilter(QObject* watched, QEvent* event)
{
    if (blocks(watched, event)) {
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace pdv
