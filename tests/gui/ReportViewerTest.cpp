/*
 * Takes the report window from a layout to pages on screen and on paper. Opening a viewer reads
 * the layout from its SIS_RELATORIOS row, or adds that row from the built-in layout, and then
 * builds the pages that the zoom and paging controls show and the print job writes. While it
 * generates or prints, the window is busy and can be cancelled. Those tests therefore depend on
 * when the event loop runs.
 */
#include "GuiFixture.h"

#include "reports/ReportPreview.h"
#include "reports/ReportPrintJob.h"
#include "reports/frmVisualizarRelatorio.h"

#include "platform/report/ReportMemoryTable.h"
#include "platform/ui/PanelStatusBar.h"

#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

namespace pdv::test {
namespace {

// One name serves as the key of the stored row and as the window title.
const QString TemplateName = QStringLiteral("Relatório de Teste");
// This text appears both in the stored JSON and on the page, so replacing it in the row is enough
// to see which layout was printed.
const QString OriginalTitle = QStringLiteral("Título original");

// A title and one detail band per row; 20 mm bands on A4 give three pages
// for 30 rows.
ReportLayout builtInLayout()
{
    ReportLayout layout;
    layout.name = TemplateName;
    ReportElement title;
    title.rect = QRectF(0, 0, 150, 8);
    title.text = OriginalTitle;
    layout.title.heightMm = 10;
    layout.title.elements.push_back(title);
    ReportElement name;
    name.rect = QRectF(0, 0, 100, 6);
    name.text = QStringLiteral("[NOME]");
    // Two pages would need 15 bands each, and 15 x 20 mm is 300 mm, more than the 297 mm height of
    // A4. Three pages need only 10 bands each, which leaves room for the title and margins.
    // Changing this height or the row count changes the page count of 3 that the tests expect.
    layout.detail.heightMm = 20;
    layout.detail.elements.push_back(name);
    return layout;
}

class ReportViewerTest : public GuiFixture {
protected:
    ReportViewerTest()
    {
        // The rows member is declared further down but is already built here, because members are
        // initialised before the constructor's body runs.
        for (int i = 1; i <= 30; ++i)
            rows.appendRow({QStringLiteral("Cliente %1").arg(i)});
    }

    std::unique_ptr<frmVisualizarRelatorio> openViewer()
    {
        auto viewer = std::make_unique<frmVisualizarRelatorio>(*sistema, layout, &rows);
        // The pages are ready when Open returns; tests read them right away without waiting.
        viewer->Open();
        return viewer;
    }

    int storedRows()
    {
        return value(QStringLiteral("SELECT COUNT(*) FROM SIS_RELATORIOS WHERE TX_RELATORIO = ?"), {TemplateName})
            .toInt();
    }
    QByteArray storedJson()
    {
        return value(QStringLiteral("SELECT TL_RELATORIO FROM SIS_RELATORIOS WHERE TX_RELATORIO = ?"), {TemplateName})
            .toByteArray();
    }

    // Reads the page in view, which is the first one only until something moves on. With no page
    // it gives an empty list, so a test fails on its expectation instead of dereferencing null.
    static QStringList firstPageTexts(const frmVisualizarRelatorio& viewer)
    {
        const ReportPage* page = viewer.preview()->currentPageData();
        return page ? page->texts() : QStringList();
    }

    // The viewers get a pointer to rows. As fixture members, the layout and the rows outlive the
    // viewers, which are locals of the tests.
    ReportLayout layout = builtInLayout();
    ReportMemoryTable rows{{QStringLiteral("NOME")}};
};

TEST_F(ReportViewerTest, FirstPreviewStoresTheBuiltInLayoutUnderTheTemplateName)
{
    ASSERT_EQ(storedRows(), 0);
    auto viewer = openViewer();

    EXPECT_EQ(viewer->windowTitle(), TemplateName);
    ASSERT_EQ(storedRows(), 1);
    ReportLayout stored;
    ASSERT_TRUE(ReportLayout::fromJson(storedJson(), &stored).ok);
    // The stored JSON is parsed and compared as a layout, so the check does not depend on how the
    // text is formatted.
    EXPECT_EQ(stored, layout);
    EXPECT_FALSE(value(QStringLiteral("SELECT ID_RELATORIO FROM SIS_RELATORIOS")).isNull());
    EXPECT_TRUE(firstPageTexts(*viewer).contains(OriginalTitle));

    // A second preview finds the row instead of adding another.
    viewer.reset();
    // The returned viewer is destroyed at once; only its effect on the table matters.
    openViewer();
    EXPECT_EQ(storedRows(), 1);
}

TEST_F(ReportViewerTest, NextPreviewPrintsTheLayoutStoredInTheRow)
{
    // This first run stores a valid layout that the cases below can edit.
    openViewer();
    const QByteArray original = storedJson();
    // If the title were stored in escaped form, the replacement below would change nothing and the
    // edited case would test the original layout.
    ASSERT_TRUE(original.contains(OriginalTitle.toUtf8()));

    struct Case {
        const char* what;
        QByteArray json;
        QString expectedTitle;
    };
    // QByteArray::replace works in place, so the edited case alters a copy and leaves original as
    // it was.
    const Case cases[] = {
        {"edited layout", QByteArray(original).replace(OriginalTitle.toUtf8(), QStringLiteral("Título alterado").toUtf8()),
         QStringLiteral("Título alterado")},
        {"unreadable layout keeps the built-in one", QByteArray("isto não é um layout"), OriginalTitle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases overwrite the same row, so the count must still be 1 after each preview.
        ASSERT_TRUE(sql(QStringLiteral("UPDATE SIS_RELATORIOS SET TL_RELATORIO = ? WHERE TX_RELATORIO = ?"),
                        {c.json, TemplateName}));
        auto viewer = openViewer();
        const QStringList texts = firstPageTexts(*viewer);
        EXPECT_TRUE(texts.contains(c.expectedTitle)) << texts.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(viewer->windowTitle(), TemplateName);
        EXPECT_EQ(storedRows(), 1);
    }
}

TEST_F(ReportViewerTest, ZoomButtonsAndTypedZoom)
{
    auto viewer = openViewer();
    showActive(*viewer);
    ReportPreview& preview = *viewer->preview();

    // Opening fits the page's width.
    EXPECT_EQ(preview.zoomMode(), ReportPreview::ZoomMode::PageWidth);
    EXPECT_TRUE(viewer->btnLarguraPagina()->isChecked());
    // The percentage that fits the width depends on the window's size, so the edit is compared
    // with the preview's own figure and not with a constant.
    EXPECT_EQ(viewer->edtZoom()->text(), QString::number(preview.zoomPercent()));

    viewer->btn100()->click();
    EXPECT_EQ(viewer->edtZoom()->text(), QStringLiteral("100"));
    EXPECT_TRUE(viewer->btn100()->isChecked());
    EXPECT_FALSE(viewer->btnLarguraPagina()->isChecked());

    viewer->btnPaginaInteira()->click();
    EXPECT_EQ(preview.zoomMode(), ReportPreview::ZoomMode::WholePage);
    EXPECT_EQ(viewer->edtZoom()->text(), QString::number(preview.zoomPercent()));

    struct Case {
        const char* typed;
        int percent;
    };
    for (const Case& c : {Case{"150", 150}, Case{"abc", 100}, Case{"", 100}, Case{"75", 75}}) {
        SCOPED_TRACE(c.typed);
        // Going back to the whole page gives each case a checked button to clear and a zoom that
        // does not come from the previous case. That shows "abc" and an empty text lead to 100
        // themselves.
        viewer->btnPaginaInteira()->click();
        viewer->edtZoom()->setFocus();
        viewer->edtZoom()->setText(QString::fromUtf8(c.typed));
        QTest::keyClick(viewer->edtZoom(), Qt::Key_Return);
        EXPECT_EQ(preview.zoomPercent(), c.percent);
        EXPECT_EQ(viewer->edtZoom()->text(), QString::number(c.percent));
        // A typed zoom belongs to no button, not even to btn100 when the text falls back to 100.
        for (QToolButton* zoom : {viewer->btnPaginaInteira(), viewer->btnLarguraPagina(), viewer->btn100()})
            EXPECT_FALSE(zoom->isChecked()) << zoom->objectName().toStdString();
    }
}

TEST_F(ReportViewerTest, PagingButtonsAndPageEdit)
{
    auto viewer = openViewer();
    showActive(*viewer);
    ReportPreview& preview = *viewer->preview();
    // The labels and steps below are written for three pages, so going on with another count would
    // only produce misleading failures.
    ASSERT_EQ(preview.pageCount(), 3);
    EXPECT_EQ(viewer->edtPagina()->text(), QStringLiteral("1"));
    EXPECT_EQ(viewer->stbStatus()->panelText(0), QStringLiteral("Página 1 de 3"));

    struct Step {
        QToolButton* button;
        int page;
    };
    // The walk pushes against both ends: going back from page 1 stays on 1, and the third "next"
    // in a row stays on 3. Each step starts from the page the one before it reached.
    const Step steps[] = {
        {viewer->btnPaginaAnterior(), 1}, {viewer->btnProximaPagina(), 2}, {viewer->btnProximaPagina(), 3},
        {viewer->btnProximaPagina(), 3},  {viewer->btnPaginaAnterior(), 2}, {viewer->btnUltimaPagina(), 3},
        {viewer->btnPrimeiraPagina(), 1},
    };
    for (const Step& step : steps) {
        step.button->click();
        SCOPED_TRACE(step.button->objectName().toStdString());
        EXPECT_EQ(preview.currentPage(), step.page);
        EXPECT_EQ(viewer->edtPagina()->text(), QString::number(step.page));
        EXPECT_EQ(viewer->stbStatus()->panelText(0), QStringLiteral("Página %1 de 3").arg(step.page));
    }
    // The pages differ: the last one holds the last rows.
    viewer->btnUltimaPagina()->click();
    EXPECT_TRUE(firstPageTexts(*viewer).contains(QStringLiteral("Cliente 30")));

    viewer->edtPagina()->setFocus();
    // The preview starts on page 3. "2" goes to page 2, "9" is cut down to the last page, 3, and
    // "x" is no number, so page 3 stays in view. The edit is rewritten with the real page each
    // time.
    for (const auto& [typed, page] : {std::pair{"2", 2}, std::pair{"9", 3}, std::pair{"x", 3}}) {
        viewer->edtPagina()->setText(QString::fromUtf8(typed));
        QTest::keyClick(viewer->edtPagina(), Qt::Key_Return);
        EXPECT_EQ(preview.currentPage(), page) << typed;
        EXPECT_EQ(viewer->edtPagina()->text(), QString::number(page)) << typed;
    }
}

TEST_F(ReportViewerTest, WhileGeneratingTheWindowStaysOpenAndCancelStopsTheJob)
{
    auto viewer = openViewer();
    showActive(*viewer);
    EXPECT_FALSE(viewer->btnCancelar()->isEnabled());
    EXPECT_TRUE(viewer->edtZoom()->isEnabled());

    // Each flag starts at the value that would fail its check, so a callback that does not run
    // cannot pass for success.
    bool ran = false;
    bool visibleAfterClose = false;
    bool editsEnabled = true;
    bool cancelEnabled = false;
    // Generate has not started yet, so this callback waits until the job lets events through. It
    // first tries to close the busy window and records its state, then cancels, since after the
    // cancel there would be no busy state left to observe.
    QTimer::singleShot(0, viewer.get(), [&] {
        ran = true;
        viewer->reject();
        visibleAfterClose = viewer->isVisible();
        editsEnabled = viewer->edtPagina()->isEnabled() || viewer->edtZoom()->isEnabled();
        cancelEnabled = viewer->btnCancelar()->isEnabled();
        viewer->btnCancelar()->click();
    });
    // This call returns only after the job has ended, so the callback runs inside it and the
    // locals it refers to are still alive.
    viewer->Generate();

    ASSERT_TRUE(ran);
    EXPECT_TRUE(visibleAfterClose);
    EXPECT_FALSE(editsEnabled);
    EXPECT_TRUE(cancelEnabled);
    EXPECT_EQ(viewer->stbStatus()->panelText(0), QStringLiteral("Relatório cancelado."));
    // The pages of the earlier run stay in view, and the window can close now.
    EXPECT_EQ(viewer->preview()->pageCount(), 3);
    EXPECT_FALSE(viewer->btnCancelar()->isEnabled());
    viewer->reject();
    EXPECT_FALSE(viewer->isVisible());
}

TEST_F(ReportViewerTest, PrintJobWritesEveryPageToTheChosenFile)
{
    auto viewer = openViewer();
    const QString path = programFolder.path() + QStringLiteral("/impresso.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);

    // The file is read straight afterwards, so print must have finished writing it by the time it
    // returns.
    ASSERT_TRUE(ReportPrintJob::print(printer, viewer->preview()->pages()).ok);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // The character after "/Type /Page" is part of each pattern so that the page tree's "/Type
    // /Pages" is not counted. The three patterns cover a line feed, a carriage return and a space.
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 3);

    // Printing no pages is reported as a failure.
    std::vector<ReportPage> none;
    EXPECT_FALSE(ReportPrintJob::print(printer, none).ok);
}

// The window's printing runs as a job: the call returns at once with the
// window busy (no closing, "Cancelar" on), and the pages reach the printer
// while the event loop goes on.
TEST_F(ReportViewerTest, TheWindowPrintsAsAJobAndIsFreeAgainWhenItEnds)
{
    auto viewer = openViewer();
    const QString path = programFolder.path() + QStringLiteral("/janela.pdf");
    // Printing goes on after PrintTo has returned, so the printer is held by a shared pointer that
    // the job can keep.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    // The spy has to be connected before printing starts, or it could miss the signal.
    QSignalSpy printed(viewer.get(), &frmVisualizarRelatorio::printed);

    viewer->PrintTo(printer);
    // No event has been processed since PrintTo returned, so the job cannot have ended yet.
    EXPECT_TRUE(viewer->isBusy());
    EXPECT_TRUE(viewer->btnCancelar()->isEnabled());
    // The wait runs the event loop that the job needs and gives up after 30 seconds. The signal's
    // first argument tells whether printing succeeded.
    ASSERT_TRUE(printed.wait(30000));
    EXPECT_TRUE(printed.first().first().toBool());
    EXPECT_FALSE(viewer->isBusy());
    EXPECT_FALSE(viewer->btnCancelar()->isEnabled());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 3);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
}

} // namespace
} // namespace pdv::test
