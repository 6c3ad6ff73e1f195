#pragma once

namespace pdv {

class dtmSistema;
class ReportDataSource;
class ReportLayout;

// Previews a report in frmVisualizarRelatorio, modally, and frees the
// window when it closes. `builtIn` carries the report's template name; the
// source (null: no rows) must outlive the call.
void ShowReport(dtmSistema& sistema, const ReportLayout& builtIn, const ReportDataSource* source);

} // namespace pdv
