#include "ShowReport.h"

#include "frmVisualizarRelatorio.h"

namespace pdv {

void ShowReport(dtmSistema& sistema, const ReportLayout& builtIn, const ReportDataSource* source)
{
    frmVisualizarRelatorio viewer(sistema, builtIn, source);
    viewer.exec();
}

} // namespace pdv
