#pragma once

#include "platform/report/ReportLayout.h"

namespace pdv {

class Dataset;

// The layouts of the reports as kept in SIS_RELATORIOS, one row per report
// keyed by its template name (TX_RELATORIO), the layout's JSON in
// TL_RELATORIO. A layout edited by the user and saved there replaces the
// built-in one wherever the report is printed.
//
// The dataset is the system's tblRelatorios; the store opens it (or reads
// it again, since another window may have saved a layout since) and leaves
// it open.
class ReportLayoutStore {
public:
    explicit ReportLayoutStore(Dataset& table) : m_table(table) {}

    // The layout to print for a report whose built-in layout is `builtIn`
    // (its name is the template name): the stored one when the row exists
    // and holds a readable layout, the built-in one otherwise. The first
    // time a report is seen its row is added with the built-in layout, so
    // that the user has something to edit. A database error (already shown
    // by the connection) leaves the built-in layout in use.
    ReportLayout layoutFor(const ReportLayout& builtIn);

    // Saves `layout` in the row of its name, adding the row when missing.
    bool save(const ReportLayout& layout);

private:
    bool openTable();
    bool locate(const QString& templateName);

    Dataset& m_table;
};

} // namespace pdv
