#pragma once

#include "ReportBand.h"
#include "ReportPageSetup.h"
#include "ReportStatus.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace pdv {

// A group of detail rows that share the value of `field`: its header prints
// before the first row of each group and its footer after the last, with
// the group's sums and counts.
struct ReportGroup {
    QString field;
    ReportBand header;
    ReportBand footer;

    bool operator==(const ReportGroup&) const = default;
};

// A list of detail rows printed under each row of the report's own data
// (the references of a customer under the customer): the rows of the
// source named `source` (ReportDataSource::detailSource) whose
// `detailField` equals the printing row's `masterField`, or every row of
// that source when the link fields are empty. The header prints once
// before the rows and the summary once after them, with the sums and
// counts of those rows; both print even when there are no rows, so that an
// empty list still shows its heading and its zero totals.
struct ReportSubReport {
    QString source;
    QString masterField;
    QString detailField;
    ReportBand header;
    ReportBand detail;
    ReportBand summary;

    bool isLinked() const { return !masterField.isEmpty() && !detailField.isEmpty(); }
    bool operator==(const ReportSubReport&) const = default;
};

// The layout of a banded report: the paper, and the bands printed in this
// order:
//   page header   at the top of every page
//   title         once, on the first page below the page header
//   group headers outermost first, when a group starts
//   detail        once per row of the data
//   sub-reports   in their order, under each detail row
//   group footers innermost first, when a group ends
//   summary       once, after the last row
//   page footer   at the bottom of every page
//
// A layout is a value; it is stored as a JSON text (toJson) by the report's
// template name, and fromJson(toJson()) gives back an equal layout.
class ReportLayout {
public:
    QString name;
    ReportPageSetup page;
    ReportBand pageHeader;
    ReportBand title;
    std::vector<ReportGroup> groups; // outermost first
    ReportBand detail;
    std::vector<ReportSubReport> subReports;
    ReportBand summary;
    ReportBand pageFooter;

    QByteArray toJson() const;
    // The layout of `json`; a text that is not a layout leaves `*layout`
    // untouched and says why ("Layout de relatório inválido: ...").
    static ReportStatus fromJson(const QByteArray& json, ReportLayout* layout);

    bool operator==(const ReportLayout&) const = default;
};

} // namespace pdv
