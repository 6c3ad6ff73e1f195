#pragma once

#include "widgets/mstCadastro.h"
#include "stock/TransferDocument.h"

#include <functional>

class QAction;
class QComboBox;
class QLineEdit;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTabWidget;

namespace pdv {

struct DataModules;
class ReportDataSource;
class ReportLayout;

// "Transferências": goods leave the point of sale's stock for another
// stock on a transfer document (TransferDocument holds the rules). The
// header is edited after "Novo" or "Modificar" and kept by "Confirmar";
// on "P&rodutos" leaving "Quantidade" with a code in "Código" adds the
// product; quantities and unit prices are corrected in the grid. Printing:
// the 40-column ticket (to the slip printer, or through the report viewer
// when the point of sale prints on the system printer) and the A4 form.
//
// A failed start (engine error already shown) leaves isReady() false.
// Opened modally by the main window.
class movTransferencias final : public mstCadastro {
    Q_OBJECT

public:
    explicit movTransferencias(DataModules& modules, QWidget* parent = nullptr);
    ~movTransferencias() override;

    bool isReady() const { return m_ready; }
    TransferDocument& document() { return m_document; }

    // The buttons and menu entries; each shows its refusal itself.
    void Novo();
    void Modificar();
    void Confirmar();
    void Cancelar();
    void Apagar();
    void CancelarTransferencia();
    void LancarDataEntrada();
    void Imprimir();           // "&Imprimir": the ticket, after the check
    void ImprimirFormulario(); // "Transferência de Produtos": the A4 form
    void ImprimirMatricial();  // "Matricial 40 Colunas": the ticket, no check
    // The search page's "&Selecionar", "Todos" and "Sem Entrada".
    void Selecionar();
    void Todos();
    void SemEntrada();
    // Leaving "Quantidade": the code and quantity of the boxes.
    TransferDocument::Scan Escanear();

    // Previews a report; ShowReport unless a test looks at it itself.
    std::function<void(const ReportLayout&, const ReportDataSource*)> showReport;

    QLineEdit* edtNumero() const { return m_number; }
    QLineEdit* edtDataEmissao() const { return m_date; }
    QComboBox* cbxEstoqueSaida() const { return m_exitStock; }
    QComboBox* cbxEstoqueEntrada() const { return m_entryStock; }
    QComboBox* cbxHistorico() const { return m_history; }
    QLineEdit* edtSituacao() const { return m_state; }
    QComboBox* cbxTabela() const { return m_table; }
    QLineEdit* edtDataEntrada() const { return m_arrival; }
    QTabWidget* pgcItens() const { return m_itemPages; }
    QLineEdit* edtCodigo() const { return m_code; }
    QLineEdit* edtQuantidade() const { return m_quantity; }
    QLineEdit* edtItens() const { return m_itemCount; }
    QLineEdit* edtValorTotal() const { return m_total; }
    QTableView* grdItens() const { return m_grid; }
    DatasetNavigator* navItens() const { return m_itemNavigator; }
    QPlainTextEdit* memObservacoes() const { return m_notes; }
    QLineEdit* edtProcurarNumero() const { return m_searchNumber; }
    QLineEdit* edtProcurarDataInicial() const { return m_searchFrom; }
    QLineEdit* edtProcurarDataFinal() const { return m_searchTo; }
    QAction* action(const char* name) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closing(int result) override;

private:
    void buildWindow();
    void connectControls();
    void showTransfer();
    void setEditing(bool editing);
    void writeHeaderField(const QString& field, const QVariant& value);
    bool showStep(const TransferStep& step);
    void printTicket();
    void itemsPageEntered(bool entered);

    DataModules& m_modules;
    TransferDocument m_document;
    bool m_ready = false;
    bool m_showing = false;

    QMenuBar* m_menu = nullptr;
    QLineEdit* m_number = nullptr;
    QLineEdit* m_date = nullptr;
    QComboBox* m_exitStock = nullptr;
    QComboBox* m_entryStock = nullptr;
    QComboBox* m_history = nullptr;
    QLineEdit* m_state = nullptr;
    QComboBox* m_table = nullptr;
    QLineEdit* m_arrival = nullptr;
    QTabWidget* m_itemPages = nullptr;
    QWidget* m_productsPage = nullptr;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_quantity = nullptr;
    QLineEdit* m_itemCount = nullptr;
    QLineEdit* m_total = nullptr;
    QTableView* m_grid = nullptr;
    DatasetTableModel* m_itemModel = nullptr;
    DatasetNavigator* m_itemNavigator = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QWidget* m_header = nullptr;
    QLineEdit* m_searchNumber = nullptr;
    QLineEdit* m_searchFrom = nullptr;
    QLineEdit* m_searchTo = nullptr;
};

} // namespace pdv
