#include "ReportDesignCanvas.h"

#include "platform/report/ReportPagePainter.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace pdv {

namespace {

constexpr int HandleSize = 7;
constexpr int GripHeight = 5;
constexpr double MmPerInch = 25.4;

double snapped(double mm)
{
    return std::round(mm / ReportDesignCanvas::SnapMm) * ReportDesignCanvas::SnapMm;
}

// How an element looks in the designer: as printed, except that texts show
// their expressions and bar codes a frame with their text (their data is
// only known when printing).
void addCommands(const ReportElement& element, ReportPage* page)
{
    ReportDrawCommand command = ReportDrawCommand::styledAs(element);
    switch (element.kind) {
    case ReportElement::Kind::Text:
        command.kind = ReportDrawCommand::Kind::Text;
        command.text = element.text;
        break;
    case ReportElement::Kind::Line:
    case ReportElement::Kind::Box:
        break;
    case ReportElement::Kind::Image:
        command.image = QImage::fromData(element.imageData);
        command.kind = command.image.isNull() ? ReportDrawCommand::Kind::Box : ReportDrawCommand::Kind::Image;
        command.penWidthMm = 0.2;
        break;
    case ReportElement::Kind::Barcode:
        command.kind = ReportDrawCommand::Kind::Box;
        command.penWidthMm = 0.2;
        command.fillColor = QColor(235, 235, 235);
        page->commands.push_back(command);
        command.kind = ReportDrawCommand::Kind::Text;
        command.text = QStringLiteral("||| ") + element.text;
        command.fontSize = 8;
        command.alignment = ReportElement::Alignment::Center;
        break;
    }
    page->commands.push_back(std::move(command));
}

} // namespace

ReportDesignCanvas::ReportDesignCanvas(ReportLayoutEditor& editor, QWidget* parent) : QWidget(parent), m_editor(editor)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(200, 200, 200));
    setPalette(colours);
    connect(&m_editor, &ReportLayoutEditor::layoutChanged, this, &ReportDesignCanvas::followEditor);
    connect(&m_editor, &ReportLayoutEditor::selectionChanged, this, &ReportDesignCanvas::followEditor);
    resize(sizeHint());
}

ReportDesignCanvas::~ReportDesignCanvas() = default;

// ---- Geometry ----

std::vector<ReportDesignCanvas::BandPlace> ReportDesignCanvas::places() const
{
    std::vector<BandPlace> all;
    int top = 0;
    for (const ReportBandRef& band : m_editor.bands()) {
        const int height = static_cast<int>(std::lround(m_editor.band(band)->heightMm * PixelsPerMm));
        all.push_back({band, top, height});
        top += CaptionHeight + height + GripHeight;
    }
    return all;
}

std::optional<ReportDesignCanvas::BandPlace> ReportDesignCanvas::placeOf(const ReportBandRef& band) const
{
    for (const BandPlace& place : places())
        if (place.band == band)
            return place;
    return std::nullopt;
}

QSize ReportDesignCanvas::sizeHint() const
{
    const std::vector<BandPlace> all = places();
    const int height = all.empty() ? 0 : all.back().top + CaptionHeight + all.back().areaHeight + GripHeight;
    return {static_cast<int>(std::ceil(m_editor.printableWidthMm() * PixelsPerMm)) + 1, height + 1};
}

QRect ReportDesignCanvas::bandArea(const ReportBandRef& band) const
{
    const std::optional<BandPlace> place = placeOf(band);
    if (!place)
        return {};
    return {0, place->top + CaptionHeight, sizeHint().width() - 1, place->areaHeight};
}

QRect ReportDesignCanvas::bandHeightGrip(const ReportBandRef& band) const
{
    if (!placeOf(band))
        return {};
    const QRect area = bandArea(band);
    return {0, area.top() + area.height(), area.width(), GripHeight};
}

QPoint ReportDesignCanvas::pointOf(const ReportBandRef& band, const QPointF& mm) const
{
    const QRect area = bandArea(band);
    return {area.left() + static_cast<int>(std::lround(mm.x() * PixelsPerMm)),
            area.top() + static_cast<int>(std::lround(mm.y() * PixelsPerMm))};
}

QRect ReportDesignCanvas::elementArea(const ReportElementRef& ref) const
{
    const ReportElement* element = m_editor.element(ref);
    if (!element)
        return {};
    const QPoint topLeft = pointOf(ref.band, element->rect.topLeft());
    const QPoint bottomRight = pointOf(ref.band, element->rect.bottomRight());
    // Lines of no height or width still need something to click on.
    return QRect(topLeft, bottomRight).normalized().adjusted(-2, -2, 2, 2);
}

ReportElementRef ReportDesignCanvas::elementAt(const QPoint& point) const
{
    for (const BandPlace& place : places()) {
        const ReportBand& band = *m_editor.band(place.band);
        for (int index = static_cast<int>(band.elements.size()) - 1; index >= 0; --index) {
            const ReportElementRef ref{place.band, index};
            if (elementArea(ref).contains(point))
                return ref;
        }
    }
    return {};
}

std::optional<ReportBandRef> ReportDesignCanvas::bandAt(const QPoint& point) const
{
    for (const BandPlace& place : places())
        if (point.y() >= place.top && point.y() < place.top + CaptionHeight + place.areaHeight + GripHeight)
            return place.band;
    return std::nullopt;
}

std::vector<QRect> ReportDesignCanvas::handles() const
{
    const ReportElementRef selection = m_editor.selection();
    if (!m_editor.element(selection))
        return {};
    const QRect area = elementArea(selection).adjusted(2, 2, -2, -2);
    const int left = area.left();
    const int right = area.left() + area.width();
    const int top = area.top();
    const int bottom = area.top() + area.height();
    const int midX = (left + right) / 2;
    const int midY = (top + bottom) / 2;
    const QPoint centres[] = {{left, top},     {midX, top},     {right, top},  {right, midY},
                              {right, bottom}, {midX, bottom}, {left, bottom}, {left, midY}};
    std::vector<QRect> all;
    for (const QPoint& centre : centres)
        all.emplace_back(centre.x() - HandleSize / 2, centre.y() - HandleSize / 2, HandleSize, HandleSize);
    return all;
}

int ReportDesignCanvas::handleAt(const QPoint& point) const
{
    const std::vector<QRect> all = handles();
    for (int index = 0; index < static_cast<int>(all.size()); ++index)
        if (all[static_cast<size_t>(index)].contains(point))
            return index;
    return -1;
}

// ---- Painting ----

void ReportDesignCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (const BandPlace& place : places())
        paintBand(painter, place);
    paintSelection(painter);
}

void ReportDesignCanvas::paintBand(QPainter& painter, const BandPlace& place) const
{
    const int width = sizeHint().width() - 1;
    const bool current = place.band == m_editor.currentBand();
    const ReportBand& band = *m_editor.band(place.band);

    const QRect caption(0, place.top, width, CaptionHeight);
    painter.fillRect(caption, current ? QColor(170, 200, 235) : QColor(225, 225, 225));
    painter.setPen(Qt::black);
    painter.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("%1 (%2 mm)")
                         .arg(m_editor.bandCaption(place.band), QString::number(band.heightMm, 'f', 1)));

    const QRect area(0, place.top + CaptionHeight, width, place.areaHeight);
    if (area.height() > 0) {
        painter.fillRect(area, Qt::white);
        painter.save();
        painter.setClipRect(area);
        painter.translate(area.topLeft());
        // ReportPagePainter works in the device's millimetres; bring them
        // to the canvas's own scale.
        painter.scale(PixelsPerMm * MmPerInch / logicalDpiX(), PixelsPerMm * MmPerInch / logicalDpiY());
        ReportPage page;
        for (const ReportElement& element : band.elements)
            addCommands(element, &page);
        ReportPagePainter::paint(painter, page);
        painter.restore();
        painter.save();
        painter.setPen(QPen(QColor(160, 160, 160), 1, Qt::DotLine));
        for (int index = 0; index < static_cast<int>(band.elements.size()); ++index)
            if (band.elements[static_cast<size_t>(index)].kind == ReportElement::Kind::Text)
                painter.drawRect(elementArea({place.band, index}).adjusted(2, 2, -2, -2));
        painter.restore();
    }
    painter.fillRect(QRect(0, area.top() + area.height(), width, GripHeight), QColor(150, 150, 150));
}

void ReportDesignCanvas::paintSelection(QPainter& painter) const
{
    const std::vector<QRect> all = handles();
    if (all.empty())
        return;
    painter.setPen(QPen(QColor(0, 90, 200), 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(elementArea(m_editor.selection()).adjusted(2, 2, -2, -2));
    painter.setPen(QColor(0, 90, 200));
    for (const QRect& handle : all)
        painter.fillRect(handle, QColor(0, 90, 200));
}

void ReportDesignCanvas::followEditor()
{
    resize(sizeHint());
    update();
}

// ---- Mouse ----

void ReportDesignCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPoint point = event->position().toPoint();
    m_pressPoint = point;
    m_drag = Drag::None;

    m_handle = handleAt(point);
    if (m_handle >= 0) {
        m_drag = Drag::Resize;
    } else {
        for (const ReportBandRef& band : m_editor.bands()) {
            if (bandHeightGrip(band).contains(point)) {
                m_drag = Drag::BandHeight;
                m_dragBand = band;
                m_pressBandHeight = m_editor.band(band)->heightMm;
                break;
            }
        }
    }
    if (m_drag == Drag::None) {
        const ReportElementRef hit = elementAt(point);
        if (hit.isValid()) {
            m_editor.selectElement(hit);
            m_drag = Drag::Move;
        } else if (const std::optional<ReportBandRef> band = bandAt(point)) {
            m_editor.setCurrentBand(*band);
        }
    }
    if (m_drag == Drag::Move || m_drag == Drag::Resize)
        m_pressRect = m_editor.selectedElement()->rect;
    if (m_drag != Drag::None)
        m_editor.beginGesture();
}

void ReportDesignCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (m_drag != Drag::None && (event->buttons() & Qt::LeftButton)) {
        dragTo(point);
        return;
    }
    static const Qt::CursorShape handleCursors[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                                    Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                                    Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    const int handle = handleAt(point);
    bool onGrip = false;
    for (const ReportBandRef& band : m_editor.bands())
        onGrip = onGrip || bandHeightGrip(band).contains(point);
    if (handle >= 0)
        setCursor(handleCursors[handle]);
    else if (onGrip)
        setCursor(Qt::SplitVCursor);
    else if (elementAt(point).isValid())
        setCursor(Qt::SizeAllCursor);
    else
        unsetCursor();
}

void ReportDesignCanvas::dragTo(const QPoint& point)
{
    const double dx = snapped((point.x() - m_pressPoint.x()) / PixelsPerMm);
    const double dy = snapped((point.y() - m_pressPoint.y()) / PixelsPerMm);
    switch (m_drag) {
    case Drag::None:
        break;
    case Drag::Move:
        m_editor.setSelectedRect(m_pressRect.translated(dx, dy));
        break;
    case Drag::Resize: {
        QRectF rect = m_pressRect;
        // Handles: 0 top-left, 1 top, 2 top-right, 3 right, 4 bottom-right,
        // 5 bottom, 6 bottom-left, 7 left.
        if (m_handle == 0 || m_handle == 6 || m_handle == 7)
            rect.setLeft(std::min(rect.left() + dx, rect.right()));
        if (m_handle == 2 || m_handle == 3 || m_handle == 4)
            rect.setRight(std::max(rect.right() + dx, rect.left()));
        if (m_handle == 0 || m_handle == 1 || m_handle == 2)
            rect.setTop(std::min(rect.top() + dy, rect.bottom()));
        if (m_handle == 4 || m_handle == 5 || m_handle == 6)
            rect.setBottom(std::max(rect.bottom() + dy, rect.top()));
        m_editor.setSelectedRect(rect);
        break;
    }
    case Drag::BandHeight:
        m_editor.setBandHeight(m_dragBand, std::max(0.0, m_pressBandHeight + dy));
        break;
    }
}

void ReportDesignCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_drag != Drag::None && event->button() == Qt::LeftButton) {
        const QPoint point = event->position().toPoint();
        dragTo(point);
        if (m_drag == Drag::Move)
            dropInto(point);
        m_drag = Drag::None;
        m_editor.endGesture();
    }
}

void ReportDesignCanvas::dropInto(const QPoint& point)
{
    const std::optional<ReportBandRef> target = bandAt(point);
    if (!target || *target == m_editor.selection().band)
        return;
    // The element keeps its place under the pointer, as it was grabbed.
    const QPoint grabbed = m_pressPoint - pointOf(m_editor.selection().band, m_pressRect.topLeft());
    const QPoint topLeft = point - grabbed - bandArea(*target).topLeft();
    m_editor.moveSelectedToBand(*target, QPointF(snapped(topLeft.x() / PixelsPerMm), snapped(topLeft.y() / PixelsPerMm)));
}

void ReportDesignCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    const ReportElementRef hit = elementAt(event->position().toPoint());
    if (hit.isValid() && m_editor.selectElement(hit))
        emit elementActivated();
}

// ---- Keys ----

void ReportDesignCanvas::keyPressEvent(QKeyEvent* event)
{
    const double step = event->modifiers() & Qt::ControlModifier ? 0.1 : 1.0;
    const bool resizing = event->modifiers() & Qt::ShiftModifier;
    double dx = 0;
    double dy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        dx = -step;
        break;
    case Qt::Key_Right:
        dx = step;
        break;
    case Qt::Key_Up:
        dy = -step;
        break;
    case Qt::Key_Down:
        dy = step;
        break;
    case Qt::Key_Delete:
        if (!m_editor.removeSelected())
            QWidget::keyPressEvent(event);
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    const bool done = resizing ? m_editor.resizeSelected(dx, dy) : m_editor.moveSelected(dx, dy);
    if (!done)
        QWidget::keyPressEvent(event);
}

} // namespace pdv
