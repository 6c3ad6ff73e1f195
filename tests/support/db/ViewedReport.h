#pragma once

// A report as the viewer shows it, written to a PDF file, and the
// independent readers of that file (poppler's pdftotext and pdftoppm,
// zbar's zbarimg).

#include "RequiredPart.h"

#include "reports/ReportPreview.h"
#include "reports/frmVisualizarRelatorio.h"

#include "platform/report/ReportPdfWriter.h"

#include <QProcess>
#include <QStandardPaths>

namespace pdv::test {

// Opens the viewer on the report (so the layout stored under its template
// name is the one printed, the first preview storing the built-in one) and
// writes its pages to `path`.
inline ReportStatus WriteViewedReport(dtmSistema& sistema, const ReportLayout& layout, const ReportDataSource* source,
                                      const QString& path)
{
    frmVisualizarRelatorio viewer(sistema, layout, source);
    viewer.Open();
    return ReportPdfWriter::write(viewer.preview()->pages(), path);
}

inline bool HasProgram(const char* name)
{
    return !QStandardPaths::findExecutable(QLatin1String(name)).isEmpty();
}

// The standard output of `program` run with `arguments`; empty, with the
// failure recorded, when it does not end well.
inline QString RunProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    const bool finished = process.waitForFinished(120000);
    EXPECT_TRUE(finished) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of a PDF with its layout kept, blanks run together.
inline QString PdfText(const QString& pdf)
{
    return RunProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).simplified();
}

} // namespace pdv::test

// The readers a PDF check needs, in a test body.
#define PDV_REQUIRE_PDF_TEXT() PDV_REQUIRE_PART(::pdv::test::HasProgram("pdftotext"), "pdftotext (poppler-utils) is missing")
