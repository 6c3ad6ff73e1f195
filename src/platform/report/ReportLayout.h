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

// The layout of a banded report: the paper, and the bands printed in this
// order:
//   page header   at the top of every page
//   title         once, on the first page below the page header
//   group headers outermost first, when a group starts
//   detail        once per row of the data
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
    ReportBand summary;
    ReportBand pageFooter;

    QByteArray toJson() const;
    // The layout of `json`; a text that is not a layout leaves `*layout`
    // untouched and says why ("Layout de relatório inválido: ...").
    static ReportStatus fromJson(const QByteArray& json, ReportLayout* layout);

    bool operator==(const ReportLayout&) const = default;
};

} // namespace pdv
