#include "ReportEngine.h"

#include "ReportBarcode.h"
#include "ReportLayoutEditor.h"
#include "ReportValueKind.h"

#include "platform/text/Clock.h"

namespace pdv {

namespace {

QStringList groupFields(const ReportLayout& layout)
{
    QStringList fields;
    for (const ReportGroup& group : layout.groups)
        fields.append(group.field);
    return fields;
}

// Fits an image into `box` keeping its aspect, centred.
QRectF fitted(const QRectF& box, const QSize& imageSize)
{
    if (imageSize.isEmpty())
        return box;
    QSizeF size = QSizeF(imageSize).scaled(box.size(), Qt::KeepAspectRatio);
    return {box.x() + (box.width() - size.width()) / 2, box.y() + (box.height() - size.height()) / 2, size.width(),
            size.height()};
}

// Some rows of another source, in the order given.
class SelectedRows final : public ReportDataSource {
public:
    SelectedRows(const ReportDataSource* source, std::vector<int> rows) : m_source(source), m_rows(std::move(rows)) {}

    int rowCount() const override { return static_cast<int>(m_rows.size()); }
    QVariant value(int row, const QString& field) const override
    {
        if (!m_source || row < 0 || row >= rowCount())
            return {};
        return m_source->value(m_rows[static_cast<size_t>(row)], field);
    }

private:
    const ReportDataSource* m_source;
    std::vector<int> m_rows;
};

// A link value as the index compares it: a key read from the database as a
// double matches the same key held as an integer in memory.
QString linkKey(const QVariant& value)
{
    if (value.isNull())
        return {};
    return IsReportNumber(value) ? QString::number(value.toDouble(), 'g', 17) : value.toString();
}

} // namespace

// The rows one sub-report prints under one detail row; the pipeline reads
// the selection, so both live and move together.
struct ReportEngine::SubReportRows {
    SubReportRows(const ReportDataSource* source, std::vector<int> rows)
        : selection(source, std::move(rows)), pipeline(&selection, {})
    {
    }
    SelectedRows selection;
    ReportDataPipeline pipeline;
};

ReportEngine::ReportEngine(const ReportLayout& layout, const ReportDataSource* source)
    : m_layout(layout), m_source(source), m_data(source, groupFields(layout))
{
}

ReportEngine::~ReportEngine() = default;

ReportRun ReportEngine::run()
{
    ReportRun result;
    if (!m_printedAt.isValid())
        m_printedAt = Clock::instance().now();
    m_plans.clear();
    m_subReportRows.clear();
    m_detailIndexes.assign(m_layout.subReports.size(), std::nullopt);
    if (layOut() && draw(&result.pages))
        return result;
    result.pages.clear();
    result.cancelled = true;
    result.status = ReportStatus::failure(QStringLiteral("Relatório cancelado."));
    return result;
}

bool ReportEngine::checkpoint(ReportProgress::Phase phase, int done, int total)
{
    if (m_progress)
        m_progress(ReportProgress{phase, done, total});
    return !m_cancelled;
}

static double bottomOfBody(const ReportLayout& layout)
{
    const ReportPageSetup& setup = layout.page;
    return setup.pageSizeMm().height() - setup.marginBottomMm - layout.pageFooter.heightMm;
}

void ReportEngine::startPage()
{
    m_plans.emplace_back();
    m_y = m_layout.page.marginTopMm;
    m_column = 0;
    // The page header's rows are known only when the page is full; they are
    // set when the page is drawn.
    place(m_layout.pageHeader, -1, 0, -1);
}

void ReportEngine::place(const ReportBand& band, int row, int firstRow, int lastRow, const ReportDataPipeline* data)
{
    if (!band.isPrinted())
        return;
    const bool sideBySide = &band == &m_layout.detail && band.columns > 1;
    if (sideBySide && m_column > 0) {
        const ReportPageSetup& setup = m_layout.page;
        const double printable = setup.pageSizeMm().width() - setup.marginLeftMm - setup.marginRightMm;
        m_plans.back().bands.push_back(
            Placement{&band, m_lineY, row, firstRow, lastRow, m_column * band.columnPitchMm(printable)});
        m_column = (m_column + 1) % band.columns;
        return;
    }
    if (&band != &m_layout.pageHeader)
        m_column = 0;
    PagePlan& plan = m_plans.back();
    const bool onlyHeader = plan.bands.empty() || (plan.bands.size() == 1 && plan.bands.front().band == &m_layout.pageHeader);
    // A band taller than a whole page is printed (and cut) rather than
    // pushed from page to page for ever.
    if (&band != &m_layout.pageHeader && m_y + band.heightMm > bottomOfBody(m_layout) + 1e-9 && !onlyHeader) {
        startPage();
        return place(band, row, firstRow, lastRow, data);
    }
    m_plans.back().bands.push_back(Placement{&band, m_y, row, firstRow, lastRow, 0, data});
    if (sideBySide) {
        m_lineY = m_y;
        m_column = 1;
    }
    m_y += band.heightMm;
}

bool ReportEngine::layOut()
{
    const int rows = m_data.rowCount();
    const int groups = m_data.groupCount();
    startPage();
    place(m_layout.title, rows > 0 ? 0 : -1, 0, rows - 1);
    for (int row = 0; row < rows; ++row) {
        if (!checkpoint(ReportProgress::Phase::Layout, row, rows))
            return false;
        for (int level = 0; level < groups; ++level)
            if (m_data.startsGroup(level, row))
                place(m_layout.groups[static_cast<size_t>(level)].header, row, row, m_data.groupLastRow(level, row));
        place(m_layout.detail, row, 0, row);
        PagePlan& plan = m_plans.back();
        if (plan.firstDetailRow < 0)
            plan.firstDetailRow = row;
        plan.lastDetailRow = row;
        placeSubReports(row);
        for (int level = groups - 1; level >= 0; --level) {
            if (!m_data.endsGroup(level, row))
                continue;
            int first = row;
            while (first > 0 && !m_data.startsGroup(level, first))
                --first;
            place(m_layout.groups[static_cast<size_t>(level)].footer, row, first, row);
        }
    }
    place(m_layout.summary, rows - 1, 0, rows - 1);
    return checkpoint(ReportProgress::Phase::Layout, rows, rows);
}

void ReportEngine::placeSubReports(int row)
{
    for (size_t index = 0; index < m_layout.subReports.size(); ++index) {
        const ReportSubReport& subReport = m_layout.subReports[index];
        const ReportDataSource* detail = m_source ? m_source->detailSource(subReport.source) : nullptr;
        std::vector<int> rows = detail ? subReportRows(index, *detail, row) : std::vector<int>();
        m_subReportRows.push_back(std::make_unique<SubReportRows>(detail, std::move(rows)));
        const ReportDataPipeline* data = &m_subReportRows.back()->pipeline;
        const int count = data->rowCount();
        place(subReport.header, count > 0 ? 0 : -1, 0, count - 1, data);
        for (int detailRow = 0; detailRow < count; ++detailRow)
            place(subReport.detail, detailRow, 0, detailRow, data);
        place(subReport.summary, count - 1, 0, count - 1, data);
    }
}

std::vector<int> ReportEngine::subReportRows(size_t index, const ReportDataSource& detail, int row)
{
    const ReportSubReport& subReport = m_layout.subReports[index];
    if (!subReport.isLinked()) {
        std::vector<int> all(static_cast<size_t>(detail.rowCount()));
        for (int detailRow = 0; detailRow < detail.rowCount(); ++detailRow)
            all[static_cast<size_t>(detailRow)] = detailRow;
        return all;
    }
    std::optional<DetailIndex>& byKey = m_detailIndexes[index];
    if (!byKey) {
        byKey.emplace();
        for (int detailRow = 0; detailRow < detail.rowCount(); ++detailRow) {
            const QString key = linkKey(detail.value(detailRow, subReport.detailField));
            if (!key.isNull())
                (*byKey)[key].push_back(detailRow);
        }
    }
    // A master row without a link value has no details, even when some
    // detail rows lack theirs too.
    const QString key = linkKey(m_data.value(row, subReport.masterField));
    return key.isNull() ? std::vector<int>() : byKey->value(key);
}

bool ReportEngine::draw(std::vector<ReportPage>* pages)
{
    const int pageCount = static_cast<int>(m_plans.size());
    const QSizeF size = m_layout.page.pageSizeMm();
    const double footerY = bottomOfBody(m_layout);
    for (int index = 0; index < pageCount; ++index) {
        if (!checkpoint(ReportProgress::Phase::Drawing, index, pageCount))
            return false;
        const PagePlan& plan = m_plans[static_cast<size_t>(index)];
        // A page without detail rows covers the empty range 0..-1.
        const int firstRow = plan.firstDetailRow < 0 ? 0 : plan.firstDetailRow;
        const int lastRow = plan.firstDetailRow < 0 ? -1 : plan.lastDetailRow;
        ReportPage page;
        page.sizeMm = size;
        for (Placement placement : plan.bands) {
            if (placement.band == &m_layout.pageHeader) {
                placement.row = plan.firstDetailRow;
                placement.firstRow = firstRow;
                placement.lastRow = lastRow;
            }
            drawBand(placement, index + 1, pageCount, &page);
        }
        if (m_layout.pageFooter.isPrinted())
            drawBand(Placement{&m_layout.pageFooter, footerY, plan.lastDetailRow, firstRow, lastRow},
                     index + 1, pageCount, &page);
        pages->push_back(std::move(page));
    }
    return checkpoint(ReportProgress::Phase::Drawing, pageCount, pageCount);
}

void ReportEngine::drawBand(const Placement& placement, int pageNumber, int pageCount, ReportPage* page)
{
    ReportExpressionContext context;
    context.data = placement.data ? placement.data : &m_data;
    context.row = placement.row;
    context.firstRow = placement.firstRow;
    context.lastRow = placement.lastRow;
    context.page = pageNumber;
    context.pages = pageCount;
    context.printedAt = m_printedAt;
    const QPointF origin(m_layout.page.marginLeftMm + placement.x, placement.y);
    for (const ReportElement& element : placement.band->elements)
        drawElement(element, origin, context, page);
}

void ReportEngine::drawElement(const ReportElement& element, const QPointF& origin,
                               const ReportExpressionContext& context, ReportPage* page)
{
    ReportDrawCommand command = ReportDrawCommand::styledAs(element, origin);
    switch (element.kind) {
    case ReportElement::Kind::Text:
        command.kind = ReportDrawCommand::Kind::Text;
        command.text = m_expander.expand(element.text, element.picture, context);
        break;
    case ReportElement::Kind::Line:
    case ReportElement::Kind::Box:
        break;
    case ReportElement::Kind::Image: {
        QImage image;
        const QString field = ReportLayoutEditor::fieldOf(element.text);
        if (element.imageData.isEmpty() && !field.isEmpty() && context.row >= 0) {
            // A picture kept in the data (a company's logo) changes with the row.
            image = QImage::fromData(m_data.value(context.row, field).toByteArray());
        } else {
            // Decoded once per element, not once per band printed.
            auto cached = m_images.find(&element);
            if (cached == m_images.end())
                cached = m_images.insert(&element, QImage::fromData(element.imageData));
            image = *cached;
        }
        if (image.isNull())
            return;
        command.kind = ReportDrawCommand::Kind::Image;
        command.rectMm = fitted(command.rectMm, image.size());
        command.image = std::move(image);
        break;
    }
    case ReportElement::Kind::Barcode: {
        const QString data = m_expander.expand(element.text, {}, context);
        // A field without a value on this row (a blank label, a product
        // without that code) has nothing to encode: the place stays empty.
        if (data.isEmpty() && !element.text.isEmpty())
            return;
        const ReportBarcodeImage barcode = ReportBarcode::render(element.barcodeType, data);
        if (!barcode.ok()) {
            // The page shows the fault where the bar code belongs.
            command.kind = ReportDrawCommand::Kind::Text;
            command.text = barcode.error;
            command.wordWrap = true;
            break;
        }
        command.kind = ReportDrawCommand::Kind::Image;
        command.image = barcode.image;
        command.sharpImage = true;
        break;
    }
    }
    page->commands.push_back(std::move(command));
}

} // namespace pdv
