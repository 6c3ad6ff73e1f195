#pragma once

#include "platform/report/ReportLayoutEditor.h"

#include <QWidget>
#include <optional>

namespace pdv {

// The drawing area of the layout designer: the bands one below the other,
// each under a caption strip, at the printable width of the page and a
// fixed scale, with their elements drawn as the report draws them (texts
// show their expressions, "[NOME]").
//
// Mouse: a click selects the element under it (or chooses the band);
// dragging an element moves it (dropped on another band, into that band),
// dragging one of the selection's eight handles resizes it, dragging the
// strip under a band changes the band's height. Each drag is one undo
// step. Keys: arrows move the selection by 1 mm (0.1 mm with Ctrl),
// Shift+arrows resize it, Delete removes it.
// Every change goes through the editor, which the canvas follows.
class ReportDesignCanvas final : public QWidget {
    Q_OBJECT

public:
    static constexpr double PixelsPerMm = 4;
    static constexpr int CaptionHeight = 18;
    // Mouse moves snap to this step.
    static constexpr double SnapMm = 0.5;

    // `editor` must outlive the canvas.
    explicit ReportDesignCanvas(ReportLayoutEditor& editor, QWidget* parent = nullptr);
    ~ReportDesignCanvas() override;

    // Where things are, in the canvas's pixels, for the mouse and for tests.
    // A band of height 0 has an empty area right under its caption.
    QRect bandArea(const ReportBandRef& band) const;
    QPoint pointOf(const ReportBandRef& band, const QPointF& mm) const;
    QRect elementArea(const ReportElementRef& element) const;
    // The topmost element under `point`; invalid when none.
    ReportElementRef elementAt(const QPoint& point) const;
    // The band whose caption or area holds `point`.
    std::optional<ReportBandRef> bandAt(const QPoint& point) const;
    // The strip under a band's area that drags its height.
    QRect bandHeightGrip(const ReportBandRef& band) const;
    // The handles of the selection: 0 top-left, then clockwise; empty
    // without a selection.
    std::vector<QRect> handles() const;

    QSize sizeHint() const override;

signals:
    // A double click on an element: the window puts the focus on its text.
    void elementActivated();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Drag { None, Move, Resize, BandHeight };
    struct BandPlace {
        ReportBandRef band;
        int top; // of the caption
        int areaHeight;
    };

    std::vector<BandPlace> places() const;
    std::optional<BandPlace> placeOf(const ReportBandRef& band) const;
    int handleAt(const QPoint& point) const;
    void paintBand(QPainter& painter, const BandPlace& place) const;
    void paintSelection(QPainter& painter) const;
    void followEditor();
    void dragTo(const QPoint& point);
    // An element dragged over another band moves into it.
    void dropInto(const QPoint& point);

    ReportLayoutEditor& m_editor;
    Drag m_drag = Drag::None;
    QPoint m_pressPoint;
    QRectF m_pressRect;
    double m_pressBandHeight = 0;
    ReportBandRef m_dragBand;
    int m_handle = -1;
};

} // namespace pdv
