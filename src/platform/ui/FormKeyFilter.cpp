#include "FormKeyFilter.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace pdv {

const char* const FormKeyFilter::GridEditorProperty = "gridEditor";

FormKeyFilter::FormKeyFilter(QWidget* window, std::function<void()> enter, std::function<void()> escape)
    : QObject(window), m_window(window), m_enter(std::move(enter)), m_escape(std::move(escape))
{
    qApp->installEventFilter(this);
}

FormKeyFilter::~FormKeyFilter()
{
    qApp->removeEventFilter(this);
}

bool FormKeyFilter::ControlKeepsKeys(const QWidget* focused, const QWidget* window)
{
    // Walk up to the window: an editor inside a grid cell, or the line of a
    // date picker, belongs to the control that contains it.
    for (const QWidget* w = focused; w && w != window; w = w->parentWidget()) {
        if (qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QDateTimeEdit*>(w)
            || qobject_cast<const QCalendarWidget*>(w) || qobject_cast<const QPlainTextEdit*>(w)
            || qobject_cast<const QTextEdit*>(w) || w->property(GridEditorProperty).toBool())
            return true;
    }
    return false;
}

bool FormKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* target = static_cast<QWidget*>(watched);
    if (target->window() != m_window)
        return false;
    QWidget* focused = m_window->focusWidget() ? m_window->focusWidget() : m_window;
    if (target != focused)
        return false;

    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if ((!enter && key != Qt::Key_Escape) || ControlKeepsKeys(focused, m_window))
        return false;

    if (!enter) {
        m_escape();
        return true;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(focused)) {
        if (button->isEnabled())
            button->click();
        return true;
    }
    m_enter();
    return true;
}

} // namespace pdv
