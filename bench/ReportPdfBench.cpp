// Rendering a 50-page list report to PDF: layout, drawing and the PDF file,
// as "Imprimir" or the e-mail's "relatorio.pdf" pays for them. The
// reference is generation alone (pages in memory, no file), so that the
// ratio shows what the PDF output costs on top.

#include "BenchSupport.h"

#include "platform/report/ReportEngine.h"
#include "platform/report/ReportMemoryTable.h"
#include "platform/report/ReportPdfWriter.h"
#include "sales/StoreCreditBooklet.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace {

using namespace pdv;

// A4 with 10 mm margins, 5 mm rows below a 10 mm header and above a 10 mm
// footer: 51 rows a page, so 2 550 rows fill 50 pages.
constexpr int kRows = 50 * 51;

// Coordinates are millimetres within the band that holds the element: it sits at the band's top
// and is 5 mm high, exactly the height of a detail row.
ReportElement text(const QString& value, double x, double width, const QString& picture = {})
{
    ReportElement element;
    element.text = value;
    element.rect = QRectF(x, 0, width, 5);
    element.picture = picture;
    return element;
}

const ReportLayout& listLayout()
{
    // Built on the first call and shared by both list benchmarks, so later iterations measure the
    // report and not the building of its layout.
    static const ReportLayout layout = [] {
        ReportLayout built;
        built.pageHeader.heightMm = 10;
        built.pageHeader.elements.push_back(text(QStringLiteral("Relatório de Vendas"), 0, 120));
        // A4's 297 mm less 20 mm of margins and 20 mm of header and footer leaves 257 mm: 51 rows
        // of 5 mm, with 2 mm unused. Changing a band height therefore means changing kRows too.
        built.detail.heightMm = 5;
        built.detail.elements.push_back(text(QStringLiteral("[CD_PRODUTO]"), 0, 25));
        built.detail.elements.push_back(text(QStringLiteral("[TX_PRODUTO]"), 27, 90));
        built.detail.elements.push_back(text(QStringLiteral("[DT_VENDA]"), 120, 25));
        // The last column ends at 150 + 40 = 190 mm, the full width between the 10 mm margins.
        ReportElement value = text(QStringLiteral("[VL_TOTAL]"), 150, 40, QStringLiteral("#,##0.00"));
        value.alignment = ReportElement::Alignment::Right;
        built.detail.elements.push_back(value);
        built.pageFooter.heightMm = 10;
        built.pageFooter.elements.push_back(text(QStringLiteral("Página [PAGE] de [PAGES]"), 0, 60));
        return built;
    }();
    return layout;
}

const ReportMemoryTable& rows()
{
    static const ReportMemoryTable table = [] {
        ReportMemoryTable built({QStringLiteral("CD_PRODUTO"), QStringLiteral("TX_PRODUTO"), QStringLiteral("DT_VENDA"),
                                 QStringLiteral("VL_TOTAL")});
        // Values depend on the row number alone, so every run lays out the same text: row 0 is
        // 000001 with 12.34, the last is 002550 with 31467.00.
        for (int row = 0; row < kRows; ++row)
            built.appendRow({QStringLiteral("%1").arg(row + 1, 6, 10, QLatin1Char('0')),
                             QStringLiteral("Produto de teste número %1").arg(row + 1), QDate(2024, 3, 5),
                             12.34 * (row + 1)});
        return built;
    }();
    return table;
}

void BM_GenerateOnly(benchmark::State& state)
{
    for (auto _ : state) {
        ReportRun run = ReportEngine(listLayout(), &rows()).run();
        // The page count guards the workload: a time for any other number of pages could not be
        // compared with the PDF benchmark's.
        if (run.pages.size() != 50)
            state.SkipWithError("expected 50 pages");
        benchmark::DoNotOptimize(run);
    }
}
BENCHMARK(BM_GenerateOnly)->Unit(benchmark::kMillisecond);

void BM_RenderFiftyPagesToPdf(benchmark::State& state)
{
    // The folder and its PDF are deleted when this object goes out of scope, so it has to outlive
    // the loop and the size query in the closing note.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("relatorio.pdf"));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const ReportRun run = ReportEngine(listLayout(), &rows()).run();
        const ReportStatus status = ReportPdfWriter::write(run.pages, path);
        if (!status.ok || run.pages.size() != 50)
            state.SkipWithError("PDF not written");
        // Manual time is given in seconds, so 250 000 000 ns becomes 0.25. The clock is read
        // before `run` is destroyed, which leaves freeing the pages out of the figure.
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
    bench::note(QStringLiteral("50 pages to %1 (%2 bytes)").arg(path).arg(QFileInfo(path).size()));
}
BENCHMARK(BM_RenderFiftyPagesToPdf)->Unit(benchmark::kMillisecond)->UseManualTime();

// The store-credit booklet: framed coupons of twenty texts and lines each,
// six a page, so 300 instalments fill 50 pages.
void BM_StoreCreditBookletFiftyPagesToPdf(benchmark::State& state)
{
    // Each appended row below lists its values in this column order.
    ReportMemoryTable instalments({QStringLiteral("CD_CLIENTE"), QStringLiteral("TX_NOME"), QStringLiteral("CD_DEBITO"),
                                   QStringLiteral("DT_EMISSAO"), QStringLiteral("DT_VENCIMENTO"),
                                   QStringLiteral("VL_DOCUMENTO"), QStringLiteral("NR_PARCELA"),
                                   QStringLiteral("NR_PARCELAS")});
    // Twelve rows make one debt, giving 25 debts in all. Row 13 is 000002-2, instalment 2 of 12,
    // due 14 February 2027, for 1247.56.
    for (int row = 0; row < 300; ++row)
        instalments.appendRow({QStringLiteral("000123"), QStringLiteral("MARIA DA CONCEIÇÃO"),
                               QStringLiteral("%1-%2").arg(row / 12 + 1, 6, 10, QLatin1Char('0')).arg(row % 12 + 1),
                               QDate(2026, 12, 14), QDate(2027, 1, 14).addMonths(row % 12), 1234.56 + row,
                               row % 12 + 1, 12});
    // Made before the loop, so no iteration's time includes building the booklet's layout.
    const ReportLayout layout = StoreCreditBooklet::Layout();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("relatorio.pdf"));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const ReportRun run = ReportEngine(layout, &instalments).run();
        const ReportStatus status = ReportPdfWriter::write(run.pages, path);
        if (!status.ok || run.pages.size() != 50)
            state.SkipWithError("booklet PDF not written");
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
    bench::note(QStringLiteral("booklet, 50 pages (%1 bytes)").arg(QFileInfo(path).size()));
}
BENCHMARK(BM_StoreCreditBookletFiftyPagesToPdf)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

// Fonts and PDF painting need the GUI application object, not the core one
// that BenchSupport's runBenchmarks creates.
int main(int argc, char** argv)
{
    // This must precede the QGuiApplication constructor, which chooses the platform plugin.
    // Offscreen lets the program run without a display; a value already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt takes its own options out of argc and argv here and the benchmark library then takes its
    // flags, so what remains for the check below is unknown to both.
    QGuiApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
