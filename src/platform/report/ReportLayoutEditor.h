#pragma once

#include "ReportLayout.h"

#include <QObject>
#include <QStringList>
#include <vector>

namespace pdv {

// Names one band of a layout. Group bands are addressed by the group's
// index (0 = outermost) and sub-report bands by the sub-report's index,
// both in `group`; the other kinds ignore it.
struct ReportBandRef {
    enum class Kind {
        PageHeader,
        Title,
        GroupHeader,
        Detail,
        SubReportHeader,
        SubReportDetail,
        SubReportSummary,
        GroupFooter,
        Summary,
        PageFooter
    };

    Kind kind = Kind::Detail;
    int group = -1;

    bool isGroupBand() const { return kind == Kind::GroupHeader || kind == Kind::GroupFooter; }
    bool isSubReportBand() const
    {
        return kind == Kind::SubReportHeader || kind == Kind::SubReportDetail || kind == Kind::SubReportSummary;
    }
    bool operator==(const ReportBandRef&) const = default;
};

// Names one element: its band and its position in the band's list (later
// elements are drawn over earlier ones).
struct ReportElementRef {
    ReportBandRef band;
    int index = -1;

    bool isValid() const { return index >= 0; }
    bool operator==(const ReportElementRef&) const = default;
};

// What the designer can add. Field and system texts are text elements
// whose text is an expression ("[NOME]", "Página [PAGE] de [PAGES]").
enum class ReportNewElement { Text, Field, SystemText, Line, Box, Image, Barcode };

// The editing state of a layout in the designer: the layout being edited,
// the selected element, the band new elements go into, and an undo history.
// Mouse and keyboard handlers and tests call the same operations.
//
// Geometry is in millimetres, relative to the band. Moves keep an element
// inside the printable width and inside its band when it fits there;
// sizes stay at least 1 mm (lines may be 0 in one direction, which is how
// horizontal and vertical lines are kept). The layout's name is the
// report's template name and never changes here.
//
// Operations on the selection return false, changing nothing, when no
// element is selected or the value is refused.
class ReportLayoutEditor final : public QObject {
    Q_OBJECT

public:
    explicit ReportLayoutEditor(ReportLayout layout, QObject* parent = nullptr);
    ~ReportLayoutEditor() override;

    const ReportLayout& layout() const { return m_layout; }
    // The width between the left and right margins.
    double printableWidthMm() const;

    // The field names offered for field elements and groups; the first one
    // is what a new field element shows.
    void setFieldNames(const QStringList& names) { m_fieldNames = names; }
    const QStringList& fieldNames() const { return m_fieldNames; }

    // ---- Bands ----
    // Every band in the order the report prints them, bands of height 0
    // (not printed) included so that they can be given a height.
    std::vector<ReportBandRef> bands() const;
    // Null for a band the layout does not have (a group index out of range).
    const ReportBand* band(const ReportBandRef& ref) const;
    // "Detalhe", "Cabeçalho do Grupo: CD_CLIENTE",
    // "Sub-relatório BANCOS: Detalhe", ...
    QString bandCaption(const ReportBandRef& ref) const;

    // The band new elements go into: the selected element's band, or the
    // band last chosen; the detail band at first.
    ReportBandRef currentBand() const { return m_currentBand; }
    bool setCurrentBand(const ReportBandRef& ref);

    // Height 0 leaves the band out of the printed report; its elements stay
    // in the layout. Negative heights are refused.
    bool setBandHeight(const ReportBandRef& ref, double heightMm);
    // Rows side by side in the detail band (see ReportBand): `columns` from
    // 1 to 20, each `columnWidthMm` wide (0: an equal share of the
    // printable width). Refused for the other bands and for columns that
    // would not fit between the margins.
    bool setBandColumns(const ReportBandRef& ref, int columns, double columnWidthMm);
    // A new innermost group on `field` (header and footer of height 0);
    // returns its index, -1 for an empty field name.
    int addGroup(const QString& field);
    bool removeGroup(int index);
    bool setGroupField(int index, const QString& field);

    // ---- Selection ----
    ReportElementRef selection() const { return m_selection; }
    const ReportElement* selectedElement() const { return element(m_selection); }
    const ReportElement* element(const ReportElementRef& ref) const;
    // False (and nothing selected) for an element the layout does not have.
    bool selectElement(const ReportElementRef& ref);
    void clearSelection();

    // ---- Elements ----
    // Adds an element of `kind` at `rect` into `band`, with the contents a
    // new element of that kind starts with, and selects it. A band too low
    // for the element grows to hold it. Returns an invalid reference for a
    // band the layout does not have.
    ReportElementRef addElement(ReportNewElement kind, const ReportBandRef& band, const QRectF& rect);
    bool removeSelected();
    bool moveSelected(double dxMm, double dyMm);
    // Moves the right and bottom edges.
    bool resizeSelected(double dwMm, double dhMm);
    // Position and size at once (the mouse's handles, the property panel).
    bool setSelectedRect(const QRectF& rect);
    // Takes the selection out of its band into `band` (as its last element)
    // with its top-left corner at `topLeftMm`; the band grows to hold it.
    // Returns the element's new reference, invalid when refused.
    ReportElementRef moveSelectedToBand(const ReportBandRef& band, const QPointF& topLeftMm);

    bool setSelectedText(const QString& text);
    // The text becomes the field's expression "[FIELD]".
    bool setSelectedField(const QString& field);
    bool setSelectedPicture(const QString& picture);
    bool setSelectedAlignment(ReportElement::Alignment alignment);
    // Refused outside 4 to 72 points.
    bool setSelectedFontSize(double points);
    bool setSelectedBold(bool bold);
    bool setSelectedWordWrap(bool wrap);
    bool setSelectedPenWidth(double mm);
    // Refused unless `data` is an image QImage reads.
    bool setSelectedImage(const QByteArray& data);
    bool setSelectedBarcodeType(ReportElement::BarcodeType type);

    // The field a text shows when it is just one field expression
    // ("[CD_PRODUTO]"); empty for any other text and for the page, date,
    // time and count expressions.
    static QString fieldOf(const QString& text);
    // Whether the element's text is meaningful to edit (texts, bar codes).
    static bool hasText(const ReportElement& element);

    // ---- Undo ----
    bool canUndo() const { return !m_history.empty(); }
    // Goes back one step (one operation, or one whole gesture).
    bool undo();
    // While a gesture runs (a mouse drag), the changes it makes are undone
    // as one step. Gestures do not nest.
    void beginGesture();
    void endGesture();

    // ---- Saving ----
    // Whether the layout differs from the one last saved (or opened).
    bool isModified() const { return !(m_layout == m_saved); }
    void markSaved() { m_saved = m_layout; emit layoutChanged(); }

signals:
    // The layout changed (including a change back by undo).
    void layoutChanged();
    // The selection or the current band changed.
    void selectionChanged();

private:
    struct Snapshot {
        ReportLayout layout;
        ReportElementRef selection;
        ReportBandRef currentBand;
    };

    ReportBand* mutableBand(const ReportBandRef& ref);
    ReportElement* mutableSelected();
    bool hasBand(const ReportBandRef& ref) const { return band(ref) != nullptr; }
    // Records the state before a change, unless a gesture already did.
    void remember();
    // `rect` kept inside the printable width and, where it fits, inside a
    // band `bandHeight` high; `keepSize` moves without resizing.
    QRectF fittedRect(const ReportElement& element, const QRectF& rect, bool keepSize, double bandHeight) const;
    template <typename Change>
    bool changeSelected(Change change);

    ReportLayout m_layout;
    ReportLayout m_saved;
    QStringList m_fieldNames;
    ReportElementRef m_selection;
    ReportBandRef m_currentBand;
    std::vector<Snapshot> m_history;
    bool m_inGesture = false;
    bool m_gestureRemembered = false;
};

} // namespace pdv
