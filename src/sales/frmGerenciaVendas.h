#pragma once

#include "widgets/mstMaster.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>

class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace pdv {

struct DataModules;
class DatasetTableModel;
class NfceService;
struct NfeWebServiceResult;

// "Gerência de Vendas": the sales of one cash day of the current point of
// sale with their totals (SalesDayTotals); continue a waiting sale, modify
// a sale, reprint an issued one, cancel one (SaleCancellation; an issued
// NFC-e through the service's cancellation event, asked off this thread).
//
// The sale dataset (tblVendas) takes the day's select, with the point of
// sale's cost centre and the date bound, and keeps it after the window
// closes. The list mode (F11: "Cupom Fiscal", "Venda Balcão", "Todas")
// restricts the kind of sale at the next refresh. In "LOJA" mode
// "Modificar Venda " is hidden and "Cancelar Venda " disabled until
// "Opções" / "Autorização" takes the point of sale's password.
//
// While a cancellation waits for the authority the window takes no other
// action and cannot be closed; cancellationFinished() says it ended.
class frmGerenciaVendas final : public mstMaster {
    Q_OBJECT
public:
    // `modules` and `nfce` must outlive the window.
    frmGerenciaVendas(DataModules& modules, NfceService& nfce, QWidget* parent = nullptr);
    ~frmGerenciaVendas() override;

    // "C", "B" or "T".
    QString listMode() const { return m_listMode; }
    // F11: C -> B -> T -> C, its name in the status bar's second panel.
    void SwitchListMode();
    // Reads the day again for the picker's date and the list mode; the
    // state filter ("A", "E", "X", empty for none) is applied after.
    void Refresh(const QString& stateFilter = {});

    void ContinuarVenda();
    void ModificarVenda();
    void ReimprimirVenda();
    // Starts the cancellation of the current sale; an event's answer comes
    // later (cancellationFinished).
    void CancelarVenda();
    bool isCancelling() const { return m_cancelling; }
    void Autorizacao();

    // Runs the sale screen and the authentication window; exec() when empty.
    std::function<int(QDialog&)> runModal;

    QDateEdit* dtpDataCaixa() const { return m_date; }
    QLineEdit* edtCodigoVenda() const { return m_saleCode; }
    QLineEdit* edtCodigoPedido() const { return m_orderCode; }
    QTableView* grdVendas() const { return m_grid; }
    QPushButton* btnAguardando() const { return m_waitingButton; }
    QPushButton* btnEmitidas() const { return m_issuedButton; }
    QPushButton* btnCanceladas() const { return m_cancelledButton; }
    QPushButton* btnTodas() const { return m_allButton; }
    QPushButton* btnContinuar() const { return m_continue; }
    QPushButton* btnModificar() const { return m_modify; }
    QPushButton* btnReimprimir() const { return m_reprint; }
    QPushButton* btnCancelar() const { return m_cancel; }
    QLabel* lblAguardando() const { return m_waitingTotal; }
    QLabel* lblVales() const { return m_vouchersTotal; }
    QLabel* lblVendas() const { return m_salesTotal; }
    QAction* mnuAutorizacao() const { return m_authorisation; }

signals:
    void cancellationFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool canClose() override { return !m_cancelling; }

private:
    void showTotals();
    void search(const QString& field, const QString& typed);
    void eventAnswered(const QVariant& saleId, const NfeWebServiceResult& answer);
    void finishCancellation(const QVariant& saleId, const QString& eventProtocol);
    int showModal(QDialog& window);

    DataModules& m_modules;
    NfceService& m_nfce;
    QString m_listMode = QStringLiteral("C");
    bool m_shown = false;
    bool m_cancelling = false;
    QDateEdit* m_date;
    QLineEdit* m_saleCode;
    QLineEdit* m_orderCode;
    QTableView* m_grid;
    DatasetTableModel* m_model;
    QPushButton* m_waitingButton;
    QPushButton* m_issuedButton;
    QPushButton* m_cancelledButton;
    QPushButton* m_allButton;
    QPushButton* m_continue;
    QPushButton* m_modify;
    QPushButton* m_reprint;
    QPushButton* m_cancel;
    QLabel* m_waitingTotal;
    QLabel* m_vouchersTotal;
    QLabel* m_salesTotal;
    QAction* m_authorisation;
};

} // namespace pdv
