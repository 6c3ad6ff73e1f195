#pragma once

#include "widgets/mstMaster.h"

#include "fiscal/MonthlyNotesArchive.h"

#include "platform/mail/MailStatus.h"

#include <functional>

class QDateEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace pdv {

struct DataModules;
class MailMessage;
class NfceService;
class ReportDataSource;
class ReportLayout;

// "Transmitir Relatório Fiscal": once a month, sorts the month's kept notes
// (MonthlyNotesArchive), copies the month folder to the workstation's
// "CopiarPara" + yyyymm, and mails the two fiscal reports as PDF
// attachments (FiscalSummaryReports) to the accountant of section "Fiscal"
// of "sistema.ini". "Visualizar" only previews the summary report.
//
// A failed copy warns and the sending goes on; a failed mail keeps the PDF
// files and the window open. While a run is out the window takes no other
// action and cannot be closed; sendFinished() says how it ended.
class relResumoFiscalNovo final : public mstMaster {
    Q_OBJECT
public:
    // `modules` and `service` must outlive the window.
    relResumoFiscalNovo(DataModules& modules, NfceService& service, QWidget* parent = nullptr);
    ~relResumoFiscalNovo() override;

    void Enviar();
    void Visualizar();

    bool isBusy() const { return m_busy; }
    MonthlyNotesArchive& archive() { return m_archive; }
    // The PDF file of a report, in the program folder.
    QString pdfPath(const QString& reportName) const;

    // Shows a report; ShowReport by default.
    std::function<void(const ReportLayout&, const ReportDataSource*)> showReport;
    // Sends the message; the point of sale's account by default.
    std::function<MailStatus(const MailMessage&)> sendMail;

    QDateEdit* dtpDataInicial() const { return m_start; }
    QDateEdit* dtpDataFinal() const { return m_end; }
    QPushButton* btnEnviar() const { return m_send; }
    QPushButton* btnVisualizar() const { return m_preview; }
    QListWidget* lstArquivos() const { return m_files; }
    QProgressBar* pgbProgresso() const { return m_progress; }

signals:
    void sendFinished(bool sent);

protected:
    bool canClose() override { return !m_busy; }

private:
    void archived();
    void copyMonthFolder(const QString& monthFolder);
    // Writes the report's PDF when it has rows; the path, empty when none.
    QString writePdf(const ReportLayout& layout, const ReportDataSource& rows);
    void finishSending(bool sent);
    void setBusy(bool busy);
    void status(const QString& text);

    DataModules& m_modules;
    NfceService& m_service;
    MonthlyNotesArchive m_archive;
    bool m_busy = false;
    QDateEdit* m_start;
    QDateEdit* m_end;
    QPushButton* m_send;
    QPushButton* m_preview;
    QListWidget* m_files;
    QProgressBar* m_progress;
};

} // namespace pdv
