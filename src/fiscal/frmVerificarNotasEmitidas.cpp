/*
 * Lets the user pick a folder of kept notes and a date range, runs the verification over them and
 * shows its findings. Verificar() starts the pass and disables the two buttons; the pass reports
 * by signals while it runs, and passFinished() enables the buttons again and fills the lists, the
 * summary and the grid. The grid is shared: it holds the sales without a note after a pass and the
 * verified sales after Exportar(), with the title label changed to match. m_folder, not the tree's
 * current item, decides which folder is verified.
 */
#include "fiscal/frmVerificarNotasEmitidas.h"

#include "fiscal/NfceService.h"

#include "data/DataModules.h"
#include "data/dtmSistema.h"

#include "platform/archive/BiffWorksheet.h"
#include "platform/text/Clock.h"
#include "platform/text/DateText.h"
#include "platform/text/FormatFloat.h"
#include "platform/ui/Dialogs.h"

#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace pdv {

namespace {

Q_LOGGING_CATEGORY(lcVerificationWindow, "pdv.fiscal.verification")

QString money(Currency value)
{
    return FormatFloat(QStringLiteral("#,##0.00"), value);
}

// Turns the stored one-letter kind into the grid's wording: "C" becomes "Cupom", "B" becomes
// "Balcão", and another value is shown as it is. The exported worksheet keeps the letter.
QString saleKindText(const QString& kind)
{
    return kind == QLatin1String("C") ? QStringLiteral("Cupom") : kind == QLatin1String("B") ? QStringLiteral("Balcão") : kind;
}

} // namespace

// The program folder is joined to "NFe/Emitidas" without a separator, so it must already end in
// one. cleanPath then gives m_root the same form selectFolder() gives m_folder. Widgets made here
// without a parent get one when the layout on body() takes them in.
frmVerificarNotasEmitidas::frmVerificarNotasEmitidas(DataModules& modules, NfceService& service, QWidget* parent)
    : mstMaster(*modules.sistema, QStringLiteral("frmVerificarNotasEmitidas"), parent)
    , m_modules(modules)
    , m_verification(modules, service)
    , m_root(QDir::cleanPath(service.settings().programFolder + QStringLiteral("NFe/Emitidas")))
    , m_from(new QDateEdit)
    , m_to(new QDateEdit)
    , m_verify(new QPushButton(QStringLiteral("Verificar")))
    , m_folders(new QTreeWidget)
    , m_files(new QListWidget)
    , m_status(new QLineEdit)
    , m_progress(new QProgressBar)
    , m_notFound(new QPlainTextEdit)
    , m_summary(new QPlainTextEdit)
    , m_gridTitle(new QLabel(QStringLiteral("Notas emitidas sem arquivo XML")))
    , m_grid(new QTableWidget)
    , m_export(new QPushButton(QStringLiteral("Exportar")))
{
    setWindowTitle(QStringLiteral("Verificar Notas Emitidas"));
    const QDate today = Clock::instance().today();
    for (QDateEdit* date : {m_from, m_to}) {
        date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        date->setCalendarPopup(true);
        date->setDate(today);
    }
    m_from->setObjectName(QStringLiteral("dtpInicio"));
    m_to->setObjectName(QStringLiteral("dtpFim"));
    m_verify->setObjectName(QStringLiteral("btnVerificar"));
    m_export->setObjectName(QStringLiteral("btnExportar"));
    m_folders->setObjectName(QStringLiteral("tvwPastas"));
    m_folders->setHeaderHidden(true);
    m_files->setObjectName(QStringLiteral("lstArquivos"));
    m_status->setObjectName(QStringLiteral("edtStatus"));
    m_status->setReadOnly(true);
    m_notFound->setObjectName(QStringLiteral("lstNaoEncontrados"));
    m_notFound->setReadOnly(true);
    m_summary->setObjectName(QStringLiteral("memResumo"));
    m_summary->setReadOnly(true);
    m_grid->setObjectName(QStringLiteral("grdVendas"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    // Without this, QDialog would let Enter in a date field press one of these buttons and start a
    // pass or an export.
    for (QPushButton* button : {m_verify, m_export})
        button->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Data Inicial")));
    top->addWidget(m_from);
    top->addWidget(new QLabel(QStringLiteral("Data Final")));
    top->addWidget(m_to);
    top->addWidget(m_verify);
    top->addStretch();
    auto* grid = new QGridLayout;
    grid->addWidget(m_folders, 0, 0);
    grid->addWidget(m_files, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Arqivos XML não encontrados no sistema")), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Resumo")), 1, 1);
    grid->addWidget(m_notFound, 2, 0);
    grid->addWidget(m_summary, 2, 1);
    auto* layout = new QVBoxLayout(body());
    layout->addLayout(top);
    layout->addLayout(grid);
    layout->addWidget(m_status);
    layout->addWidget(m_progress);
    layout->addWidget(m_gridTitle);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_export, 0, Qt::AlignRight);

    connect(m_verify, &QPushButton::clicked, this, [this] { Verificar(); });
    connect(m_export, &QPushButton::clicked, this, [this] { Exportar(); });
    // The item is null when the tree loses its current item, as when fillFolders() clears it. Such
    // a change is skipped, so the folder chosen before stays in m_folder.
    connect(m_folders, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            selectFolder(item->data(0, Qt::UserRole).toString());
    });
    connect(&m_verification, &IssuedNotesVerification::statusChanged, m_status, &QLineEdit::setText);
    connect(&m_verification, &IssuedNotesVerification::progressed, this, [this](int done, int total) {
        m_progress->setMaximum(total);
        m_progress->setValue(done);
    });
    connect(&m_verification, &IssuedNotesVerification::finished, this, &frmVerificarNotasEmitidas::passFinished);

    // The folder must be set before fillFiles(), which lists whatever m_folder names.
    m_folder = m_root;
    fillFolders();
    fillFiles();
}

frmVerificarNotasEmitidas::~frmVerificarNotasEmitidas() = default;

// Rebuilds the tree from the disk: the root and its direct subfolders, sorted by name, with
// nothing deeper. The visible text is just the folder's name; the full path travels in
// Qt::UserRole, where the currentItemChanged handler reads it. A missing root folder leaves the
// root item alone in the tree.
void frmVerificarNotasEmitidas::fillFolders()
{
    m_folders->clear();
    auto* root = new QTreeWidgetItem(m_folders, {QStringLiteral("Emitidas")});
    root->setData(0, Qt::UserRole, m_root);
    for (const QString& month : QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        auto* item = new QTreeWidgetItem(root, {month});
        item->setData(0, Qt::UserRole, m_root + QLatin1Char('/') + month);
    }
    root->setExpanded(true);
}

void frmVerificarNotasEmitidas::selectFolder(const QString& path)
{
    m_folder = QDir::cleanPath(path);
    fillFiles();
}

// Lists the plain files of m_folder by name, subfolders left out. A folder that does not exist
// gives an empty list, not an error.
void frmVerificarNotasEmitidas::fillFiles()
{
    m_files->clear();
    m_files->addItems(QDir(m_folder).entryList(QDir::Files, QDir::Name));
}

void frmVerificarNotasEmitidas::Verificar()
{
    if (isBusy())
        return;
    // Read again so that the list and the progress bar's maximum below match what the folder holds
    // now.
    fillFiles();
    m_progress->setValue(0);
    // At least 1, because a QProgressBar whose minimum and maximum are both 0 shows an endless
    // busy animation. An empty folder thus gives 0 of 1. The pass sets its own total with its
    // first progress signal.
    m_progress->setMaximum(qMax(1, m_files->count()));
    // When the pass does not start, the buttons stay enabled: no finished signal would come to
    // enable them again.
    if (!m_verification.start(m_folder, m_from->date(), m_to->date()))
        return;
    m_verify->setEnabled(false);
    m_export->setEnabled(false);
}

// Runs on the pass's finished signal and takes over its results. Lines and totals are appended
// below those of earlier passes, while the grid, the tree and the file list are replaced.
void frmVerificarNotasEmitidas::passFinished()
{
    m_verify->setEnabled(true);
    m_export->setEnabled(true);
    for (const QString& line : m_verification.notFoundLines())
        m_notFound->appendPlainText(line);
    const IssuedNotesVerification::Totals totals = m_verification.totals();
    const QString indent = QStringLiteral("  ");
    // Each total takes two lines, the heading and the indented amount under it.
    m_summary->appendPlainText(QStringLiteral("Total Vendas:\n") + indent + money(totals.sales));
    m_summary->appendPlainText(QStringLiteral("Total XML:\n") + indent + money(totals.xml));
    m_summary->appendPlainText(QStringLiteral("Total Protocolo:\n") + indent + money(totals.protocol));
    m_summary->appendPlainText(QStringLiteral("Diferença:\n") + indent + money(totals.difference()));
    // Written after the pass has ended, so this count replaces the last step text that
    // statusChanged left in the field. With no unconfirmed note that text stays.
    if (m_verification.unconfirmed() > 0)
        m_status->setText(QStringLiteral("%1 nota(s) sem protocolo não puderam ser consultadas.")
                              .arg(m_verification.unconfirmed()));
    m_gridTitle->setText(QStringLiteral("Notas emitidas sem arquivo XML"));
    showSales(m_verification.salesWithoutNote(), false);
    // The disk is read again so that both views show the folders and files as they are after the
    // pass.
    fillFolders();
    fillFiles();
    emit verificationFinished();
}

// Fills the grid in one of two shapes: seven columns for the verified sales, six for the sales
// without a note. The amount differs too: saleValue in the first, total in the second. Headers and
// cells are chosen by the same flag but listed apart, so a column added or moved in one list must
// be changed in the other at the same position.
void frmVerificarNotasEmitidas::showSales(const QList<RangeSales::Sale>& sales, bool verified)
{
    const QStringList headers = verified
        ? QStringList{QStringLiteral("Data"), QStringLiteral("Tipo"), QStringLiteral("Valor"), QStringLiteral("NFC-e"),
                      QStringLiteral("Protocolo"), QStringLiteral("Chave"), QStringLiteral("Verificado")}
        : QStringList{QStringLiteral("Data"), QStringLiteral("Total"), QStringLiteral("Tipo"), QStringLiteral("Situação"),
                      QStringLiteral("Chave"), QStringLiteral("Protocolo")};
    // clear() drops the cells and the headers but keeps the row and column counts, so both counts
    // are set anew. The column count comes before the labels, which would otherwise be cut to the
    // old width.
    m_grid->clear();
    m_grid->setColumnCount(int(headers.size()));
    m_grid->setHorizontalHeaderLabels(headers);
    m_grid->setRowCount(int(sales.size()));
    for (int row = 0; row < sales.size(); ++row) {
        const RangeSales::Sale& sale = sales[row];
        const QStringList cells = verified
            ? QStringList{FormatDate(sale.date.date()), saleKindText(sale.kind), money(sale.saleValue), sale.nfce,
                          sale.protocol, sale.accessKey, QStringLiteral("S")}
            : QStringList{FormatDate(sale.date.date()), money(sale.total), saleKindText(sale.kind), sale.situation,
                          sale.accessKey, sale.protocol};
        for (int column = 0; column < cells.size(); ++column)
            m_grid->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
}

// Shows the verified sales in the grid before asking for the file, so they stay there when the
// user cancels. Before the first verification, or when it verified nothing, the worksheet gets its
// heading row and no more than the list holds.
void frmVerificarNotasEmitidas::Exportar()
{
    if (isBusy())
        return;
    m_gridTitle->setText(QStringLiteral("Notas emitidas com XML"));
    const QList<RangeSales::Sale> sales = m_verification.verifiedSales();
    showSales(sales, true);
    QString path = Dialogs::instance().saveFileName(QStringLiteral("Exportar"), QString(),
                                                    QStringLiteral("Arquivo XLS (*.xls)"));
    if (path.isEmpty())
        return;
    // A name typed without an extension gets one: "notas" becomes "notas.xls", while "notas.txt"
    // is kept as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xls");

    BiffWorksheetWriter sheet;
    const QStringList names{QStringLiteral("DT_VENDA"),  QStringLiteral("TP_VENDA"),         QStringLiteral("VL_VENDA"),
                            QStringLiteral("CD_NFCE"),   QStringLiteral("CD_NFE_PROTOCOLO"), QStringLiteral("CD_NFE_CHAVE"),
                            QStringLiteral("VERIFICADO")};
    for (int column = 0; column < names.size(); ++column)
        sheet.label(0, column, names[column]);
    // Day 0 of the worksheet's date numbers. Counting from 30 December 1899 matches spreadsheet
    // programs from 1 March 1900 on, because they count a 29 February 1900 that never existed. 1
    // January 2024 becomes 45292. The 16-bit cell value reaches 65535, which is 4 June 2079.
    const QDate epoch(1899, 12, 30);
    for (int i = 0; i < sales.size(); ++i) {
        const RangeSales::Sale& sale = sales[i];
        // Row 0 holds the column names, so sale 0 goes to row 1.
        const int row = i + 1;
        sheet.integer(row, 0, quint16(epoch.daysTo(sale.date.date())), BiffWorksheetWriter::Date);
        sheet.label(row, 1, sale.kind);
        sheet.number(row, 2, sale.saleValue.toDouble(), BiffWorksheetWriter::Money);
        sheet.label(row, 3, sale.nfce);
        sheet.label(row, 4, sale.protocol);
        sheet.label(row, 5, sale.accessKey);
        sheet.label(row, 6, QStringLiteral("S"));
    }
    QString error;
    const std::optional<QByteArray> bytes = sheet.finish(&error);
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed export
    // leaves an existing file of that name as it was. The order of the tests matters: bytes is
    // read only once it is known to hold a value, and a short write ends the chain before
    // commit().
    QSaveFile file(path);
    if (!bytes || !file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit()) {
        qCWarning(lcVerificationWindow).noquote() << "worksheet not written at" << path << error << file.errorString();
        Dialogs::instance().message(QStringLiteral("Não foi possível gravar o arquivo \"%1\".")
                                        .arg(QDir::toNativeSeparators(path)),
                                    Dialogs::Kind::Error);
    }
}

} // namespace pdv
