/*
 * Drives the small message window shown while a fiscal step runs. showStatus translates the step
 * through NfceStatusText, then hides the window, leaves it alone or passes the text to showText,
 * which places, raises and paints it.
 */
#include "fiscal/NfceStatusMessage.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace pdv {

frmStatusNfce::frmStatusNfce(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmStatusNfce"));
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(0xc0, 0xc0, 0xc0));
    setPalette(grey);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("lblMensagem"));
    m_label->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    resize(360, 80);
}

QString frmStatusNfce::text() const
{
    return m_label->text();
}

void frmStatusNfce::setText(const QString& text)
{
    m_label->setText(text);
}

void frmStatusNfce::showText(const QString& text)
{
    setText(text);
    // Centred only while hidden, so a text change does not make a visible window jump.
    if (!isVisible())
        centreOnMainWindow();
    show();
    raise();
    // repaint() draws immediately; update() would wait for the event loop, which the caller may be
    // about to block.
    repaint();
}

void frmStatusNfce::showStatus(NfceStatus status)
{
    if (status == NfceStatus::Idle)
        hide();
    else if (const QString text = NfceStatusText(status); !text.isEmpty())
        showText(text);
}

void frmStatusNfce::centreOnMainWindow()
{
    const QWidget* anchor = QApplication::activeWindow();
    // Centring on itself would leave the window where it is, so the screen is used instead.
    if (anchor == this)
        anchor = nullptr;
    QRect area = anchor ? anchor->frameGeometry() : QRect();
    if (area.isEmpty() && QApplication::primaryScreen())
        area = QApplication::primaryScreen()->availableGeometry();
    QRect box = frameGeometry();
    box.moveCenter(area.center());
    move(box.topLeft());
}

} // namespace pdv
