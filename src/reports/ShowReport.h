#pragma once

class QWidget;

namespace pdv {

class dtmSistema;
class ReportDataSource;
class ReportLayout;

// Previews a report in frmVisualizarRelatorio, modally, and frees the
// window when it closes. `builtIn` carries the report's template name; the
// source (null: no rows) must outlive the call. The window opens over
// `parent` when one is given.
void ShowReport(dtmSistema& sistema, const ReportLayout& builtIn, const ReportDataSource* source,
                QWidget* parent = nullptr);

} // namespace pdv
