/*
 * Brings the received data files into the local tables, from a folder or from the mailbox. Each
 * source ends in importFolder(): the folder kinds call it once, and MailImport calls it back with
 * the folders it has prepared. FolderImport in turn reports its lines to the memo and names tables
 * to refreshLists(), which reads the open datasets on them again. The current row of the point of
 * sale dataset steers all this, giving the network folder, the mail account and the id, so it has
 * to survive its own table being refreshed.
 */
#include "frmReceberDados.h"

#include "exchange/ExchangeKindBox.h"
#include "exchange/ExchangeMail.h"
#include "exchange/FolderImport.h"
#include "exchange/MailImport.h"

#include "data/CurrentValue.h"
#include "data/DataModules.h"
#include "data/dtmController.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"

#include "platform/settings/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PanelStatusBar.h"
#include "platform/ui/ScreenCursor.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pdv {

namespace {

// Covers the several return paths of ReceiveData(), which would otherwise each have to restore the
// cursor.
struct HourglassScope {
    HourglassScope() { ScreenCursor::ShowHourglass(); }
    ~HourglassScope() { ScreenCursor::ShowNormal(); }
};

} // namespace

frmReceberDados::frmReceberDados(DataModules& modules, QWidget* parent)
    : mstMaster(*modules.sistema, QStringLiteral("frmReceberDados"), parent), m_modules(modules),
      m_kind(new ExchangeKindBox(QStringLiteral(" Tipo "), QStringLiteral("TipoImportacao"), body())),
      m_receive(new QPushButton(QStringLiteral("Receber"), body())), m_log(new QPlainTextEdit(body()))
{
    setWindowTitle(QStringLiteral("Receber Dados"));
    m_receive->setObjectName(QStringLiteral("btnReceber"));
    m_log->setObjectName(QStringLiteral("mmoLog"));
    m_log->setReadOnly(true);
    m_log->setMinimumSize(420, 260);

    auto* top = new QHBoxLayout;
    top->addWidget(m_kind);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_receive);
    buttons->addStretch();
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(body());
    layout->addLayout(top);
    layout->addWidget(m_log, 1);

    connect(m_receive, &QPushButton::clicked, this, [this] { ReceiveData(); });

    // The store shares this dataset with other code, so it is opened only when closed.
    // ReceiveData() reads its settings from the current row.
    if (!pointOfSale().isActive())
        pointOfSale().open();
}

frmReceberDados::~frmReceberDados() = default;

Dataset& frmReceberDados::pointOfSale() const
{
    return m_modules.store->tblPontosVenda;
}

QStringList frmReceberDados::logLines() const
{
    const QString text = m_log->toPlainText();
    // An empty text would split into one empty string; the check makes an empty memo give no lines
    // at all.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void frmReceberDados::log(const QString& line)
{
    m_log->appendPlainText(line);
}

// Chooses the source and runs the import before returning. The two folder kinds return from inside
// the switch; only the Internet kind goes on to the code after it.
bool frmReceberDados::ReceiveData()
{
    HourglassScope hourglass;
    m_kind->remember();
    m_log->clear();
    switch (m_kind->kind()) {
    case ExchangeKind::Manual: {
        const QString chosen =
            Dialogs::instance().folder(QStringLiteral("Selecione o diretório para a leitura os arquivos:"), Paths::ExeDir());
        if (chosen.isEmpty())
            return false;
        // The dialog's answer is brought to the same form as the other folders, ending in a
        // separator, before it is logged and read.
        const QString folder = ExchangeFolders::withSeparator(chosen);
        log(QStringLiteral("Importando os dados de ") + QDir::toNativeSeparators(folder));
        importFolder(folder);
        return true;
    }
    case ExchangeKind::Rede: {
        const QString folder = ExchangeFolders::network(pointOfSale());
        if (folder.isEmpty()) {
            // The hourglass would otherwise stay on while the message waits, since its scope ends
            // only after the dialog has closed.
            ScreenCursor::ShowNormal();
            Dialogs::instance().message(QStringLiteral("A pasta de rede não está informada no ponto de venda."),
                                        Dialogs::Kind::Warning);
            return false;
        }
        log(QStringLiteral("Importando os dados de ") + QDir::toNativeSeparators(folder));
        importFolder(folder);
        return true;
    }
    case ExchangeKind::Internet:
        break;
    }
    // The callbacks capture this window and are used while run() is working, so the import object
    // can be a local variable. The first one imports a folder, the second writes to the memo, and
    // the third shows the mailbox state in the first panel of the status bar.
    MailImport mail(
        ExchangeMail::incoming(pointOfSale()), ExchangeFolders::temporary(),
        [this](const QString& folder) { importFolder(folder); }, [this](const QString& line) { log(line); },
        [this](const QString& text) { stbStatus()->setPanelText(0, text); });
    const MailImport::Outcome outcome = mail.run();
    // A mailbox error is the one outcome reported in a dialog here. NotConnected returns false
    // without one, and the remaining outcomes count as success.
    if (outcome == MailImport::Outcome::MailboxError) {
        ScreenCursor::ShowNormal();
        Dialogs::instance().message(mail.error(), Dialogs::Kind::Error);
        return false;
    }
    return outcome != MailImport::Outcome::NotConnected;
}

// Imports one folder for the current point of sale. In a mailbox run it may be called more than
// once.
void frmReceberDados::importFolder(const QString& folder)
{
    // The id is read on each call and not kept in a member, because an import may refresh the
    // point of sale dataset between two calls.
    const int pointOfSaleId = CurrentValue(pointOfSale(), QStringLiteral("ID_PONTOVENDA")).toInt();
    FolderImport(
        sistema().connection(), FileScrambler(sistema().installation().scrambler), pointOfSaleId,
        [this](const QString& line) { log(line); }, [this](const QString& table) { refreshLists(table); })
        .run(folder);
}

// Maps a table name to the datasets that show it and reads them again. A name without a match
// leaves the list empty, and nothing happens. The names are compared exactly, case included, so a
// newly imported table needs its own branch here to appear in open windows.
void frmReceberDados::refreshLists(const QString& table)
{
    dtmStore& store = *m_modules.store;
    std::vector<Dataset*> lists;
    if (table == QLatin1String("STR_PONTOSVENDA")) {
        // The current row is the point of sale of this run: keep it current.
        Dataset& points = pointOfSale();
        // The id is taken before the refresh, which may leave the dataset on another row. Were
        // locate() left out, the later steps could use another shop's id, network folder and mail
        // account.
        const QVariant id = CurrentValue(points, QStringLiteral("ID_PONTOVENDA"));
        if (points.isActive() && points.refresh() && !id.isNull())
            points.locate(QStringLiteral("ID_PONTOVENDA"), id);
        return;
    }
    if (table == QLatin1String("STR_VENDEDORES"))
        lists = {&store.tblVendedores};
    else if (table == QLatin1String("STR_VENDEDORES_PDV"))
        lists = {&store.tblVendedoresPdv};
    else if (table == QLatin1String("STR_HISTORICO"))
        lists = {&store.tblHistorico};
    else if (table == QLatin1String("STR_INDICACOES"))
        lists = {&store.tblIndicacoes};
    else if (table == QLatin1String("STR_ESTOQUES"))
        lists = {&store.tblEstoques};
    else if (table == QLatin1String("STR_PRODUTOS"))
        lists = {&store.tblProdutos, &store.tblProdutosLista};
    else if (table == QLatin1String("STR_PRODUTOS_ESTOQUES"))
        lists = {&store.tblProdutosEstoques};
    else if (table == QLatin1String("STR_CONFIGURACAO"))
        lists = {&store.tblConfiguracao};
    else if (m_modules.controller) {
        // The finance datasets are looked at only when that module is loaded; without it these
        // tables need no refresh.
        dtmController& finance = *m_modules.controller;
        if (table == QLatin1String("CTR_CENTROSCUSTO"))
            lists = {&finance.tblCentrosCusto};
        else if (table == QLatin1String("CTR_FORMASRECEBIMENTO"))
            lists = {&finance.tblFormasRecebimento};
        else if (table == QLatin1String("CTR_PRAZOSRECEBIMENTO"))
            lists = {&finance.tblPrazosRecebimento};
        else if (table == QLatin1String("CTR_PLANOCONTAS"))
            lists = {&finance.tblPlanoContas};
        else if (table == QLatin1String("CTR_CLIENTES"))
            lists = {&finance.tblClientes};
        else if (table == QLatin1String("CTR_CONFIGURACAO"))
            lists = {&finance.tblConfiguracao};
    }
    // Closed datasets are skipped, so an import never opens a list that nobody is using.
    for (Dataset* list : lists)
        if (list->isActive())
            list->refresh();
}

} // namespace pdv
