/*
 * Edits a report layout in small undoable steps. Bands and elements are addressed by references
 * made of a kind and an index, which mutableBand and element resolve to pointers, or to null when
 * out of range. An operation first checks its input, then calls remember() to store a snapshot,
 * then alters the layout, and emits its signals last, so that listeners see the finished state.
 * Changes to the selected element's properties go through changeSelected, which tries them on a
 * copy. Indices shift when something is erased, so those operations also reset or replace the
 * selection.
 */
#include "ReportLayoutEditor.h"

#include <QImage>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace pdv {

namespace {

constexpr double kMinSizeMm = 1;
constexpr double kMinFontSize = 4;
constexpr double kMaxFontSize = 72;
// Enough to undo a session's work without keeping every layout of a long one.
constexpr size_t kHistoryLimit = 200;

// A line may have no width or no height, since a vertical or horizontal one needs just that. Other
// kinds keep at least 1 mm each way.
double minWidth(const ReportElement& element)
{
    return element.kind == ReportElement::Kind::Line ? 0 : kMinSizeMm;
}

double minHeight(const ReportElement& element)
{
    return element.kind == ReportElement::Kind::Line ? 0 : kMinSizeMm;
}

} // namespace

// `m_saved` is copied from `m_layout` and not from the parameter, which has already been moved
// from. This needs `m_layout` to be declared before `m_saved`, because members are initialised in
// declaration order.
ReportLayoutEditor::ReportLayoutEditor(ReportLayout layout, QObject* parent)
    : QObject(parent), m_layout(std::move(layout)), m_saved(m_layout)
{
}

ReportLayoutEditor::~ReportLayoutEditor() = default;

double ReportLayoutEditor::printableWidthMm() const
{
    const double width = m_layout.page.pageSizeMm().width() - m_layout.page.marginLeftMm - m_layout.page.marginRightMm;
    // Margins wider than the paper would give zero or less. The floor of 1 mm keeps the result
    // positive for the limits computed from it. A page 210 mm wide with margins of 10 mm on both
    // sides gives 190.
    return std::max(width, kMinSizeMm);
}

// ---- Bands ----

std::vector<ReportBandRef> ReportLayoutEditor::bands() const
{
    using Kind = ReportBandRef::Kind;
    // The order is the printing order. With two groups and one sub-report the list has 12 entries:
    // 5 fixed bands, 4 group bands and 3 sub-report bands.
    std::vector<ReportBandRef> all{{Kind::PageHeader}, {Kind::Title}};
    const int groups = static_cast<int>(m_layout.groups.size());
    for (int group = 0; group < groups; ++group)
        all.push_back({Kind::GroupHeader, group});
    all.push_back({Kind::Detail});
    const int subReports = static_cast<int>(m_layout.subReports.size());
    for (int subReport = 0; subReport < subReports; ++subReport)
        for (Kind kind : {Kind::SubReportHeader, Kind::SubReportDetail, Kind::SubReportSummary})
            all.push_back({kind, subReport});
    // Footers run backwards because the innermost group closes first: headers 0, 1 are answered by
    // footers 1, 0.
    for (int group = groups - 1; group >= 0; --group)
        all.push_back({Kind::GroupFooter, group});
    all.push_back({Kind::Summary});
    all.push_back({Kind::PageFooter});
    return all;
}

const ReportBand* ReportLayoutEditor::band(const ReportBandRef& ref) const
{
    // The cast only reuses the lookup: mutableBand changes nothing itself, and the result goes out
    // as a pointer to const.
    return const_cast<ReportLayoutEditor*>(this)->mutableBand(ref);
}

// The pointer leads into `m_layout`, so it is good only until the vector holding the band changes
// or undo() replaces the layout. Callers must check for null unless they have validated the
// reference.
ReportBand* ReportLayoutEditor::mutableBand(const ReportBandRef& ref)
{
    using Kind = ReportBandRef::Kind;
    if (ref.isGroupBand()) {
        if (ref.group < 0 || ref.group >= static_cast<int>(m_layout.groups.size()))
            return nullptr;
        ReportGroup& group = m_layout.groups[static_cast<size_t>(ref.group)];
        return ref.kind == Kind::GroupHeader ? &group.header : &group.footer;
    }
    if (ref.isSubReportBand()) {
        // `ref.group` serves as the sub-report's index here, so it is checked against the other
        // vector.
        if (ref.group < 0 || ref.group >= static_cast<int>(m_layout.subReports.size()))
            return nullptr;
        ReportSubReport& subReport = m_layout.subReports[static_cast<size_t>(ref.group)];
        if (ref.kind == Kind::SubReportHeader)
            return &subReport.header;
        return ref.kind == Kind::SubReportDetail ? &subReport.detail : &subReport.summary;
    }
    switch (ref.kind) {
    case Kind::PageHeader:
        return &m_layout.pageHeader;
    case Kind::Title:
        return &m_layout.title;
    case Kind::Detail:
        return &m_layout.detail;
    case Kind::Summary:
        return &m_layout.summary;
    case Kind::PageFooter:
        return &m_layout.pageFooter;
    case Kind::GroupHeader:
    case Kind::GroupFooter:
    case Kind::SubReportHeader:
    case Kind::SubReportDetail:
    case Kind::SubReportSummary:
        break;
    }
    return nullptr;
}

QString ReportLayoutEditor::bandCaption(const ReportBandRef& ref) const
{
    using Kind = ReportBandRef::Kind;
    // hasBand is tested before the index is used, so a stale reference gives a caption with an
    // empty name instead of a read past the end of the vector.
    const QString groupField =
        ref.isGroupBand() && hasBand(ref) ? m_layout.groups[static_cast<size_t>(ref.group)].field : QString();
    const QString subReportSource =
        ref.isSubReportBand() && hasBand(ref) ? m_layout.subReports[static_cast<size_t>(ref.group)].source : QString();
    switch (ref.kind) {
    case Kind::PageHeader:
        return QStringLiteral("Cabeçalho da Página");
    case Kind::Title:
        return QStringLiteral("Título");
    case Kind::GroupHeader:
        return QStringLiteral("Cabeçalho do Grupo: %1").arg(groupField);
    case Kind::Detail:
        return QStringLiteral("Detalhe");
    case Kind::SubReportHeader:
        return QStringLiteral("Sub-relatório %1: Cabeçalho").arg(subReportSource);
    case Kind::SubReportDetail:
        return QStringLiteral("Sub-relatório %1: Detalhe").arg(subReportSource);
    case Kind::SubReportSummary:
        return QStringLiteral("Sub-relatório %1: Resumo").arg(subReportSource);
    case Kind::GroupFooter:
        return QStringLiteral("Rodapé do Grupo: %1").arg(groupField);
    case Kind::Summary:
        return QStringLiteral("Resumo");
    case Kind::PageFooter:
        return QStringLiteral("Rodapé da Página");
    }
    return {};
}

bool ReportLayoutEditor::setCurrentBand(const ReportBandRef& ref)
{
    if (!hasBand(ref))
        return false;
    // Choosing the current band again still has work to do when an element is selected, because
    // choosing a band drops that selection. Only when neither would change is the signal skipped.
    if (m_currentBand == ref && !m_selection.isValid())
        return true;
    m_currentBand = ref;
    m_selection = {};
    emit selectionChanged();
    return true;
}

bool ReportLayoutEditor::setBandHeight(const ReportBandRef& ref, double heightMm)
{
    ReportBand* target = mutableBand(ref);
    if (!target || heightMm < 0)
        return false;
    // Setting the present height counts as success but leaves no undo step and emits nothing.
    if (target->heightMm == heightMm)
        return true;
    remember();
    mutableBand(ref)->heightMm = heightMm;
    emit layoutChanged();
    return true;
}

// Only the detail band takes columns. Together they must fit the printable width: with 190 mm, 3
// columns of 63 mm (189) pass and 3 of 64 mm (192) are refused. A width of 0 passes for every
// permitted count.
bool ReportLayoutEditor::setBandColumns(const ReportBandRef& ref, int columns, double columnWidthMm)
{
    constexpr int kMostColumns = 20;
    ReportBand* target = mutableBand(ref);
    // The 1e-9 absorbs floating-point rounding, so that columns which fill the width exactly are
    // not refused.
    if (!target || ref.kind != ReportBandRef::Kind::Detail || columns < 1 || columns > kMostColumns ||
        columnWidthMm < 0 || columns * columnWidthMm > printableWidthMm() + 1e-9)
        return false;
    if (target->columns == columns && target->columnWidthMm == columnWidthMm)
        return true;
    remember();
    target = mutableBand(ref);
    target->columns = columns;
    target->columnWidthMm = columnWidthMm;
    emit layoutChanged();
    return true;
}

// The new group goes to the end of the list and so becomes the innermost. Returns its index, or -1
// for a blank field name.
int ReportLayoutEditor::addGroup(const QString& field)
{
    if (field.trimmed().isEmpty())
        return -1;
    remember();
    ReportGroup group;
    group.field = field.trimmed();
    m_layout.groups.push_back(std::move(group));
    emit layoutChanged();
    return static_cast<int>(m_layout.groups.size()) - 1;
}

bool ReportLayoutEditor::removeGroup(int index)
{
    if (index < 0 || index >= static_cast<int>(m_layout.groups.size()))
        return false;
    remember();
    m_layout.groups.erase(m_layout.groups.begin() + index);
    // Group indices after the removed one shift: nothing may keep pointing
    // at a group band.
    m_selection = {};
    m_currentBand = {};
    emit layoutChanged();
    emit selectionChanged();
    return true;
}

bool ReportLayoutEditor::setGroupField(int index, const QString& field)
{
    if (index < 0 || index >= static_cast<int>(m_layout.groups.size()) || field.trimmed().isEmpty())
        return false;
    // Compared after trimming, so adding blanks around the present name is not a change.
    if (m_layout.groups[static_cast<size_t>(index)].field == field.trimmed())
        return true;
    remember();
    m_layout.groups[static_cast<size_t>(index)].field = field.trimmed();
    emit layoutChanged();
    return true;
}

// ---- Selection ----

const ReportElement* ReportLayoutEditor::element(const ReportElementRef& ref) const
{
    const ReportBand* owner = band(ref.band);
    if (!owner || ref.index < 0 || ref.index >= static_cast<int>(owner->elements.size()))
        return nullptr;
    return &owner->elements[static_cast<size_t>(ref.index)];
}

ReportElement* ReportLayoutEditor::mutableSelected()
{
    // The cast is sound because the element belongs to `m_layout`, which is not const inside this
    // non-const method. Call remember() before writing through the pointer.
    return const_cast<ReportElement*>(selectedElement());
}

bool ReportLayoutEditor::selectElement(const ReportElementRef& ref)
{
    const bool found = element(ref) != nullptr;
    // A reference that leads nowhere clears the selection instead of keeping the old one, and the
    // method then returns false.
    const ReportElementRef chosen = found ? ref : ReportElementRef{};
    if (chosen == m_selection)
        return found;
    m_selection = chosen;
    // The current band follows a selected element but stays where it is when the selection is
    // cleared.
    if (found)
        m_currentBand = ref.band;
    emit selectionChanged();
    return found;
}

void ReportLayoutEditor::clearSelection()
{
    selectElement({});
}

// ---- Elements ----

ReportElementRef ReportLayoutEditor::addElement(ReportNewElement kind, const ReportBandRef& bandRef,
                                                const QRectF& rect)
{
    if (!hasBand(bandRef))
        return {};
    // The field elements start with the first known field, or with a placeholder name when no
    // fields have been set.
    const QString field = m_fieldNames.isEmpty() ? QStringLiteral("CAMPO") : m_fieldNames.first();
    ReportElement added;
    switch (kind) {
    case ReportNewElement::Text:
        added.text = QStringLiteral("Texto");
        break;
    case ReportNewElement::Field:
        added.text = QLatin1Char('[') + field + QLatin1Char(']');
        break;
    case ReportNewElement::SystemText:
        added.text = QStringLiteral("Página [PAGE] de [PAGES]");
        break;
    case ReportNewElement::Line:
        added.kind = ReportElement::Kind::Line;
        break;
    case ReportNewElement::Box:
        added.kind = ReportElement::Kind::Box;
        break;
    case ReportNewElement::Image:
        added.kind = ReportElement::Kind::Image;
        break;
    case ReportNewElement::Barcode:
        added.kind = ReportElement::Kind::Barcode;
        added.barcodeType = ReportElement::BarcodeType::Code128;
        // Code 128 takes text of varying length, so both a field's value and this six-digit sample
        // can be encoded. EAN-13 would need a fixed number of digits.
        added.text = m_fieldNames.isEmpty() ? QStringLiteral("123456") : QLatin1Char('[') + field + QLatin1Char(']');
        break;
    }

    remember();
    ReportBand& target = *mutableBand(bandRef);
    // A rectangle dragged up or to the left has a negative size; normalized() turns it into the
    // same area with a positive one. The minimum then makes a plain click, with no size at all,
    // into a usable element.
    QRectF placed = rect.normalized();
    placed.setWidth(std::max(placed.width(), minWidth(added)));
    placed.setHeight(std::max(placed.height(), minHeight(added)));
    placed.moveTopLeft(QPointF(std::max(placed.x(), 0.0), std::max(placed.y(), 0.0)));
    // The band grows to hold the new element and never shrinks here: in a band of 10 mm, an
    // element from 8 to 13 makes it 13. It must happen before fittedRect, which would otherwise
    // cut the element at the old height.
    target.heightMm = std::max(target.heightMm, placed.bottom());
    // With the height settled, this can still limit the width: at x 180 of 190 printable, a width
    // of 40 becomes 10.
    added.rect = fittedRect(added, placed, false, target.heightMm);
    target.elements.push_back(std::move(added));

    m_selection = {bandRef, static_cast<int>(target.elements.size()) - 1};
    m_currentBand = bandRef;
    emit layoutChanged();
    emit selectionChanged();
    return m_selection;
}

bool ReportLayoutEditor::removeSelected()
{
    if (!selectedElement())
        return false;
    remember();
    std::vector<ReportElement>& elements = mutableBand(m_selection.band)->elements;
    elements.erase(elements.begin() + m_selection.index);
    // The index would now name the following element, or none, so the selection is dropped.
    m_selection = {};
    emit layoutChanged();
    emit selectionChanged();
    return true;
}

// Brings a rectangle inside the printable width and the band's height. With `keepSize` the
// element's own size is kept and only the position gives way; otherwise the size is cut at the
// edges. It changes nothing itself.
QRectF ReportLayoutEditor::fittedRect(const ReportElement& element, const QRectF& rect, bool keepSize,
                                      double bandHeight) const
{
    const double printable = printableWidthMm();
    double width = keepSize ? element.rect.width() : std::max(rect.width(), minWidth(element));
    double height = keepSize ? element.rect.height() : std::max(rect.height(), minHeight(element));
    double x = rect.x();
    double y = rect.y();
    if (keepSize) {
        // With 190 printable and a width of 50, x 170 becomes 140. An element wider than the page
        // would make the upper limit negative, and std::clamp requires it not to be below the
        // lower one; the inner max makes it 0.
        x = std::clamp(x, 0.0, std::max(0.0, printable - width));
        y = std::clamp(y, 0.0, std::max(0.0, bandHeight - height));
    } else {
        // Leaves room for at least the minimum size, so that x 300 becomes 189 on 190 printable
        // and the width is then cut to 1.
        x = std::clamp(x, 0.0, std::max(0.0, printable - minWidth(element)));
        y = std::clamp(y, 0.0, std::max(0.0, bandHeight - minHeight(element)));
        width = std::min(width, std::max(minWidth(element), printable - x));
        height = std::min(height, std::max(minHeight(element), bandHeight - y));
    }
    return {x, y, width, height};
}

// `change` receives a copy and returns false to refuse, in which case the layout and the history
// stay untouched. The result is true both for a change made and for one that makes no difference.
template <typename Change>
bool ReportLayoutEditor::changeSelected(Change change)
{
    const ReportElement* current = selectedElement();
    if (!current)
        return false;
    ReportElement changed = *current;
    if (!change(changed))
        return false;
    if (changed == *current)
        return true;
    // The snapshot must be taken before the assignment, or undo would bring back the changed
    // element.
    remember();
    *mutableSelected() = std::move(changed);
    emit layoutChanged();
    return true;
}

bool ReportLayoutEditor::moveSelected(double dxMm, double dyMm)
{
    const ReportElement* current = selectedElement();
    if (!current)
        return false;
    return setSelectedRect(current->rect.translated(dxMm, dyMm));
}

bool ReportLayoutEditor::resizeSelected(double dwMm, double dhMm)
{
    const ReportElement* current = selectedElement();
    if (!current)
        return false;
    // The top left corner stays put. Shrinking by more than the size gives a negative value, which
    // fittedRect raises to the minimum: a box 10 wide resized by -15 ends at 1.
    QRectF rect = current->rect;
    rect.setWidth(rect.width() + dwMm);
    rect.setHeight(rect.height() + dhMm);
    return setSelectedRect(rect);
}

bool ReportLayoutEditor::setSelectedRect(const QRectF& rect)
{
    const ReportElement* current = selectedElement();
    if (!current)
        return false;
    // An unchanged size means a move, so an element pushed against an edge stops there whole. A
    // changed size means a resize, which is cut at the edge instead. The band does not grow in
    // either case.
    const bool keepSize = rect.size() == current->rect.size();
    const QRectF fitted = fittedRect(*current, rect, keepSize, band(m_selection.band)->heightMm);
    return changeSelected([&](ReportElement& e) {
        e.rect = fitted;
        return true;
    });
}

ReportElementRef ReportLayoutEditor::moveSelectedToBand(const ReportBandRef& bandRef, const QPointF& topLeftMm)
{
    const ReportElement* current = selectedElement();
    if (!current || !hasBand(bandRef))
        return {};
    // Within the same band this is an ordinary move, limited by the band's present height. Going
    // on below would instead take the element out and append it at the end of the list.
    if (bandRef == m_selection.band)
        return setSelectedRect(QRectF(topLeftMm, current->rect.size())) ? m_selection : ReportElementRef{};
    remember();
    // Copied before the erase, because `current` points into the vector that is about to shift.
    ReportElement moved = *current;
    std::vector<ReportElement>& source = mutableBand(m_selection.band)->elements;
    source.erase(source.begin() + m_selection.index);
    ReportBand& target = *mutableBand(bandRef);
    // Negative positions are raised to 0 first, so that the height the target needs is measured
    // from where the element will really lie.
    const QRectF wanted(QPointF(std::max(topLeftMm.x(), 0.0), std::max(topLeftMm.y(), 0.0)), moved.rect.size());
    target.heightMm = std::max(target.heightMm, wanted.bottom());
    // The size is kept, so an element too far to the right slides left instead of being cut.
    moved.rect = fittedRect(moved, wanted, true, target.heightMm);
    target.elements.push_back(std::move(moved));
    // The element is now the last of its new band; the old reference would name another element or
    // none.
    m_selection = {bandRef, static_cast<int>(target.elements.size()) - 1};
    m_currentBand = bandRef;
    emit layoutChanged();
    emit selectionChanged();
    return m_selection;
}

bool ReportLayoutEditor::setSelectedText(const QString& text)
{
    return changeSelected([&](ReportElement& e) {
        if (!hasText(e))
            return false;
        e.text = text;
        return true;
    });
}

bool ReportLayoutEditor::setSelectedField(const QString& field)
{
    const QString name = field.trimmed();
    // A bracket inside the name would end or reopen the placeholder early, and the text would no
    // longer be a single field.
    if (name.isEmpty() || name.contains(QLatin1Char('[')) || name.contains(QLatin1Char(']')))
        return false;
    return setSelectedText(QLatin1Char('[') + name + QLatin1Char(']'));
}

bool ReportLayoutEditor::setSelectedPicture(const QString& picture)
{
    return changeSelected([&](ReportElement& e) {
        e.picture = picture;
        return true;
    });
}

bool ReportLayoutEditor::setSelectedAlignment(ReportElement::Alignment alignment)
{
    return changeSelected([&](ReportElement& e) {
        e.alignment = alignment;
        return true;
    });
}

bool ReportLayoutEditor::setSelectedFontSize(double points)
{
    return changeSelected([&](ReportElement& e) {
        // Both limits are allowed: 4 and 72 points pass.
        if (points < kMinFontSize || points > kMaxFontSize)
            return false;
        e.fontSize = points;
        return true;
    });
}

bool ReportLayoutEditor::setSelectedBold(bool bold)
{
    return changeSelected([&](ReportElement& e) {
        e.bold = bold;
        return true;
    });
}

bool ReportLayoutEditor::setSelectedWordWrap(bool wrap)
{
    return changeSelected([&](ReportElement& e) {
        e.wordWrap = wrap;
        return true;
    });
}

bool ReportLayoutEditor::setSelectedPenWidth(double mm)
{
    return changeSelected([&](ReportElement& e) {
        if (mm < 0)
            return false;
        e.penWidthMm = mm;
        return true;
    });
}

bool ReportLayoutEditor::setSelectedImage(const QByteArray& data)
{
    return changeSelected([&](ReportElement& e) {
        // The bytes are decoded once as a test, so empty or unreadable data is refused and the
        // present picture stays. What is stored is the original data, not the decoded image.
        if (e.kind != ReportElement::Kind::Image || QImage::fromData(data).isNull())
            return false;
        e.imageData = data;
        return true;
    });
}

bool ReportLayoutEditor::setSelectedBarcodeType(ReportElement::BarcodeType type)
{
    return changeSelected([&](ReportElement& e) {
        if (e.kind != ReportElement::Kind::Barcode)
            return false;
        e.barcodeType = type;
        return true;
    });
}

// Gives the field name when the whole text is one placeholder, otherwise an empty string. "[ NAME
// ]" gives "NAME", while "Total: [NAME]" and "[SUM(NAME)]" give nothing because of the extra
// characters.
QString ReportLayoutEditor::fieldOf(const QString& text)
{
    static const QRegularExpression single(QStringLiteral("^\\[\\s*(\\w+)\\s*\\]$"));
    const QRegularExpressionMatch match = single.match(text);
    if (!match.hasMatch())
        return {};
    const QString name = match.captured(1);
    // These have the form of a field but are filled in by the report itself. The comparison
    // respects case, so "[page]" still counts as a field.
    for (const char* system : {"PAGE", "PAGES", "DATE", "TIME", "COUNT"})
        if (name == QLatin1String(system))
            return {};
    return name;
}

bool ReportLayoutEditor::hasText(const ReportElement& element)
{
    return element.kind == ReportElement::Kind::Text || element.kind == ReportElement::Kind::Barcode;
}

// ---- Undo ----

void ReportLayoutEditor::remember()
{
    // Between beginGesture and endGesture only the first change stores a snapshot. A drag that
    // moves an element fifty times is therefore undone in one step, and a gesture without changes
    // leaves none.
    if (m_inGesture) {
        if (m_gestureRemembered)
            return;
        m_gestureRemembered = true;
    }
    // The selection and band are stored with the layout because their indices make sense only for
    // that state.
    m_history.push_back({m_layout, m_selection, m_currentBand});
    // The 201st snapshot pushes out the oldest, so at most the last 200 steps can be undone.
    if (m_history.size() > kHistoryLimit)
        m_history.erase(m_history.begin());
}

bool ReportLayoutEditor::undo()
{
    if (m_history.empty())
        return false;
    // The state being left is not kept, so an undone step cannot be brought back from here.
    Snapshot last = std::move(m_history.back());
    m_history.pop_back();
    m_layout = std::move(last.layout);
    m_selection = last.selection;
    m_currentBand = last.currentBand;
    emit layoutChanged();
    emit selectionChanged();
    return true;
}

void ReportLayoutEditor::beginGesture()
{
    m_inGesture = true;
    m_gestureRemembered = false;
}

void ReportLayoutEditor::endGesture()
{
    // The next change stores a snapshot of its own again.
    m_inGesture = false;
    m_gestureRemembered = false;
}

} // namespace pdv
