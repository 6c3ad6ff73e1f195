#pragma once

#include "ReportDataPipeline.h"

#include "platform/text/FormatSettings.h"

#include <QDateTime>
#include <QString>

namespace pdv {

// What a text element can refer to where it is printed: the row its fields
// come from, the rows its SUM and COUNT cover, the page and the time of
// printing.
struct ReportExpressionContext {
    const ReportDataPipeline* data = nullptr;
    int row = -1;              // the row of [FIELD]; -1: none (fields print empty)
    int firstRow = 0;          // the rows of [SUM(...)] and [COUNT], inclusive;
    int lastRow = -1;          // last < first: none
    int page = 0;
    int pages = 0;
    QDateTime printedAt;
};

// Expands the expressions in brackets of a text element:
//   [FIELD]       the field's value in the context's row
//   [SUM(FIELD)]  the sum of the field over the context's rows (in Currency,
//                 four decimals, as money is summed everywhere)
//   [COUNT]       how many rows the context covers, always as a plain
//                 integer (the element's picture is for its values)
//   [PAGE] [PAGES] the page number and the number of pages
//   [DATE] [TIME] the date (dd/mm/yyyy) and time (hh:mm:ss) of printing
//   [[            a literal "["
// An element's picture formats every number it shows with FormatFloat
// ("#,##0.00") and every date with a Qt date picture ("dd/MM/yyyy"); with
// no picture numbers show their shortest decimal text and dates dd/mm/yyyy.
// A "[" without its "]" is printed as it stands.
class ReportTextExpander {
public:
    explicit ReportTextExpander(const FormatSettings& settings = FormatSettings::standard()) : m_settings(settings) {}

    QString expand(const QString& text, const QString& picture, const ReportExpressionContext& context) const;
    // One value as an element shows it.
    QString formatValue(const QVariant& value, const QString& picture) const;

private:
    QString evaluate(const QString& expression, const QString& picture, const ReportExpressionContext& context) const;

    FormatSettings m_settings;
};

} // namespace pdv
