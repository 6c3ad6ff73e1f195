#pragma once

#include "widgets/mstMaster.h"
#include "platform/report/ReportLayout.h"

#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>

class QLineEdit;
class QPrinter;
class QThread;
class QToolButton;

namespace pdv {

class ReportDataSource;
class ReportEngine;
class ReportMailPanel;
class ReportPreview;

// The preview of every report of the system (caption: the report's
// template name). The layout printed is the one kept in SIS_RELATORIOS
// under that name, so that a layout edited by the user replaces the
// built-in one everywhere; the first preview of a report stores its
// built-in layout there.
//
// Opening runs once, right after the window is first shown (or when a
// caller runs Open() itself): it picks the layout, zooms to the page's
// width and generates the pages. While pages are generated or printed the
// edits are disabled, "Cancelar" stops the job and the window refuses to
// close.
class frmVisualizarRelatorio final : public mstMaster {
    Q_OBJECT

public:
    // `builtIn` carries the template name; the source may be null (a report
    // without rows) and must outlive the window.
    frmVisualizarRelatorio(dtmSistema& sistema, const ReportLayout& builtIn, const ReportDataSource* source,
                           QWidget* parent = nullptr);
    ~frmVisualizarRelatorio() override;

    // The opening step; later calls do nothing.
    void Open();
    // Generates the pages again from the layout in use.
    void Generate();
    // "Imprimir Windows": the system's print dialog, then PrintTo.
    void Print();
    // Prints the pages on `printer` as a job off the user-interface thread
    // (the pages are values: nothing of the window is read by the job); the
    // window stays painted and "Cancelar" stops it between pages. printed()
    // follows once the job has ended and its outcome is shown.
    void PrintTo(std::shared_ptr<QPrinter> printer);
    // "Editar": the layout designer on the layout in use, modally; when it
    // closes the pages are generated again from the layout now stored.
    void Edit();

    // Shows a modal window (the layout designer) and returns its result:
    // exec() unless a test drives the window itself.
    std::function<int(QDialog&)> runModal;

    const ReportLayout& layout() const { return m_layout; }
    bool isBusy() const { return m_engine != nullptr || m_printing; }

    ReportPreview* preview() const { return m_preview; }
    QToolButton* btnImprimir() const { return m_print; }
    QToolButton* btnPaginaInteira() const { return m_wholePage; }
    QToolButton* btnPrimeiraPagina() const { return m_firstPage; }
    QToolButton* btnPaginaAnterior() const { return m_priorPage; }
    QToolButton* btnProximaPagina() const { return m_nextPage; }
    QToolButton* btnUltimaPagina() const { return m_lastPage; }
    QToolButton* btnLarguraPagina() const { return m_pageWidth; }
    QToolButton* btn100() const { return m_hundred; }
    QToolButton* btnEmail() const { return m_email; }
    QToolButton* btnEditar() const { return m_edit; }
    QToolButton* btnCancelar() const { return m_cancel; }
    QLineEdit* edtPagina() const { return m_pageEdit; }
    QLineEdit* edtZoom() const { return m_zoomEdit; }
    ReportMailPanel* mailPanel() const { return m_mailPanel; }

signals:
    void printed(bool ok);

protected:
    bool canClose() override { return !isBusy(); }
    void showEvent(QShowEvent* event) override;

private:
    QToolButton* addButton(const QString& name, const QString& text, const QString& tip);
    void buildWindow();
    void connectControls();
    void setBusy(bool busy);
    void showStatus(const QString& text);
    void showView();
    void chooseZoomButton(QToolButton* pressed);
    void applyTypedPage();
    void applyTypedZoom();
    void cancelJob();
    void printEnded(bool ok, const QString& message);

    ReportLayout m_layout;
    const ReportDataSource* m_source;
    ReportEngine* m_engine = nullptr; // the generation running, if any
    bool m_printing = false;
    std::atomic<bool> m_cancelPrint{false};
    QPointer<QThread> m_printJob;
    bool m_opened = false;

    QWidget* m_toolBar = nullptr;
    ReportPreview* m_preview = nullptr;
    QToolButton* m_print = nullptr;
    QToolButton* m_wholePage = nullptr;
    QToolButton* m_firstPage = nullptr;
    QToolButton* m_priorPage = nullptr;
    QToolButton* m_nextPage = nullptr;
    QToolButton* m_lastPage = nullptr;
    QToolButton* m_pageWidth = nullptr;
    QToolButton* m_hundred = nullptr;
    QToolButton* m_email = nullptr;
    QToolButton* m_edit = nullptr;
    QToolButton* m_cancel = nullptr;
    QLineEdit* m_pageEdit = nullptr;
    QLineEdit* m_zoomEdit = nullptr;
    ReportMailPanel* m_mailPanel = nullptr;
};

} // namespace pdv
