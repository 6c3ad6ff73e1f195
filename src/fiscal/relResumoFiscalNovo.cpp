/*
 * Runs the fiscal sending in two halves joined by the archive's signals: Enviar() locks the window
 * and starts the archive, and the finished signal brings control to archived(), which copies the
 * month folder, queries the reports, writes them as PDF and mails them. m_busy spans both halves,
 * so a path that leaves after the lock has to release it and emit sendFinished(). Visualizar() is
 * a short path beside it, refused while m_busy is set, that shows the summary from the same dates
 * and ini settings.
 */
#include "fiscal/relResumoFiscalNovo.h"

#include "fiscal/FiscalSummaryReports.h"
#include "fiscal/FolderCopy.h"
#include "fiscal/NfceService.h"

#include "reports/CompanyName.h"
#include "reports/PointOfSaleMailAccount.h"
#include "reports/ShowReport.h"

#include "data/DataModules.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"

#include "platform/mail/MailMessage.h"
#include "platform/mail/SmtpSender.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPdfWriter.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/Paths.h"
#include "platform/settings/ProgramSettings.h"
#include "platform/text/Clock.h"
#include "platform/text/DateText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PanelStatusBar.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace pdv {

namespace {

Q_LOGGING_CATEGORY(lcFiscalSummary, "pdv.fiscal.summary")

} // namespace

relResumoFiscalNovo::relResumoFiscalNovo(DataModules& modules, NfceService& service, QWidget* parent)
    : mstMaster(*modules.sistema, QStringLiteral("relResumoFiscalNovo"), parent)
    , m_modules(modules)
    , m_service(service)
    , m_archive(modules, service)
    , m_start(new QDateEdit)
    , m_end(new QDateEdit)
    , m_send(new QPushButton(QStringLiteral("Enviar")))
    , m_preview(new QPushButton(QStringLiteral("Visualizar")))
    , m_files(new QListWidget)
    , m_progress(new QProgressBar)
{
    setWindowTitle(QStringLiteral("Transmitir Relatório Fiscal"));
    // Both hooks are plain members, so a caller can replace them after construction; the defaults
    // capture `this` and must not be called once the window is gone.
    showReport = [this](const ReportLayout& layout, const ReportDataSource* source) {
        ShowReport(sistema(), layout, source);
    };
    sendMail = [this](const MailMessage& message) {
        // The sender is built for each message, so the account is taken from tblPontosVenda as it
        // stands at sending time.
        return SmtpSender(PointOfSaleMailAccount(m_modules.store->tblPontosVenda)).send(message);
    };
    const QDate today = Clock::instance().today();
    // The period starts as the whole current month: on 10/02/2024 it runs from 01/02/2024 to
    // 29/02/2024, daysInMonth() taking care of leap years.
    m_start->setDate(QDate(today.year(), today.month(), 1));
    m_end->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
    for (QDateEdit* date : {m_start, m_end}) {
        date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        date->setCalendarPopup(true);
    }
    m_start->setObjectName(QStringLiteral("dtpDataInicial"));
    m_end->setObjectName(QStringLiteral("dtpDataFinal"));
    m_send->setObjectName(QStringLiteral("btnEnviar"));
    m_preview->setObjectName(QStringLiteral("btnVisualizar"));
    m_files->setObjectName(QStringLiteral("lstArquivos"));
    for (QPushButton* button : {m_send, m_preview})
        button->setAutoDefault(false);
    stbStatus()->setPanels({0});

    auto* dates = new QFormLayout;
    dates->addRow(QStringLiteral("Data Inicial"), m_start);
    dates->addRow(QStringLiteral("DataFinal"), m_end);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_send);
    buttons->addWidget(m_preview);
    // The widgets were created without a parent; placing them in the layout of body() gives them
    // one, and with it their owner.
    auto* layout = new QVBoxLayout(body());
    layout->addLayout(dates);
    layout->addWidget(m_files, 1);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);

    connect(m_send, &QPushButton::clicked, this, [this] { Enviar(); });
    connect(m_preview, &QPushButton::clicked, this, [this] { Visualizar(); });
    connect(&m_archive, &MonthlyNotesArchive::statusChanged, this, &relResumoFiscalNovo::status);
    connect(&m_archive, &MonthlyNotesArchive::progressed, this, [this](int done, int total) {
        // The maximum goes first because QProgressBar ignores a value outside its range: with the
        // initial maximum of 100, step 120 of 250 would not show.
        m_progress->setMaximum(total);
        m_progress->setValue(done);
    });
    connect(&m_archive, &MonthlyNotesArchive::finished, this, &relResumoFiscalNovo::archived);
}

relResumoFiscalNovo::~relResumoFiscalNovo() = default;

// The name is joined directly to programFolder, which therefore has to end with a separator.
// writePdf() and the clean-up in archived() both build their paths here.
QString relResumoFiscalNovo::pdfPath(const QString& reportName) const
{
    return m_service.settings().programFolder + reportName + QStringLiteral(".pdf");
}

void relResumoFiscalNovo::status(const QString& text)
{
    stbStatus()->setPanelText(0, text);
}

// Also decides whether the window may close, since canClose() reads m_busy.
void relResumoFiscalNovo::setBusy(bool busy)
{
    m_busy = busy;
    m_send->setEnabled(!busy);
    m_preview->setEnabled(!busy);
}

void relResumoFiscalNovo::Visualizar()
{
    if (m_busy)
        return;
    FiscalSummaryReports::Header header{CompanyName(sistema()),
                                        m_modules.store->tblPontosVenda.field(QStringLiteral("TX_NOME")).asString(),
                                        m_start->date(), m_end->date()};
    // Read again at each use, so payment codes changed in the ini file count without reopening the
    // window.
    const ProgramSettings settings = ProgramSettings::read(IniFile(Paths::ProgramIniPath()), QString());
    const auto rows = FiscalSummaryReports::SummaryRows(sistema().connection(), header, settings.nfcePaymentCodes);
    if (!rows)
        return;
    // `rows` is local and passed by address, so a replacement for showReport must be done with it
    // before returning.
    showReport(FiscalSummaryReports::SummaryLayout(), &*rows);
    accept();
}

void relResumoFiscalNovo::Enviar()
{
    if (m_busy)
        return;
    // The start date alone picks the folder; the end date only bounds the archive run and the
    // reports.
    const QString monthFolder = MonthlyNotesArchive::MonthFolder(m_service.settings().programFolder, m_start->date());
    m_files->clear();
    m_files->addItems(QDir(monthFolder).entryList(QDir::Files, QDir::Name));
    // Locked before start(): if finished arrived during that call, locking afterwards would leave
    // the window busy for good.
    setBusy(true);
    if (!m_archive.start(monthFolder, m_start->date(), m_end->date())) {
        setBusy(false);
        emit sendFinished(false);
    }
}

void relResumoFiscalNovo::archived()
{
    const QString monthFolder = MonthlyNotesArchive::MonthFolder(m_service.settings().programFolder, m_start->date());
    // Notes kept back only cause a warning; the copy and the mail still follow.
    if (!m_archive.keptBack().isEmpty()) {
        qCWarning(lcFiscalSummary).noquote() << "notes left in" << monthFolder << ":" << m_archive.keptBack().join(u'|');
        Dialogs::instance().message(
            QStringLiteral("Alguns arquivos XML não puderam ser arquivados e continuam na pasta do mês:\n")
                + m_archive.keptBack().join(u'\n'),
            Dialogs::Kind::Warning);
    }
    if (m_archive.processed() > 0)
        copyMonthFolder(monthFolder);
    // Listed a second time because the archive run may have changed what the folder holds.
    m_files->clear();
    m_files->addItems(QDir(monthFolder).entryList(QDir::Files, QDir::Name));

    const ProgramSettings settings = ProgramSettings::read(IniFile(Paths::ProgramIniPath()), QString());
    FiscalSummaryReports::Header header{CompanyName(sistema()),
                                        m_modules.store->tblPontosVenda.field(QStringLiteral("TX_NOME")).asString(),
                                        m_start->date(), m_end->date()};
    const auto summary = FiscalSummaryReports::SummaryRows(sistema().connection(), header, settings.nfcePaymentCodes);
    const auto detail = FiscalSummaryReports::DetailRows(sistema().connection(), header);
    // An empty optional means the rows could not be had, which ends the run; a report with zero
    // rows is a valid result and is handled in the loop below.
    if (!summary || !detail) {
        finishSending(false);
        return;
    }

    MailMessage message;
    const FiscalSummarySettings& fiscal = settings.fiscalSummary;
    message.to.push_back({fiscal.email.trimmed(), fiscal.name.trimmed()});
    // The copy address joins the same `to` list as an ordinary recipient without a name, and a
    // blank one is left out.
    if (!fiscal.emailCc.trimmed().isEmpty())
        message.to.push_back({fiscal.emailCc.trimmed(), QString()});
    message.subject = QStringLiteral("Resumo Fiscal");
    message.body = QStringLiteral("Resumo fiscal de %1 a %2.").arg(FormatDate(m_start->date()), FormatDate(m_end->date()));
    // Stays true when nothing had to be attached: with 12 summary rows and no detail rows one PDF
    // goes out, and with both reports empty the mail leaves without attachments.
    bool attached = true;
    for (const auto& [layout, rows] : {std::pair{FiscalSummaryReports::SummaryLayout(), &*summary},
                                       std::pair{FiscalSummaryReports::DetailLayout(), &*detail}}) {
        if (rows->rowCount() == 0)
            continue;
        const QString path = writePdf(layout, *rows);
        // Once false it stays false, and the && keeps attachFile() from being called with the
        // empty path of a failed write.
        attached = attached && !path.isEmpty() && message.attachFile(path);
    }
    if (!attached) {
        Dialogs::instance().message(QStringLiteral("Não foi possível gerar os relatórios em PDF."), Dialogs::Kind::Error);
        finishSending(false);
        return;
    }

    status(QStringLiteral("Enviando email..."));
    const MailStatus sent = sendMail(message);
    status(QString());
    if (!sent.ok()) {
        qCWarning(lcFiscalSummary).noquote() << "fiscal summary not mailed:" << sent.detail();
        Dialogs::instance().message(QStringLiteral("Falha ao enviar email"), Dialogs::Kind::Error);
        finishSending(false);
        return;
    }
    Dialogs::instance().message(QStringLiteral("Email enviado com sucesso"), Dialogs::Kind::Information);
    // Removed only after a successful send, so the files exist however late the message reads
    // them. A report skipped for lack of rows may have no file, and the result of remove() is
    // ignored.
    for (const QString& name : {FiscalSummaryReports::SummaryName, FiscalSummaryReports::DetailName})
        QFile::remove(pdfPath(name));
    // Comes before accept() so that the window is no longer busy when it closes.
    finishSending(true);
    accept();
}

void relResumoFiscalNovo::copyMonthFolder(const QString& monthFolder)
{
    const QString prefix = ProgramSettings::read(IniFile(Paths::ProgramIniPath()), QString()).fiscalSummary.copyToFolder;
    if (prefix.trimmed().isEmpty())
        return;
    // The month is appended to the setting as it is: for March 2024 "D:/fiscal/" gives
    // "D:/fiscal/202403", while "D:/fiscal" gives "D:/fiscal202403".
    const QString target = prefix + m_start->date().toString(QStringLiteral("yyyyMM"));
    status(QStringLiteral("Copiando os arquivos XML..."));
    const QStringList failed = CopyFolderTree(monthFolder, target);
    status(QString());
    if (failed.isEmpty())
        return;
    qCWarning(lcFiscalSummary).noquote() << failed.size() << "files not copied to" << target << ":" << failed.join(u'|');
    // Set after the clearing above, so the failure stays in the status bar until the mail step
    // writes its own text.
    status(QStringLiteral("Falha ao copiar os arquivos XML para %1").arg(QDir::toNativeSeparators(target)));
    Dialogs::instance().message(QStringLiteral("Não foi possível copiar os arquivos XML para \"%1\" (%2 arquivo(s)). "
                                               "O relatório será enviado assim mesmo.")
                                    .arg(QDir::toNativeSeparators(target))
                                    .arg(failed.size()),
                                Dialogs::Kind::Warning);
}

// Does not look at the row count; archived() skips empty reports before calling. An empty path
// reports a failed write, which the caller turns into a failed run.
QString relResumoFiscalNovo::writePdf(const ReportLayout& layout, const ReportDataSource& rows)
{
    ReportEngine engine(layout, &rows);
    const ReportRun run = engine.run();
    const QString path = pdfPath(layout.name);
    const ReportStatus written = ReportPdfWriter::write(run.pages, path, layout.name);
    if (!written.ok) {
        qCWarning(lcFiscalSummary).noquote() << "report PDF not written:" << written.message;
        return {};
    }
    return path;
}

void relResumoFiscalNovo::finishSending(bool sent)
{
    // Unlocked before the signal, so a receiver of sendFinished() finds isBusy() false and may
    // start another run.
    setBusy(false);
    emit sendFinished(sent);
}

} // namespace pdv
