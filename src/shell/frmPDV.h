#pragma once

#include "customers/cadClientesPdv.h"

#include <QMainWindow>
#include <functional>

class QAction;
class QDialog;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QToolBar;

namespace pdv {

struct DataModules;
class NfceService;
class dtmRemoto;
class dtmSistema;
class frmLogin;
class PanelStatusBar;
class SingleInstance;

// "PDV": the main window of the point-of-sale program. Created before the
// data modules other than the system's (it reaches them through
// `modules` once they exist); its first showing, and "Efetuar Logoff",
// switch the one-shot login timer on, whose tick runs the login and binds
// the run to one point of sale (runLoginSequence).
//
// While it lives it answers later copies of the program (SingleInstance,
// named after its window class): a copy asked not to open brings this
// window to the front.
//
// Menus and toolbar: the entries whose windows are not part of this
// version are shown disabled (they still follow the point-of-sale flags);
// "Configuração", "Efetuar Logoff", "Sair", "Testar Impressora", "Suporte
// Remoto", "Notas das Versões", "Sobre", "Enviar Dados" and "Receber Dados"
// work. Entries are found by
// their object names ("mnuTestarImpressora", "btnVenda", ...).
class frmPDV final : public QMainWindow {
    Q_OBJECT

public:
    // The window class a second copy looks for.
    static const QString WindowClass; // "TfrmPDV"

    // `modules.sistema` exists already; the other modules must exist before
    // the login timer ticks. `modules` and `nfce` must outlive the window,
    // which hands the service to the sale screen and follows its pending
    // notes.
    frmPDV(DataModules& modules, NfceService& nfce, const QString& windowClass = WindowClass,
           QWidget* parent = nullptr);
    ~frmPDV() override;

    // Shows a modal window (the login, the point-of-sale choice, the
    // configuration, the about box, ...) and returns its result: exec()
    // unless a test drives the window itself.
    std::function<int(QDialog&)> runModal;
    // What the customer window needs (its own and the sale screen's).
    CustomerWindowServices customerServices;

    // The online services client whose version check runs before every
    // login; without one (null) nothing is checked. Not owned.
    void setOnlineServices(dtmRemoto* remoto) { m_remoto = remoto; }

    // The login timer's tick, in order:
    //   1. the login (RunLogin, with the online version check first);
    //   2. "Ferramentas" shown exactly in technician mode;
    //   3. the chart of accounts and the customers with their details;
    //   4. the finance configuration, the active payment forms and terms,
    //      chart link mode "C";
    //   5. company, reports, store configuration, points of sale; the
    //      first point of sale without an SMTP port gets 587 and 110;
    //   6. series, referrals and the sale datasets, the service orders;
    //   7. the point of sale: none ends the program, one is taken
    //      ("LOJA"), several are chosen in "Selecione o Ponto de Venda"
    //      ("ADMINISTRATIVO"; anything but OK ends the program);
    //   8. the window title "PDV - " + its name;
    //   9. a point of sale without stock or cost centre: message, stop;
    //  10. the product list (per stock when any product keeps stock);
    //  11. the salespeople of the point of sale;
    //  12. the receipt printer line in panel 3;
    //  13. the cash opening when the cash date is not today;
    //  14. the entries that follow the point-of-sale flags;
    //  15. the product default fix-up;
    //  16. the certificate expiry warning;
    //  17. the cash date in panel 2.
    // Returns at the first step that ended the program or stopped. The
    // cursor is the hourglass while it runs and normal when it returns.
    void runLoginSequence();

    // Fills the fiscal data products lack from the "Produto" section of
    // "sistema.ini" (nothing without the section), then reads the product
    // list again. Runs in the sequence and after "Receber Dados".
    void fixUpProductDefaults();

    // "Testar Impressora": the test page to the receipt printer's device;
    // "Falha na impressão!" when it cannot be written.
    void testPrinter();

    // "Reimprimir Venda": asks the sale's code ("Impressão de venda"), opens
    // that sale in the sales dataset and prints its receipt; "Venda não
    // encontrada" when there is none. The dataset's former statement is put
    // back afterwards.
    void reprintSale();

    PanelStatusBar* stbStatus() const { return m_status; }
    QTimer* tmrLogin() const { return m_loginTimer; }
    // "Existem Notas Fiscais aguardando transmissão ...": hidden while no
    // NFC-e waits to be sent.
    QPushButton* pnlContingencia() const { return m_pendingNotes; }
    QLabel* imgFundo() const { return m_background; }
    QMenu* mnuFerramentas() const { return m_tools; }

    // Status panels.
    enum Panel { UserPanel = 0, DatabasePanel = 1, CashDatePanel = 2, ProgressPanel = 3 };

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildMenus();
    QAction* addEntry(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut,
                      void (frmPDV::*handler)());
    QAction* addToolButton(QToolBar* bar, const char* name, const QString& caption);
    QAction* action(const char* name) const;
    int showModal(QDialog& window);
    void setProgress(const QString& text);
    void loadBackground();
    void showDatabasePanel();
    void restoreFromAnotherCopy();

    // Steps of runLoginSequence; false: stop there.
    bool login();
    bool openFinanceDatasets();
    bool openStoreDatasets();
    bool choosePointOfSale();
    bool pointOfSaleIsComplete();
    bool openPointOfSaleLists();
    void showPrinterLine();
    void followPointOfSaleFlags();
    void showCashDate();

    // Parts that belong to later subsystems, each called where the
    // sequence needs it.
    void checkForUpdate();          // online services: version check before the login
    void updatePendingNotesPanel(); // NFC-e contingency: pending notes
    void sendPendingNotes();        // NFC-e contingency: the panel's click
    void offerCashOpening();        // cash opening window

    // "Iniciar Venda": appends a sale with the point of sale's defaults and
    // opens the sale screen on it; with TP_INICIAR_VENDA "S" the next sale
    // starts as soon as the screen closes keeping its sale.
    void startSale();

    // Cash and stock entries of "Movimento".
    void openCashOpening();
    void openProducts();
    void openCustomers();
    void openInventoryCount();
    void openExpenses();
    void openCashClosing();
    // "Integração": the data export (also after a closing of a point of
    // sale that exports at once) and the data import, after which the
    // product default fix-up runs again.
    void openDataExport();
    void openDataImport();
    // A window of "Movimento", "Relatórios" or "Impressão" made on the data
    // modules and shown modally (when its start went well).
    template <typename Window>
    void openWindow();
    void warnAboutCertificateExpiry(); // NFC-e certificate validity
    void openSalesManagement();         // "Gerência de Vendas"
    void openNumberVoiding();           // "Inutilizar Notas não emitidas"
    void openNoteVerification();        // "Verificar Notas Fiscais"
    void openFiscalSummary();           // "Transmitir Relatório Fiscal"

    // Menu entries that work in this version.
    void openConfiguration();
    void closeProgram();
    void logOff();
    void openRemoteSupport();
    void showReleaseNotes();
    void showAbout();

    dtmSistema& sistema() const;

    DataModules& m_modules;
    NfceService& m_nfce;
    SingleInstance* m_instance;
    QTimer* m_loginTimer;
    PanelStatusBar* m_status;
    QPushButton* m_pendingNotes;
    QLabel* m_background;
    QMenu* m_tools = nullptr;
    dtmRemoto* m_remoto = nullptr;
};

} // namespace pdv
