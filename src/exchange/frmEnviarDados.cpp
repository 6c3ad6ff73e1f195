/*
 * Runs the window's two exports and shows their progress in the memo. The day's export first
 * settles a target folder from the chosen kind, lets DayExport write into it while its progress
 * lines come back through log(), and for the Internet kind then mails the archive and removes the
 * folder. The voucher export uses neither the date nor the kind. Both run inside the button's
 * click and return when the work is over. The date, kind and memo widgets, with the current row of
 * the point of sale dataset, are the state the steps share.
 */
#include "frmEnviarDados.h"

#include "exchange/DayExport.h"
#include "exchange/ExchangeKindBox.h"
#include "exchange/ExchangeMail.h"

#include "data/CurrentValue.h"
#include "data/DataModules.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"

#include "platform/mail/SmtpSender.h"
#include "platform/settings/Paths.h"
#include "platform/text/Clock.h"
#include "platform/text/FileRoutines.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ScreenCursor.h"

#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pdv {

namespace {

Q_LOGGING_CATEGORY(lcSend, "pdv.exchange")

// The cursor is the hourglass while the export runs, whatever path ends it.
struct HourglassScope {
    // Tied to a local variable, so early returns of the export methods restore the cursor too.
    HourglassScope() { ScreenCursor::ShowHourglass(); }
    ~HourglassScope() { ScreenCursor::ShowNormal(); }
};

} // namespace

frmEnviarDados::frmEnviarDados(DataModules& modules, QWidget* parent)
    : mstMaster(*modules.sistema, QStringLiteral("frmEnviarDados"), parent), m_modules(modules),
      m_date(new QDateEdit(body())),
      m_kind(new ExchangeKindBox(QStringLiteral(" Tipo de Envio "), QStringLiteral("TipoExportacao"), body())),
      m_send(new QPushButton(QStringLiteral("Enviar"), body())),
      m_allSales(new QPushButton(QStringLiteral("Exportar Todas Vendas"), body())),
      m_log(new QPlainTextEdit(body()))
{
    setWindowTitle(QStringLiteral("Enviar Dados"));
    m_date->setObjectName(QStringLiteral("dteData"));
    m_kind->setObjectName(QStringLiteral("rgpTipoEnvio"));
    m_send->setObjectName(QStringLiteral("btnEnviar"));
    m_allSales->setObjectName(QStringLiteral("btnExportarTodas"));
    m_log->setObjectName(QStringLiteral("mmoLog"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_log->setReadOnly(true);
    m_log->setMinimumSize(420, 260);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Data do Caixa"), m_date);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_send);
    buttons->addWidget(m_allSales);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    left->addWidget(m_kind);
    top->addLayout(left);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(body());
    layout->addLayout(top);
    layout->addWidget(m_log, 1);

    connect(m_send, &QPushButton::clicked, this, [this] { ExportDay(); });
    connect(m_allSales, &QPushButton::clicked, this, [this] { ExportVoucherSales(); });

    // The dataset belongs to the shared store, so it is opened only when closed; an open one keeps
    // the current row that the folder and mail settings are read from.
    if (!pointOfSale().isActive())
        pointOfSale().open();
    m_date->setDate(Clock::instance().today());
}

frmEnviarDados::~frmEnviarDados() = default;

Dataset& frmEnviarDados::pointOfSale() const
{
    return m_modules.store->tblPontosVenda;
}

QStringList frmEnviarDados::logLines() const
{
    const QString text = m_log->toPlainText();
    // Splitting an empty text would give a list with one empty string, so an empty memo is
    // answered with an empty list. Blank separator lines inside the text do count as lines.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void frmEnviarDados::log(const QString& line)
{
    m_log->appendPlainText(line);
}

// Returns the folder to write into, already created, or an empty string when there is none: the
// user cancelled the choice, or the reason has been shown. The result has to end in a separator,
// because mailExport() appends the archive name to it directly.
QString frmEnviarDados::exportFolder()
{
    switch (m_kind->kind()) {
    case ExchangeKind::Internet: {
        const QString folder = ExchangeFolders::temporary();
        // Whatever an earlier run left here is removed first, so that old files do not mix with
        // the ones of this export.
        DeleteFolder(folder);
        if (!QDir().mkpath(folder)) {
            Dialogs::instance().message(QStringLiteral("Não foi possível criar a pasta ") + QDir::toNativeSeparators(folder),
                                        Dialogs::Kind::Error);
            return {};
        }
        return folder;
    }
    // Both kinds need a base folder and then the same dated subfolder, so they leave the switch
    // and share the code below.
    case ExchangeKind::Manual:
    case ExchangeKind::Rede:
        break;
    }
    QString base;
    if (m_kind->kind() == ExchangeKind::Manual) {
        base = Dialogs::instance().folder(QStringLiteral("Selecione o diretório para a envio os arquivos:"), Paths::ExeDir());
        if (base.isEmpty())
            return {};
    } else {
        base = ExchangeFolders::network(pointOfSale());
        if (base.isEmpty()) {
            Dialogs::instance().message(QStringLiteral("A pasta de rede não está informada no ponto de venda."),
                                        Dialogs::Kind::Warning);
            return {};
        }
    }
    // With the base "D:/envio/" and the date 5 March 2024 the result is "D:/envio/05-03-2024/".
    // mkpath() also succeeds on a folder that exists, so exporting the same day again uses the
    // same subfolder.
    const QString folder = ExchangeFolders::withSeparator(base) + m_date->date().toString(QStringLiteral("dd-MM-yyyy")) + QLatin1Char('/');
    if (!QDir().mkpath(folder)) {
        Dialogs::instance().message(QStringLiteral("Não foi possível criar a pasta ") + QDir::toNativeSeparators(folder),
                                    Dialogs::Kind::Error);
        return {};
    }
    return folder;
}

bool frmEnviarDados::ExportDay()
{
    HourglassScope hourglass;
    m_kind->remember();
    m_log->clear();
    const QString folder = exportFolder();
    // No message here: exportFolder() has already shown the reason, or the user cancelled.
    if (folder.isEmpty())
        return false;
    DayExport exporter(sistema().connection(), FileScrambler(sistema().installation().scrambler), Paths::ExeDir(),
                       [this](const QString& line) { log(line); });
    const FileStatus exported = exporter.run(m_date->date(), folder);
    if (!exported) {
        qCWarning(lcSend).noquote() << "export failed:" << exported.message();
        log(QString());
        log(QStringLiteral("Exportação interrompida: ") + exported.message());
        // Only the temporary folder is removed after a failure. A picked or network folder is left
        // as it is, since it outlives the export by design.
        if (m_kind->kind() == ExchangeKind::Internet)
            DeleteFolder(folder);
        // The scope object restores the cursor only on return, which is after the dialog has been
        // closed, so it is restored by hand before the message.
        ScreenCursor::ShowNormal();
        Dialogs::instance().message(exported.message(), Dialogs::Kind::Error);
        return false;
    }
    if (m_kind->kind() == ExchangeKind::Internet)
        mailExport(folder);
    log(QString());
    log(QStringLiteral("Fim da Exportação"));
    return true;
}

// Sends the archive found in the folder and removes the folder, whatever the outcome. A failure
// opens no dialog: the readable text goes to the memo and the technical detail to the logging
// category.
bool frmEnviarDados::mailExport(const QString& folder)
{
    const QString destination = CurrentText(pointOfSale(), QStringLiteral("TX_EMAIL_DESTINO")).trimmed();
    log(QString());
    log(QStringLiteral("Enviando e-mail para ") + destination);
    const MailMessage message = ExchangeMail::exportMessage(pointOfSale(), m_date->date().toString(QStringLiteral("dd/MM/yyyy")),
                                                            folder + DayExport::ArchiveName);
    const MailStatus sent = SmtpSender(ExchangeMail::outgoing(pointOfSale())).send(message);
    if (sent.ok())
        log(QStringLiteral("E-mail enviado com sucesso."));
    else {
        qCWarning(lcSend).noquote() << "export mail not sent:" << sent.detail();
        log(QStringLiteral("Erro no envio: ") + ExchangeMail::failureText(sent));
    }
    // This has to stay after send(), because the message was built from the path of an archive
    // inside this folder. As it also runs after a failed send, another attempt needs a new export.
    DeleteFolder(folder);
    return sent.ok();
}

// Adds to the memo without clearing it, so the lines of an earlier day's export stay visible
// above.
bool frmEnviarDados::ExportVoucherSales()
{
    HourglassScope hourglass;
    log(QStringLiteral("Exportando todas as vendas"));
    // The pdv:: prefix is needed: inside the class the plain name finds this method, which hides
    // the free function that writes the file.
    const FileStatus written = pdv::ExportVoucherSales(sistema().connection(), Paths::SystemRoot() + QStringLiteral("/vendas.dat"));
    if (!written) {
        log(written.message());
        ScreenCursor::ShowNormal();
        Dialogs::instance().message(written.message(), Dialogs::Kind::Error);
        return false;
    }
    return true;
}

} // namespace pdv
