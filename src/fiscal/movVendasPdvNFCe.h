#pragma once

#include "fiscal/NfceIssue.h"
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

// "Emissão de NFCe": the holder of the configured fiscal component. One
// instance is created hidden at start-up and kept for the whole run; the
// sale screen reaches it through current() to validate and issue each
// fiscal sale. Shown, it offers the manual actions (connection check,
// issue, preview).
//
// Reads the workstation's settings (sections "Certificado",
// "ImpressoraNFCe", "Produto", "NFCe" of "sistema.ini") once, when created.
class movVendasPdvNFCe : public QDialog {
    Q_OBJECT
public:
    explicit movVendasPdvNFCe(DataModules& modules, QWidget* parent = nullptr);
    ~movVendasPdvNFCe() override;

    // The program's current instance (the one the sale screen issues with);
    // null before start-up created it or after it was destroyed.
    static movVendasPdvNFCe* current();
    static void setCurrent(movVendasPdvNFCe* window);
    // The sale screen's fiscal finish: ValidarVendaNFCe, then btnEmitirClick
    // with the "Emitir NFCe" button, on the current instance. False, with
    // the cashier told, when there is none.
    // `beforeIssue`, when set, runs once the sale passed the checks, just
    // before the authority is asked.
    static bool IssueCurrentSale(const std::function<void()>& beforeIssue = {});

    // The checks before every issue; on the first failure its message is
    // shown and false returned.
    bool ValidarVendaNFCe();
    // Issues the current sale (sender: the "Emitir NFCe" button), or shows
    // the receipt of its unsigned note (sender: the "Visualizar NFCe"
    // button). True when the note was authorised (or previewed); any failure
    // is shown in an error box, logged as "Falha NFCe" and returns false.
    bool btnEmitirClick(QObject* sender);
    // Whether offline notes wait in the pending folder (NfceContingency).
    bool ExisteContingencia();
    // Sends the waiting notes; what stops the pass is shown in an error box
    // ("Sem conexão com a internet" when the authority does not answer).
    void TransmitirContingencia();
    // The status query, its motives to the output.
    void btnVerificarConexaoClick();
    // Writes `response` to "temp.xml" in the program folder and adds each
    // xMotivo of it as a line of the output.
    void ExibirMotivos(const QByteArray& response);
    // "Opções" / "Configuração": the store's NFC-e settings window, then
    // its certificate, state and environment applied (also after
    // "Cancelar") for the rest of the run.
    void mnuConfiguracaoClick();
    // Takes certificate serial, state and environment from STR_CONFIGURACAO.
    void applyStoreConfiguration();
    // "Enviar NFCe": the current sale's note (PDF and XML) to the address
    // the user confirms, through the point of sale's mail account.
    void btnEnviarClick();
    // "Imprimir NFCe": a stored note chosen in the "nfe" folder, its
    // receipt written to the NFC-e printer.
    void btnImprimirClick();
    // "Opções" / "Consultar Nota Fiscal": a stored note chosen in the
    // working folder, asked of the authority by its key; its protocol and
    // the motives to the output. An authorised note whose sale still lacks
    // its protocol gets it.
    void mnuConsultarClick();

    QPushButton* btnEmitir() const { return m_btnEmitir; }
    QPushButton* btnVisualizar() const { return m_btnVisualizar; }
    QPushButton* btnVerificarConexao() const { return m_btnVerificarConexao; }
    QPushButton* btnEnviar() const { return m_btnEnviar; }
    QPushButton* btnImprimir() const { return m_btnImprimir; }
    QAction* mnuScan() const { return m_mnuScan; }
    QAction* mnuConfiguracao() const { return m_mnuConfiguracao; }
    QAction* mnuConsultar() const { return m_mnuConsultar; }
    PanelStatusBar* stbStatus() const { return m_status; }
    QStringList output() const;

    // What the issue uses; tests point the web services at a local authority.
    NfceIssueSettings& issueSettings() { return m_settings; }
    // Why the settings could not be read (an unknown layout); empty when fine.
    const QString& settingsError() const { return m_settingsError; }

    // Shows the preview of a receipt; the default paints it into a modal
    // window run through `runModal`.
    std::function<void(const DanfceModel&)> showPreview;
    std::function<int(QDialog&)> runModal;
    // Told of every step while the authority is asked; the shared status
    // message window by default.
    NfceStatusCallback statusChanged;

private:
    void readSettings();
    void showSettings();
    void addOutput(const QString& line);
    bool fail(const QString& message, const QString& detail);
    void previewReceipt(const DanfceModel& model);
    // A kept note chosen in `folder`; empty when the user gave up.
    QString chooseNoteFile(const QString& folder) const;
    void fillMissingProtocol(const QString& accessKey, const QString& protocol);

    DataModules& m_modules;
    NfceIssueSettings m_settings;
    QString m_settingsError;
    QPushButton* m_btnVerificarConexao = nullptr;
    QPushButton* m_btnEmitir = nullptr;
    QPushButton* m_btnVisualizar = nullptr;
    QPushButton* m_btnImprimir = nullptr;
    QPushButton* m_btnEnviar = nullptr;
    QAction* m_mnuNormal = nullptr;
    QAction* m_mnuScan = nullptr;
    QAction* m_mnuConfiguracao = nullptr;
    QAction* m_mnuConsultar = nullptr;
    QPlainTextEdit* m_output = nullptr;
    PanelStatusBar* m_status = nullptr;

    static QPointer<movVendasPdvNFCe> s_current;
};

} // namespace pdv
