#pragma once

#include "widgets/mstMaster.h"

#include "fiscal/NfceVoidingPass.h"

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace pdv {

struct DataModules;
class NfceService;

// "Inutilizar Notas Não Emitidas": finds the NFC-e numbers of a period that
// no note took (NfceNumberHoles: "Selecionar"), voids the listed numbers
// one by one (NfceVoidingPass: "Inutlizar") or a typed range ("Inutilizar
// Faixa"), and sorts them into "Inutilizadas" and "Não inutilizadas" by the
// authority's status code (NfceVoidingVerdict). "Retorno" shows the raw
// answer of the last request. Nothing is written to the database: a later
// "Selecionar" finds the same holes.
//
// The number list stays editable; a line that is not a number stops the
// action with a message before anything is sent. While a pass runs the
// window takes no other action and cannot be closed; voidingFinished()
// says it ended.
class frmInutilizarNotas final : public mstMaster {
    Q_OBJECT
public:
    // `modules` and `service` must outlive the window.
    frmInutilizarNotas(DataModules& modules, NfceService& service, QWidget* parent = nullptr);

    void Selecionar();
    // Starts the pass over the listed numbers.
    void Inutilizar();
    // Starts the voiding of the typed range.
    void InutilizarFaixa();
    bool isBusy() const { return m_busy; }
    // The pass's pacing (tests shorten it).
    NfceVoidingPass& pass() { return m_pass; }

    QDateEdit* dtpInicio() const { return m_from; }
    QDateEdit* dtpFim() const { return m_to; }
    QPlainTextEdit* lstNumeros() const { return m_numbers; }
    QPlainTextEdit* edtRetorno() const { return m_answer; }
    QPlainTextEdit* lstInutilizadas() const { return m_voided; }
    QPlainTextEdit* lstNaoInutilizadas() const { return m_notVoided; }
    QLineEdit* edtNumeroInicial() const { return m_first; }
    QLineEdit* edtNumeroFinal() const { return m_last; }
    QPushButton* btnSelecionar() const { return m_select; }
    QPushButton* btnInutilizar() const { return m_void; }
    QPushButton* btnInutilizarFaixa() const { return m_voidRange; }
    QPushButton* btnCopiarInutilizadas() const { return m_copyVoided; }
    QPushButton* btnCopiarNaoInutilizadas() const { return m_copyNotVoided; }

signals:
    void voidingFinished();

protected:
    bool canClose() override { return !m_busy; }

private:
    void numberDone(int number, bool voided, const QString& reason);
    void passFinished(const QString& error);
    void setBusy(bool busy);
    static void copyAll(QPlainTextEdit* list);

    DataModules& m_modules;
    NfceService& m_service;
    NfceVoidingPass m_pass;
    bool m_busy = false;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QPlainTextEdit* m_numbers;
    QPlainTextEdit* m_answer;
    QPlainTextEdit* m_voided;
    QPlainTextEdit* m_notVoided;
    QLineEdit* m_first;
    QLineEdit* m_last;
    QPushButton* m_select;
    QPushButton* m_void;
    QPushButton* m_voidRange;
    QPushButton* m_copyVoided;
    QPushButton* m_copyNotVoided;
};

} // namespace pdv
