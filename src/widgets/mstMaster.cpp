#include "widgets/mstMaster.h"

#include "data/dtmSistema.h"

#include "platform/ui/FormKeyFilter.h"
#include "platform/ui/PanelStatusBar.h"
#include "platform/ui/ScreenCursor.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace pdv {

mstMaster::mstMaster(dtmSistema& sistema, const QString& formName, QWidget* parent)
    : QDialog(parent), m_sistema(sistema), m_body(new QWidget(this)), m_status(new PanelStatusBar(this))
{
    setObjectName(formName);
    m_sistema.CurrentFormName = formName;
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    m_status->setObjectName(QStringLiteral("stbStatus"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_body, 1);
    layout->addWidget(m_status);
    // The window takes the size its controls ask for, and keeps it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    new FormKeyFilter(this, [this] { moveToNextControl(); }, [this] { escapePressed(); });
}

mstMaster::~mstMaster() = default;

void mstMaster::escapePressed()
{
    close();
}

void mstMaster::closing(int) {}

void mstMaster::activated() {}

void mstMaster::moveToNextControl()
{
    focusNextPrevChild(true);
}

void mstMaster::done(int result)
{
    // Closing from inside the closing work (a window that ends the program
    // while it closes) must not run that work twice.
    if (m_closing)
        return;
    if (!canClose())
        return;
    m_closing = true;
    closing(result);
    m_closing = false;
    ScreenCursor::ShowNormal();
    QDialog::done(result);
}

bool mstMaster::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        ScreenCursor::ShowNormal();
        activated();
    }
    return QDialog::event(event);
}

void mstMaster::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_placed || event->spontaneous())
        return;
    m_placed = true;
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void mstMaster::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape that a control let through (a grid that does not
    // use Escape) must not reach QDialog, which would press a default
    // button or close the window.
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace pdv
