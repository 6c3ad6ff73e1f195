#pragma once

#include "platform/report/ReportLayout.h"
#include "platform/report/ReportMemoryTable.h"

#include <QStringList>

namespace pdv {

// A slip printed through the system printer instead of the slip printer:
// one page layout (A4 without margins) whose detail band prints the field
// TX_LINHA of each row in Courier New 10, and the rows of the slip's lines.
class TextLinesReport {
public:
    static ReportLayout Layout(const QString& templateName);
    static ReportMemoryTable Rows(const QStringList& lines);
    static const QString LineField; // "TX_LINHA"
};

} // namespace pdv
