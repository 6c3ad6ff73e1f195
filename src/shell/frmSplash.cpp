/*
 * Shows a frameless window of fixed size that closes on a click or when its timer runs out. The
 * constructor prepares the timer without starting it, so the window stays open until the owner
 * starts the timer or something closes it. Two child labels lie over the lower part, while
 * paintEvent draws the background, the product name and the rule behind them.
 */
#include "shell/frmSplash.h"

#include "platform/settings/ProgramInfo.h"

#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace pdv {

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 300;

// Fonts and palettes are changed on a copy and set back, because the widget's getters give
// read-only references. White is needed for the text to show on the dark picture.
QLabel* centredLabel(const QString& name, const QString& text, int pointSize, bool bold, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    // A click on a label is a click on the picture behind it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

frmSplash::frmSplash(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_closeTimer(new QTimer(this))
    , m_description(centredLabel(QStringLiteral("lblDescricao"), ProgramInfo::FileDescription(), 20, true, this))
    , m_version(centredLabel(QStringLiteral("lblVersao"), QStringLiteral("Versão %1").arg(ProgramInfo::ProgramVersion()),
                             11, false, this))
{
    setObjectName(QStringLiteral("frmSplash"));
    setFixedSize(kWidth, kHeight);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);

    m_closeTimer->setObjectName(QStringLiteral("tmrClose"));
    m_closeTimer->setInterval(CloseInterval);
    // One timeout per start: a repeating timer would go on calling close() on a window that is
    // already hidden.
    m_closeTimer->setSingleShot(true);
    connect(m_closeTimer, &QTimer::timeout, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    // The free height is split 3 to 1 above and below the labels, which keeps them clear of the
    // title painted in the upper half.
    layout->addStretch(3);
    layout->addWidget(m_description);
    layout->addWidget(m_version);
    layout->addStretch(1);
}

frmSplash::~frmSplash() = default;

// The picture: the suite's name over a dark blue sweep with a thin gold
// rule, drawn rather than shipped so that it scales with the window.
void frmSplash::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::black);

    QLinearGradient sweep(0, 0, width(), height());
    sweep.setColorAt(0.0, QColor(8, 24, 64));
    sweep.setColorAt(1.0, Qt::black);
    // The band covers the full top edge; its lower edge curves from 35% of the height on the right
    // to 55% on the left, that is from 105 to 165 at a height of 300.
    QPainterPath band;
    band.moveTo(0, 0);
    band.lineTo(width(), 0);
    band.lineTo(width(), height() * 0.35);
    band.cubicTo(width() * 0.6, height() * 0.75, width() * 0.3, height() * 0.2, 0, height() * 0.55);
    band.closeSubpath();
    painter.fillPath(band, sweep);

    QFont title = font();
    title.setPointSize(34);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(QColor(230, 230, 240));
    // At 480 by 300 the area starts at 37 and is 100 high, so its bottom() is 136; the rule then
    // lies at 142 and runs from 120 to 360.
    const QRect titleArea(0, height() / 8, width(), height() / 3);
    painter.drawText(titleArea, Qt::AlignCenter, ProgramInfo::ProductName());

    painter.setPen(QPen(QColor(200, 160, 60), 2));
    const int y = titleArea.bottom() + 6;
    painter.drawLine(width() / 4, y, width() * 3 / 4, y);
}

void frmSplash::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    close();
}

void frmSplash::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, such as a restore after minimizing; centring
    // then would undo a move of the window.
    if (event->spontaneous())
        return;
    // The available geometry leaves out taskbars, and subtracting the window's own centre turns
    // the screen's centre into a top-left corner.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

} // namespace pdv
