/*
 * Runs the preview window modally from the stack, so it is gone when the function returns.
 */
#include "ShowReport.h"

#include "frmVisualizarRelatorio.h"

namespace pdv {

void ShowReport(dtmSistema& sistema, const ReportLayout& builtIn, const ReportDataSource* source, QWidget* parent)
{
    frmVisualizarRelatorio viewer(sistema, builtIn, source, parent);
    viewer.exec();
}

} // namespace pdv
