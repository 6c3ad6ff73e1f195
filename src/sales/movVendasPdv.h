#pragma once

#include "widgets/mstMaster.h"
#include "data/DataModules.h"
#include "sales/SaleCompletion.h"
#include "sales/SaleCustomer.h"
#include "sales/SaleItemEditing.h"
#include "sales/SaleItemEntry.h"
#include "sales/SaleScreenKeys.h"
#include "sales/SaleScreenMode.h"
#include "sales/SaleTotals.h"
#include "customers/cadClientesPdv.h"

#include <QAbstractItemView>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace pdv {

class CurrencyEdit;
class InputBlocker;
class NfceService;
class frmStatusNfce;
struct NfceIssueResult;
class DatasetNavigator;
class DatasetTableModel;
class SaleItemsGrid;
class dtmStore;

// The sale screen: one sale (the current row of the store module's
// tblVendas, appended by "Iniciar Venda") with its items and payment.
//
// Opening: the price tables the point of sale offers, the issuing mode
// (Fiscal only for a "C" sale with a valid certificate), the boxes the
// point of sale's options allow, the entry order ("P" code first, "Q"
// quantity first), the item grid layout of the store configuration, the
// customer's credit line and the CFOP of "sistema.ini".
//
// The window is layout and wiring: it names its boxes by role and runs what
// SaleScreenKeys answers for a key (seen before the controls), a box entered
// or left and an item entry; the rules (SaleItemEntry, SaleTotals,
// SaleCustomer, SaleControlCode, SalePayment, SaleOrderInvoicing) return
// their refusals and warnings and the window shows them through Dialogs.
// Escape closes as "Manter Aguardando"; Enter moves to the next control.
// Closing, any way, deletes a sale without items and receivables and posts
// any other (SaleClosing).
//
// Modal windows it opens (manager authorisation) go through `runModal`,
// so that tests drive them without exec() blocking.
//
// A fiscal sale's NFC-e is issued by the NFC-e service as a job: while it
// is out the screen stays painted and shows what the authority is being
// asked, takes no key or click and cannot be closed; the finish goes on
// when the job ends.
class movVendasPdv final : public mstMaster {
    Q_OBJECT

public:
    // A screen that issues its fiscal sales through `nfce`, which must
    // outlive it.
    movVendasPdv(DataModules& modules, NfceService& nfce, QWidget* parent = nullptr);
    // A screen without NFC-e issuing: its fiscal finish answers that NFC-e
    // is not available here (a sale reprinted, the item entry).
    explicit movVendasPdv(DataModules& modules, QWidget* parent = nullptr);
    ~movVendasPdv() override;

    // The sale's NFC-e is out: input is ignored, closing is refused.
    bool isIssuing() const;
    // The message the cashier reads while the NFC-e is out; null before the
    // first issue.
    frmStatusNfce* waitingMessage() const;

    SaleScreenMode mode() const { return m_mode; }
    // F11.
    void SwitchMode();
    // F12: return mode on or off (for the whole program run).
    void SwitchReturnMode();

    // "Imprimir Venda": the receipt of the sale in its current state.
    void PrintSale();
    // "Finalizar Venda".
    void FinalizeSale();
    // "Salvar": posts the sale and closes.
    void SaveSale();
    // "Manter Aguardando" and Escape: closes, the sale stays waiting.
    void KeepWaiting();
    // "Autorização da Gerência".
    void AuthoriseByManager();
    // "Consultar Clientes": the customer window; closed with OK, the sale
    // takes its current customer. The customer list is then back to the
    // active customers, whatever the window selected.
    void ConsultCustomers();
    // "Consultar Produtos": the product search; the chosen product's code
    // goes into the code box, which takes the focus.
    void ConsultProducts();
    // "Faturar Pedidos de Venda" / "Faturar Ordens de Serviço".
    void InvoiceOrders();
    void InvoiceServiceOrders();
    // "Teclas de Atalho".
    void ShowShortcutKeys();
    // "Janela de NFCe": an NFC-e window over the service, shown modally.
    void ShowNfceWindow();
    static const QString ShortcutKeysText;

    // The certificate check of the fiscal mode; CertificadoValido by default.
    std::function<bool()> certificadoValido;
    // Runs a modal window; exec() when empty.
    std::function<int(QDialog&)> runModal;
    // What the customer window of "Consultar Clientes" needs.
    CustomerWindowServices customerServices;

    // ---- Controls (for tests) ----
    QLineEdit* edtCodigoVenda() const { return m_saleCode; }
    QLineEdit* edtDataVenda() const { return m_saleDate; }
    QComboBox* cbxCliente() const { return m_customer; }
    QLabel* lblCredito() const { return m_credit; }
    QLineEdit* edtControle() const { return m_control; }
    QLineEdit* edtSituacao() const { return m_state; }
    QLineEdit* edtAutorizacao() const { return m_authorisation; }
    QComboBox* cbxGerente() const { return m_manager; }
    QComboBox* cbxVendedor() const { return m_salesperson; }
    QComboBox* cbxTabela() const { return m_priceTable; }
    QComboBox* cbxCfop() const { return m_cfop; }
    QPlainTextEdit* edtObservacoes() const { return m_notes; }
    QLineEdit* edtProduto() const { return m_code; }
    QLineEdit* edtQuantidade() const { return m_quantity; }
    QTableView* grdProdutos() const { return m_itemsView; }
    SaleItemsGrid* itemsModel() const { return m_itemsModel; }
    DatasetNavigator* navProdutos() const { return m_itemsNavigator; }
    QGroupBox* pnlRecebimento() const { return m_paymentPanel; }
    QComboBox* cbxFormaRecebimento() const { return m_paymentForm; }
    QComboBox* cbxPrazoRecebimento() const { return m_paymentTerm; }
    QTableView* grdRecebimentos() const { return m_receivablesView; }
    DatasetNavigator* navRecebimentos() const { return m_receivablesNavigator; }
    QPushButton* btnLancarRecebimentos() const { return m_launch; }
    QPushButton* btnArredondarValores() const { return m_round; }
    QPushButton* btnCopiarCheques() const { return m_copyCheques; }
    QPushButton* btnDetalhesCheque() const { return m_chequeDetails; }
    QPushButton* btnImprimirCarne() const { return m_booklet; }
    QLineEdit* edtValorVenda() const { return m_subtotal; }
    QLineEdit* edtValorDevolucao() const { return m_returns; }
    QLineEdit* edtItens() const { return m_itemCount; }
    QLineEdit* edtDevolucoes() const { return m_returnCount; }
    CurrencyEdit* edtDesconto() const { return m_discountPercent; }
    CurrencyEdit* edtValorDesconto() const { return m_discountValue; }
    CurrencyEdit* edtValorVale() const { return m_voucher; }
    CurrencyEdit* edtValorFrete() const { return m_freight; }
    QLineEdit* edtValorTotal() const { return m_total; }
    CurrencyEdit* edtValorRecebido() const { return m_tendered; }
    CurrencyEdit* edtValorTroco() const { return m_change; }
    QPushButton* btnFinalizar() const { return m_finish; }
    QPushButton* btnManter() const { return m_keep; }
    QPushButton* btnSalvar() const { return m_save; }
    QMenuBar* mnuPrincipal() const { return m_menu; }
    // Menu entries by object name ("mnuImprimirVenda", ...).
    QAction* action(const char* name) const;

    // Status panel of the issuing mode ("Em Digitação" / "Emitir Cupom").
    enum Panel { ReturnPanel = 0, ModePanel = 1 };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void escapePressed() override { KeepWaiting(); }
    bool canClose() override;
    void closing(int result) override;
    void showEvent(QShowEvent* event) override;

private:
    movVendasPdv(NfceService* nfce, DataModules& modules, QWidget* parent);

    // The fiscal hand-over of SaleCompletion: the checks, then the job.
    QString startNfceIssue();
    void nfceIssueFinished(const NfceIssueResult& result);
    void finishCompletion(SaleCompletion::Result result);

    void buildControls();
    void buildMenus();
    void fillLists();
    void openSale();
    void applyPointOfSaleOptions();
    void applyEntryOrder();
    void chooseCfop();

    // The role of a box for SaleScreenKeys, and back.
    SaleScreenKeys::Box boxOf(const QWidget* widget) const;
    QWidget* widgetOf(SaleScreenKeys::Box box) const;
    // What the rules returned for the cashier, one message box each.
    void showMessages(const QStringList& messages);

    bool handleKey(int key);
    void focusLeft(QWidget* widget);
    void focusEntered(QWidget* widget);
    void enterProduct(SaleScreenKeys::Box left);
    void moneyBoxLeft(QWidget* box);
    void customerLeft();
    void controlCodeLeft();
    void itemCellLeft(const QString& field);
    void itemsGridLeft();
    bool itemsNavigatorAction(int button);
    bool receivablesNavigatorAction(int button);

    void showSale();
    void showCreditLine();
    void showMode();
    void showReturnMode();
    void showPaymentPanelState();
    void showDiscountLock();
    void writeSaleField(const QString& field, const QVariant& value);
    void selectComboValue(QComboBox* box, const QVariant& value);
    int showModal(QDialog& window);
    void showBillingWindow(QDialog& window);
    void launchReceivables();
    void roundReceivables();
    void copyCheques();
    void showChequeDetails();
    void printBooklet();

    DataModules& m_modules;
    NfceService* m_nfce = nullptr;
    // While the sale's NFC-e is out.
    std::unique_ptr<SaleCompletion> m_completion;
    std::unique_ptr<InputBlocker> m_inputBlocker;
    QPointer<frmStatusNfce> m_waiting;
    dtmStore& m_store;
    SaleTotals m_totals;
    SaleItemEntry m_entry;
    SaleItemEditing m_itemEditing;
    SaleCustomer m_customerRules;
    SaleScreenMode m_mode = SaleScreenMode::Counter;
    bool m_entering = false;
    bool m_showing = false;
    bool m_opened = false;
    QVariant m_saleId;

    QMenuBar* m_menu = nullptr;
    QLineEdit* m_saleCode = nullptr;
    QLineEdit* m_saleDate = nullptr;
    QComboBox* m_customer = nullptr;
    QLabel* m_credit = nullptr;
    QLineEdit* m_control = nullptr;
    QLineEdit* m_state = nullptr;
    QLineEdit* m_authorisation = nullptr;
    QComboBox* m_manager = nullptr;
    QComboBox* m_salesperson = nullptr;
    QComboBox* m_priceTable = nullptr;
    QComboBox* m_cfop = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QWidget* m_entryRow = nullptr;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_quantity = nullptr;
    QTableView* m_itemsView = nullptr;
    QAbstractItemView::EditTriggers m_itemEditTriggers;
    SaleItemsGrid* m_itemsModel = nullptr;
    DatasetNavigator* m_itemsNavigator = nullptr;
    QGroupBox* m_paymentPanel = nullptr;
    QComboBox* m_paymentForm = nullptr;
    QComboBox* m_paymentTerm = nullptr;
    QTableView* m_receivablesView = nullptr;
    DatasetTableModel* m_receivablesModel = nullptr;
    DatasetNavigator* m_receivablesNavigator = nullptr;
    QPushButton* m_launch = nullptr;
    QPushButton* m_round = nullptr;
    QPushButton* m_copyCheques = nullptr;
    QPushButton* m_chequeDetails = nullptr;
    QPushButton* m_booklet = nullptr;
    QLineEdit* m_subtotal = nullptr;
    QLineEdit* m_returns = nullptr;
    QLineEdit* m_itemCount = nullptr;
    QLineEdit* m_returnCount = nullptr;
    CurrencyEdit* m_discountPercent = nullptr;
    CurrencyEdit* m_discountValue = nullptr;
    CurrencyEdit* m_voucher = nullptr;
    CurrencyEdit* m_freight = nullptr;
    QLineEdit* m_total = nullptr;
    CurrencyEdit* m_tendered = nullptr;
    CurrencyEdit* m_change = nullptr;
    QPushButton* m_finish = nullptr;
    QPushButton* m_keep = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace pdv
