/*
 * Shows a report on screen and lets the user print, mail, edit or cancel it. The first time the
 * window appears, Open fetches the stored layout and Generate runs the engine over the data
 * source, handing the finished pages to the preview; printing and mailing use those same pages.
 * Generation runs on the window's own thread and keeps it responsive by processing events, while
 * printing runs on a thread of its own and reports back through queued calls. The buttons stay
 * clickable meanwhile, so Generate, Print, PrintTo and Edit return at once when isBusy() holds.
 */
#include "frmVisualizarRelatorio.h"

#include "ReportLayoutStore.h"
#include "ReportMailPanel.h"
#include "ReportPreview.h"
#include "ReportPrintJob.h"
#include "frmEditarRelatorio.h"

#include "data/dtmSistema.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPdfWriter.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FormKeyFilter.h"
#include "platform/ui/PanelStatusBar.h"
#include "platform/ui/ScreenCursor.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace pdv {

frmVisualizarRelatorio::frmVisualizarRelatorio(dtmSistema& sistema, const ReportLayout& builtIn,
                                               const ReportDataSource* source, QWidget* parent)
    : mstMaster(sistema, QStringLiteral("frmVisualizarRelatorio"), parent), m_layout(builtIn), m_source(source)
{
    setWindowTitle(builtIn.name);
    buildWindow();
    connectControls();
    setBusy(false);
}

frmVisualizarRelatorio::~frmVisualizarRelatorio()
{
    // A print job still running is stopped at its next page; its outcome is
    // no longer anybody's.
    if (m_printJob) {
        // The job's thread reads m_cancelPrint and posts to this window, so the destructor has to
        // wait until it has ended.
        m_cancelPrint = true;
        m_printJob->wait();
    }
}

QToolButton* frmVisualizarRelatorio::addButton(const QString& name, const QString& text, const QString& tip)
{
    auto* button = new QToolButton(m_toolBar);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(tip.isEmpty() ? text : tip);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_toolBar->layout()->addWidget(button);
    return button;
}

void frmVisualizarRelatorio::buildWindow()
{
    m_toolBar = new QWidget(body());
    auto* bar = new QHBoxLayout(m_toolBar);
    bar->setContentsMargins(0, 0, 0, 0);

    m_print = addButton(QStringLiteral("btnImprimir"), QStringLiteral("Imprimir Windows"), {});
    m_wholePage = addButton(QStringLiteral("btnPaginaInteira"), QStringLiteral("Página Inteira"), {});
    m_firstPage = addButton(QStringLiteral("btnPrimeiraPagina"), QStringLiteral("Primeira Página"), {});
    m_priorPage = addButton(QStringLiteral("btnPaginaAnterior"), QStringLiteral("Página Anterior"), {});
    m_pageEdit = new QLineEdit(m_toolBar);
    m_pageEdit->setObjectName(QStringLiteral("edtPagina"));
    bar->addWidget(m_pageEdit);
    m_nextPage = addButton(QStringLiteral("btnProximaPagina"), QStringLiteral("Próxima Página"), {});
    m_lastPage = addButton(QStringLiteral("btnUltimaPagina"), QStringLiteral("Última Página"), {});
    m_pageWidth = addButton(QStringLiteral("btnLarguraPagina"), QStringLiteral("Largura da Página"), {});
    m_hundred = addButton(QStringLiteral("btn100"), QStringLiteral("100%"), {});
    m_zoomEdit = new QLineEdit(m_toolBar);
    m_zoomEdit->setObjectName(QStringLiteral("edtZoom"));
    bar->addWidget(m_zoomEdit);
    m_email = addButton(QStringLiteral("btnEmail"), QStringLiteral("Enviar Relatório por E-Mail"), {});
    m_edit = addButton(QStringLiteral("btnEditar"), QStringLiteral("Editar"), QStringLiteral("Editar o Relatório"));
    m_cancel = addButton(QStringLiteral("btnCancelar"), QStringLiteral("Cancelar"), QStringLiteral("Cancelar o Relatório"));
    bar->addStretch();

    for (QLineEdit* edit : {m_pageEdit, m_zoomEdit}) {
        edit->setFixedWidth(48);
        edit->setAlignment(Qt::AlignRight);
        // Enter applies the typed value instead of moving to the next control.
        edit->setProperty(FormKeyFilter::GridEditorProperty, true);
    }
    for (QToolButton* zoom : {m_wholePage, m_pageWidth, m_hundred})
        zoom->setCheckable(true);

    m_preview = new ReportPreview(body());
    m_preview->setObjectName(QStringLiteral("pvwRelatorio"));
    m_preview->setMinimumSize(820, 560);

    // "Enviar Relatório por E-Mail" shows and hides the e-mail panel, which
    // sends the pages in view.
    m_mailPanel = new ReportMailPanel(
        [this](const QString& path) { return ReportPdfWriter::write(m_preview->pages(), path, m_layout.name); }, body());
    // The subject is taken once from the built-in layout, whereas the lambda above reads the pages
    // and the name when it is called.
    m_mailPanel->setSubject(m_layout.name);
    m_mailPanel->hide();
    // isHidden tells whether the panel itself was hidden, whatever the state of the window, so
    // each click reverses the last one.
    connect(m_email, &QToolButton::clicked, m_mailPanel, [this] { m_mailPanel->setVisible(m_mailPanel->isHidden()); });

    auto* layout = new QVBoxLayout(body());
    layout->addWidget(m_toolBar);
    layout->addWidget(m_mailPanel);
    layout->addWidget(m_preview);
}

void frmVisualizarRelatorio::connectControls()
{
    connect(m_print, &QToolButton::clicked, this, &frmVisualizarRelatorio::Print);
    connect(m_firstPage, &QToolButton::clicked, m_preview, &ReportPreview::firstPage);
    connect(m_priorPage, &QToolButton::clicked, m_preview, &ReportPreview::priorPage);
    connect(m_nextPage, &QToolButton::clicked, m_preview, &ReportPreview::nextPage);
    connect(m_lastPage, &QToolButton::clicked, m_preview, &ReportPreview::lastPage);
    connect(m_wholePage, &QToolButton::clicked, this, [this] {
        chooseZoomButton(m_wholePage);
        m_preview->setZoomMode(ReportPreview::ZoomMode::WholePage);
    });
    connect(m_pageWidth, &QToolButton::clicked, this, [this] {
        chooseZoomButton(m_pageWidth);
        m_preview->setZoomMode(ReportPreview::ZoomMode::PageWidth);
    });
    connect(m_hundred, &QToolButton::clicked, this, [this] {
        chooseZoomButton(m_hundred);
        m_preview->setZoomPercent(100);
    });
    connect(m_pageEdit, &QLineEdit::returnPressed, this, &frmVisualizarRelatorio::applyTypedPage);
    connect(m_zoomEdit, &QLineEdit::returnPressed, this, &frmVisualizarRelatorio::applyTypedZoom);
    connect(m_cancel, &QToolButton::clicked, this, &frmVisualizarRelatorio::cancelJob);
    connect(m_edit, &QToolButton::clicked, this, &frmVisualizarRelatorio::Edit);
    connect(m_preview, &ReportPreview::viewChanged, this, &frmVisualizarRelatorio::showView);
}

void frmVisualizarRelatorio::showEvent(QShowEvent* event)
{
    mstMaster::showEvent(event);
    // After the window is on screen, so that the hourglass and the
    // progress show over it rather than over the window that opened it.
    if (!m_opened)
        QTimer::singleShot(0, this, &frmVisualizarRelatorio::Open);
}

void frmVisualizarRelatorio::Open()
{
    // Several show events can each queue a call before the first one runs; the flag lets one
    // through.
    if (m_opened)
        return;
    m_opened = true;
    ScreenCursor::ShowHourglass();
    m_layout = ReportLayoutStore(sistema().tblRelatorios).layoutFor(m_layout);
    m_preview->setPaperSizeMm(m_layout.page.pageSizeMm());
    chooseZoomButton(m_pageWidth);
    m_preview->setZoomMode(ReportPreview::ZoomMode::PageWidth);
    Generate();
    ScreenCursor::ShowNormal();
}

void frmVisualizarRelatorio::Generate()
{
    if (isBusy())
        return;
    ReportEngine engine(m_layout, m_source);
    engine.setProgressHandler([this](const ReportProgress& progress) {
        showStatus(progress.phase == ReportProgress::Phase::Layout
                       ? QStringLiteral("Preparando o relatório... %1 de %2").arg(progress.done).arg(progress.total)
                       : QStringLiteral("Gerando página %1 de %2").arg(progress.done).arg(progress.total));
        // Lets a click on "Cancelar" through while the pages are generated.
        QCoreApplication::processEvents();
    });
    // Points at a local object: cancelJob reaches the engine through it from within processEvents
    // while run is on the stack, and it has to be cleared before this function returns.
    m_engine = &engine;
    setBusy(true);
    ReportRun run = engine.run();
    m_engine = nullptr;
    setBusy(false);

    // A cancelled or failed run returns before setPages, so the preview keeps the pages it had.
    // Cancelling is the user's choice and shows no dialog.
    if (run.cancelled) {
        showStatus(QStringLiteral("Relatório cancelado."));
        return;
    }
    if (!run.status.ok) {
        showStatus(run.status.message);
        Dialogs::instance().message(run.status.message, Dialogs::Kind::Error);
        return;
    }
    m_preview->setPages(std::move(run.pages));
}

void frmVisualizarRelatorio::Print()
{
    if (isBusy() || m_preview->pageCount() == 0)
        return;
    // Shared because the print thread still uses the printer after this function has returned.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(m_layout.name);
    QPrintDialog dialog(printer.get(), this);
    dialog.setWindowTitle(QStringLiteral("Imprimir"));
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(1, m_preview->pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintTo(std::move(printer));
}

void frmVisualizarRelatorio::PrintTo(std::shared_ptr<QPrinter> printer)
{
    if (isBusy() || m_preview->pageCount() == 0)
        return;
    m_printing = true;
    // Cleared before the thread starts, or a cancel from an earlier print would stop this one at
    // its first page.
    m_cancelPrint = false;
    setBusy(true);
    // The lambda runs on the new thread. It holds its own copy of the pages, so a later change of
    // the preview does not affect the print, and it touches no widget: progress and outcome are
    // posted to the window's thread.
    m_printJob = QThread::create([this, printer, pages = m_preview->pages()] {
        const ReportStatus status = ReportPrintJob::print(*printer, pages, [this](int page, int count) {
            QMetaObject::invokeMethod(
                this, [this, page, count] { showStatus(QStringLiteral("Imprimindo página %1 de %2").arg(page).arg(count)); },
                Qt::QueuedConnection);
            // False asks the job to stop; a cancel therefore takes effect at the next page
            // reported, not in the middle of one.
            return !m_cancelPrint;
        });
        // Posted last to the same receiver, so it is handled after the progress messages still in
        // the queue.
        QMetaObject::invokeMethod(
            this, [this, ok = status.ok, message = status.message] { printEnded(ok, message); }, Qt::QueuedConnection);
    });
    connect(m_printJob, &QThread::finished, m_printJob, &QObject::deleteLater);
    m_printJob->start();
}

void frmVisualizarRelatorio::printEnded(bool ok, const QString& message)
{
    // Cleared before showView, which leaves the status text alone while isBusy() holds; otherwise
    // the last page message would remain.
    m_printing = false;
    setBusy(false);
    showView();
    // A print the user cancelled is no error to report, but printed is still emitted.
    if (!ok && !m_cancelPrint)
        Dialogs::instance().message(message, Dialogs::Kind::Error);
    emit printed(ok);
}

void frmVisualizarRelatorio::Edit()
{
    if (isBusy())
        return;
    frmEditarRelatorio designer(sistema(), m_layout, m_source ? m_source->fieldNames() : QStringList(), this);
    if (runModal)
        runModal(designer);
    else
        designer.exec();
    // The designer saves into the report's row (and another window may
    // have saved since): print what the row holds now.
    m_layout = ReportLayoutStore(sistema().tblRelatorios).layoutFor(m_layout);
    // The edited layout may have another paper size. Generate runs even when nothing was saved.
    m_preview->setPaperSizeMm(m_layout.page.pageSizeMm());
    Generate();
}

void frmVisualizarRelatorio::cancelJob()
{
    // Both are requests: the engine ends its run, or the print thread stops when it next reports a
    // page. The outcome is shown by Generate or printEnded.
    if (m_engine)
        m_engine->cancel();
    if (m_printing)
        m_cancelPrint = true;
}

void frmVisualizarRelatorio::setBusy(bool busy)
{
    // Cancelar is enabled just while a job runs, the opposite of the two edit boxes. The other
    // buttons are left alone and their methods test isBusy() where it matters.
    m_pageEdit->setEnabled(!busy);
    m_zoomEdit->setEnabled(!busy);
    m_cancel->setEnabled(busy);
    for (QWidget* area : std::initializer_list<QWidget*>{m_toolBar, m_preview, stbStatus()}) {
        if (busy)
            area->setCursor(Qt::WaitCursor);
        else
            area->unsetCursor();
    }
    // The button would otherwise inherit the tool bar's wait cursor, although it is the one to
    // click during a job.
    m_cancel->setCursor(Qt::ArrowCursor);
}

void frmVisualizarRelatorio::showStatus(const QString& text)
{
    stbStatus()->setPanelText(0, text);
}

void frmVisualizarRelatorio::showView()
{
    m_pageEdit->setText(QString::number(m_preview->currentPage()));
    m_zoomEdit->setText(QString::number(m_preview->zoomPercent()));
    if (!isBusy())
        showStatus(m_preview->statusText());
}

void frmVisualizarRelatorio::chooseZoomButton(QToolButton* pressed)
{
    // Checkable buttons toggle when clicked, so a second click on the active one would release it;
    // setting all three by comparison keeps it down. Passing null releases all.
    for (QToolButton* zoom : {m_wholePage, m_pageWidth, m_hundred})
        zoom->setChecked(zoom == pressed);
}

void frmVisualizarRelatorio::applyTypedPage()
{
    bool ok = false;
    // Text that is not a whole number, such as "2a", changes nothing and showView puts the current
    // page back.
    const int page = m_pageEdit->text().trimmed().toInt(&ok);
    if (ok)
        m_preview->setCurrentPage(page);
    showView();
}

void frmVisualizarRelatorio::applyTypedZoom()
{
    bool ok = false;
    const int percent = m_zoomEdit->text().trimmed().toInt(&ok);
    // A typed zoom belongs to none of the buttons, not even when it is 100. Text that is not a
    // whole number counts as 100, so "75%" gives 100 and not 75.
    chooseZoomButton(nullptr);
    m_preview->setZoomPercent(ok ? percent : 100);
    showView();
}

} // namespace pdv
