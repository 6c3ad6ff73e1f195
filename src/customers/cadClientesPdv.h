#pragma once

#include "customers/CustomerSelection.h"
#include "customers/ReadOnlyDatasets.h"
#include "widgets/mstCadastro.h"

#include <QList>
#include <functional>

class PostalAddressLookup;
class QAction;
class QButtonGroup;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace pdv {

struct DataModules;
class DatasetTableModel;

// What the customer window takes from outside the data modules. The shell
// fills it once at start-up and hands it to every window that opens the
// customer window.
struct CustomerWindowServices {
    // The postal database; null or unavailable: "Arquivo de CEP não
    // disponível", and the window goes on without it.
    PostalAddressLookup* postal = nullptr;
    // "Impressão" -> "Ficha do Cliente" for a customer (ID_CLIENTE);
    // without it the entry is disabled.
    std::function<void(int customerId)> printSheet;
};

// "Cadastro de Clientes": looks up, registers and changes the customers of
// the finance module's list (tblClientes) with their bank and commercial
// references, relations, receivables and purchase history.
//
// The list's rules (defaults, code, account in the chart of accounts,
// address copies) are the finance module's; this window adds the checks of
// "Novo" (NewCustomerDocument), the protection of the point of sale's
// default retail customer, the refusals of "Apagar" (CustomerDeletion),
// relations kept both ways (CustomerRelations) and the selection of the
// list (CustomerSelection), which stays as chosen after the window closes.
//
// Opened modally by the main window and the sale screen ("Confirmar
// Cliente para Venda", F5, closes it accepted with the chosen customer
// current), and as the program's only window in the customer modes; a
// window opened to look only (`lookOnly`) makes its five datasets
// read-only while it lives.
//
// Windows it opens itself (relating a customer, a reference's details, the
// password change) run through `runModal`, which tests replace.
class cadClientesPdv final : public mstCadastro {
    Q_OBJECT

public:
    using Option = CustomerSelection::Option;

    cadClientesPdv(DataModules& modules, const CustomerWindowServices& services, bool lookOnly = false,
                   QWidget* parent = nullptr);
    ~cadClientesPdv() override;

    static const QString PostalUnavailableMessage;
    static const QString PostalNotFoundMessage;
    static const QString DefaultCustomerChangeMessage;
    static const QString RelationDeleteQuestion;

    // ---- What the buttons, keys and menus do ----
    void ChooseOption(Option option);
    void Selecionar();
    void Todos();
    void TodosOsClientes();
    void ClientesDestaLoja();
    void Novo();
    void Modificar();
    void Apagar();
    void BuscarCep();
    void ConfirmarParaVenda();
    void MudarSenha();
    void Relacionar();
    void ApagarRelacao();
    void Localizar();
    void DetalhesBancos();
    void DetalhesComerciais();
    void FichaCliente();

    // ID_CLIENTE of the current customer; 0 when the list is empty.
    int currentCustomer() const;

    // Runs a window this one opens; exec() unless a test drives it.
    std::function<int(QDialog&)> runModal;

    // ---- Controls ----
    QRadioButton* rbtOpcao(Option option) const;
    QLabel* lblSelecionar() const { return m_prompt; }
    QLineEdit* edtSelecionar() const { return m_selectText; }
    QLineEdit* edtSituacao() const { return m_situation; }
    QPushButton* btnSenha() const { return m_password; }
    QWidget* tabInformacoes() const { return m_tabInformacoes; }
    QWidget* tabRelacoes() const { return m_tabRelacoes; }
    QWidget* tabFinanceiro() const { return m_tabFinanceiro; }
    QWidget* tabMovimento() const { return m_tabMovimento; }
    bool isPageVisible(QWidget* page) const;
    // The caption beside a field's edit ("Nome"/"Razão Social", ...).
    QString captionOf(const QString& editName) const;
    // The edit named `editName` ("edtNome", "edtCep", ...).
    QLineEdit* edit(const QString& editName) const;
    QAction* action(const char* name) const;
    DatasetNavigator* navBancos() const { return m_bankNavigator; }
    DatasetNavigator* navComerciais() const { return m_commercialNavigator; }
    DatasetNavigator* navMovimento() const { return m_historyNavigator; }
    DatasetTableModel* relatedCustomers() const { return m_relatedModel; }
    // The datasets a look-only window holds read-only.
    bool holdsReadOnly(const Dataset& dataset) const { return m_readOnly.holds(dataset); }

protected:
    void closing(int result) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Binding;

    void buildSelectionBar(QWidget* bar);
    void buildCadastroPage();
    void buildInformacoesPage();
    void buildRelacoesPage();
    void buildReadOnlyPages();
    void buildMenus();
    QLineEdit* addEdit(QWidget* page, const char* name, const QString& caption, const QString& field, int kind);
    void bindNavigator();
    void openDetails();
    void setEditingPages(bool on);
    void showCustomer();
    void showCaptions();
    void showReceivablesPage();
    void writeEdit(Binding& binding, const QString& text);
    void writeField(const QString& field, const QVariant& value);
    void selectionDone(CustomerSelection::Outcome outcome);
    bool refuseWhileEditing();
    int defaultRetailCustomer() const;
    int runWindow(QDialog& window);
    void editReference(Dataset& references, const QString& caption);

    DataModules& m_modules;
    Dataset& m_customers;
    CustomerWindowServices m_services;
    bool m_lookOnly;
    CustomerSelection m_selection;
    Option m_option = Option::Nome;
    std::unique_ptr<Dataset> m_related; // the relations with the related customers' names
    ReadOnlyDatasets m_readOnly;

    QMenuBar* m_menu = nullptr;
    QButtonGroup* m_options = nullptr;
    QLabel* m_prompt = nullptr;
    QLineEdit* m_selectText = nullptr;
    QLineEdit* m_situation = nullptr;
    QPushButton* m_password = nullptr;
    QWidget* m_tabInformacoes = nullptr;
    QWidget* m_tabRelacoes = nullptr;
    QWidget* m_tabFinanceiro = nullptr;
    QWidget* m_tabMovimento = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_marital = nullptr;
    QComboBox* m_seller = nullptr;
    QComboBox* m_referral = nullptr;
    QComboBox* m_spc = nullptr;
    QLineEdit* m_store = nullptr;
    QPlainTextEdit* m_notes1 = nullptr;
    QPlainTextEdit* m_notes2 = nullptr;
    DatasetNavigator* m_bankNavigator = nullptr;
    DatasetNavigator* m_commercialNavigator = nullptr;
    DatasetNavigator* m_historyNavigator = nullptr;
    DatasetTableModel* m_relatedModel = nullptr;
    QList<Binding*> m_bindings;
    QHash<QString, QLabel*> m_captions; // by the edit's name
    bool m_showing = false;
};

} // namespace pdv
