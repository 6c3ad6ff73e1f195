#pragma once

#include "fiscal/NfceIssue.h"
#include "fiscal/NfceService.h"
#include "fiscal/NfceStatusMessage.h"

#include <QByteArray>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QPlainTextEdit;
class QPushButton;

namespace pdv {

struct DataModules;
class PanelStatusBar;

// "Emissão de NFCe": a view over the NFC-e service. Shown from the sale
// screen's "Janela de NFCe", it offers the manual actions (connection
// check, issue, preview, print, consult and e-mail a note, the emission
// series, the store's NFC-e configuration) and lists what the authority
// answered. The service owns the settings and the issuing; the window
// follows its signals and may be created and destroyed at will.
class movVendasPdvNFCe : public QDialog {
    Q_OBJECT
public:
    // `modules` and `service` must outlive the window.
    movVendasPdvNFCe(DataModules& modules, NfceService& service, QWidget* parent = nullptr);
    ~movVendasPdvNFCe() override;

    // The checks before every issue; on the first failure its message is
    // shown and false returned.
    bool ValidarVendaNFCe();
    // Starts the issue of the current sale (sender: the "Emitir NFCe"
    // button), or shows the receipt of its unsigned note (sender: the
    // "Visualizar NFCe" button). True when the preview was shown or the
    // issue started; false when the sale could not be mapped for the
    // preview or another issue is out. The issue's outcome comes later
    // (NfceService::issueFinished): its protocol and receipt to the output,
    // or its failure in an error box.
    bool btnEmitirClick(QObject* sender);
    // Whether offline notes wait in the pending folder (NfceContingency).
    bool ExisteContingencia();
    // Sends the waiting notes; what stops the pass is shown in an error box
    // ("Sem conexão com a internet" when the authority does not answer).
    void TransmitirContingencia();
    // The boxes that tell the user how a pass over the pending notes went.
    static void ShowTransmission(const NfceTransmission& transmission);
    // The status query, asked off the user-interface thread; its motives
    // to the output when it answers.
    void btnVerificarConexaoClick();
    // Writes `response` to "temp.xml" in the program folder and adds each
    // xMotivo of it as a line of the output.
    void ExibirMotivos(const QByteArray& response);
    // "Opções" / "Configuração": the store's NFC-e settings window, then
    // its certificate, state and environment applied by the service (also
    // after "Cancelar") for the rest of the run.
    void mnuConfiguracaoClick();
    // "Enviar NFCe": the current sale's note (PDF and XML) to the address
    // the user confirms, through the point of sale's mail account.
    void btnEnviarClick();
    // "Imprimir NFCe": a stored note chosen in the "nfe" folder, its
    // receipt written to the NFC-e printer.
    void btnImprimirClick();
    // "Opções" / "Consultar Nota Fiscal": a stored note chosen in the
    // working folder, asked of the authority by its key off the
    // user-interface thread; its protocol and the motives to the output
    // when it answers. An authorised note whose sale still lacks its
    // protocol gets it.
    void mnuConsultarClick();
    // "Opções" / "Inutilizar Nota Fiscal": voids the current sale's NFC-e
    // number (NfceNumberVoiding, model 65, its CD_NFCE) with the typed
    // justification; a sale whose note left the counter is refused, a
    // waiting one confirmed first. Voided (NfceVoidingVerdict), the sale
    // becomes "I" and the motives go to the output; otherwise the reason is
    // shown and the sale stays. voidingFinished() follows the answer.
    void mnuInutilizarClick();

    // The receipt painted as on the paper, in a modal window run through
    // `runModal`.
    static void PreviewReceipt(const DanfceModel& model, const DanfceSettings& settings,
                               const std::function<int(QDialog&)>& runModal, QWidget* parent);

    QPushButton* btnEmitir() const { return m_btnEmitir; }
    QPushButton* btnVisualizar() const { return m_btnVisualizar; }
    QPushButton* btnVerificarConexao() const { return m_btnVerificarConexao; }
    QPushButton* btnEnviar() const { return m_btnEnviar; }
    QPushButton* btnImprimir() const { return m_btnImprimir; }
    QAction* mnuScan() const { return m_mnuScan; }
    // What the "SCAN" entry says: the NFC-e has only offline contingency.
    static QString scanUnavailableMessage();
    QAction* mnuConfiguracao() const { return m_mnuConfiguracao; }
    QAction* mnuConsultar() const { return m_mnuConsultar; }
    QAction* mnuInutilizar() const { return m_mnuInutilizar; }
    PanelStatusBar* stbStatus() const { return m_status; }
    QStringList output() const;

    // Shows the preview of a receipt; the default paints it into a modal
    // window run through `runModal`.
    std::function<void(const DanfceModel&)> showPreview;
    std::function<int(QDialog&)> runModal;
    // Told of every step while the authority is asked by a manual action;
    // the window's own status message by default.
    NfceStatusCallback statusChanged;
    // The status message the window owns (made on first use).
    frmStatusNfce& statusWindow();

signals:
    void voidingFinished();

private:
    void showSettings();
    void reportStatus(NfceStatus status);
    void issueProgress(const QString& text);
    void issueFinished(const NfceIssueResult& result);
    void addOutput(const QString& line);
    // A kept note chosen in `folder`; empty when the user gave up.
    QString chooseNoteFile(const QString& folder) const;
    void fillMissingProtocol(const QString& accessKey, const QString& protocol);

    DataModules& m_modules;
    NfceService& m_service;
    bool m_issuing = false;  // an issue this window started is out
    QPointer<frmStatusNfce> m_statusWindow;
    QPushButton* m_btnVerificarConexao = nullptr;
    QPushButton* m_btnEmitir = nullptr;
    QPushButton* m_btnVisualizar = nullptr;
    QPushButton* m_btnImprimir = nullptr;
    QPushButton* m_btnEnviar = nullptr;
    QAction* m_mnuNormal = nullptr;
    QAction* m_mnuScan = nullptr;
    QAction* m_mnuConfiguracao = nullptr;
    QAction* m_mnuConsultar = nullptr;
    QAction* m_mnuInutilizar = nullptr;
    QPlainTextEdit* m_output = nullptr;
    PanelStatusBar* m_status = nullptr;
};

} // namespace pdv
