#pragma once

#include "widgets/mstMaster.h"

#include "fiscal/IssuedNotesVerification.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTreeWidget;

namespace pdv {

struct DataModules;
class NfceService;

// "Verificar Notas Emitidas": reconciles the kept notes of a folder under
// "NFe/Emitidas" with the sales of a date range (IssuedNotesVerification),
// lists the notes no sale carries, totals both sides, shows the sales with
// a protocol and no note, and exports the verified sales to a worksheet.
// The lists and the summary grow with each "Verificar" until the window
// closes. While a verification runs the window takes no other action and
// cannot be closed; verificationFinished() says it ended.
class frmVerificarNotasEmitidas final : public mstMaster {
    Q_OBJECT
public:
    // `modules` and `service` must outlive the window.
    frmVerificarNotasEmitidas(DataModules& modules, NfceService& service, QWidget* parent = nullptr);
    ~frmVerificarNotasEmitidas() override;

    void Verificar();
    // Writes the verified sales of the last verification to the worksheet
    // file the user names.
    void Exportar();

    // The folder whose files are verified ("NFe/Emitidas" at start).
    QString selectedFolder() const { return m_folder; }
    void selectFolder(const QString& path);

    IssuedNotesVerification& verification() { return m_verification; }
    bool isBusy() const { return m_verification.isRunning(); }

    QDateEdit* dtpInicio() const { return m_from; }
    QDateEdit* dtpFim() const { return m_to; }
    QTreeWidget* tvwPastas() const { return m_folders; }
    QListWidget* lstArquivos() const { return m_files; }
    QLineEdit* edtStatus() const { return m_status; }
    QProgressBar* pgbProgresso() const { return m_progress; }
    QPlainTextEdit* lstNaoEncontrados() const { return m_notFound; }
    QPlainTextEdit* memResumo() const { return m_summary; }
    QLabel* lblGrade() const { return m_gridTitle; }
    QTableWidget* grdVendas() const { return m_grid; }
    QPushButton* btnVerificar() const { return m_verify; }
    QPushButton* btnExportar() const { return m_export; }

signals:
    void verificationFinished();

protected:
    bool canClose() override { return !isBusy(); }

private:
    void fillFolders();
    void fillFiles();
    void passFinished();
    void showSales(const QList<RangeSales::Sale>& sales, bool verified);

    DataModules& m_modules;
    IssuedNotesVerification m_verification;
    QString m_root;
    QString m_folder;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QPushButton* m_verify;
    QTreeWidget* m_folders;
    QListWidget* m_files;
    QLineEdit* m_status;
    QProgressBar* m_progress;
    QPlainTextEdit* m_notFound;
    QPlainTextEdit* m_summary;
    QLabel* m_gridTitle;
    QTableWidget* m_grid;
    QPushButton* m_export;
};

} // namespace pdv
