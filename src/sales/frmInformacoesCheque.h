#pragma once

#include "widgets/mstMaster.h"
#include "data/DataModules.h"

#include <QDate>
#include <QString>
#include <vector>

class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace pdv {

class Dataset;

// "Informações do Cheque": the cheque data of the receivable current in the
// store module's tblVendasRecebimentos. Showing the window puts that
// receivable in edit; "Confirmar" writes the boxes and posts it (the store
// rules stamp user and time) and closes; "Cancelar" (or Escape, or closing)
// cancels the edit, so nothing typed here stays. A post that fails (engine
// error, already shown) keeps the window open with the receivable in edit.
//
// Opened modally by the sale screen with exec(); tests show() it and click.
class frmInformacoesCheque : public mstMaster {
    Q_OBJECT

public:
    explicit frmInformacoesCheque(DataModules& modules, QWidget* parent = nullptr);
    ~frmInformacoesCheque() override;

    // The boxes, in tab order, and the buttons.
    QGroupBox* grpCheque() const { return m_group; }
    QLineEdit* edtBanco() const { return m_banco; }
    QLineEdit* edtAgencia() const { return m_agencia; }
    QLineEdit* edtConta() const { return m_conta; }
    QLineEdit* edtCheque() const { return m_cheque; }
    QLineEdit* edtValor() const { return m_valor; }
    QLineEdit* edtEmitente() const { return m_emitente; }
    QLineEdit* edtDocumento() const { return m_documento; }
    QDateEdit* edtVencimento() const { return m_vencimento; }
    QLineEdit* edtObservacao() const { return m_observacao; }
    QPushButton* btnConfirmar() const { return m_confirmar; }
    QPushButton* btnCancelar() const { return m_cancelar; }

    // "Confirmar" and "Cancelar" as the buttons do them.
    bool Confirmar();
    void Cancelar();

protected:
    void showEvent(QShowEvent* event) override;
    void closing(int result) override;

private:
    // A text box and the column it edits, in tab order (the value and the
    // due date sit between them and are handled apart).
    struct TextField {
        QLineEdit* frmInformacoesCheque::*member;
        const char* objectName;
        const char* caption;
        const char* field;
    };
    static const std::vector<TextField>& textBoxes();

    Dataset& receivable() const;
    void loadBoxes();
    bool writeBoxes();

    DataModules& m_modules;
    QGroupBox* m_group;
    QLineEdit* m_banco;
    QLineEdit* m_agencia;
    QLineEdit* m_conta;
    QLineEdit* m_cheque;
    QLineEdit* m_valor;
    QLineEdit* m_emitente;
    QLineEdit* m_documento;
    QDateEdit* m_vencimento;
    QLineEdit* m_observacao;
    QPushButton* m_confirmar;
    QPushButton* m_cancelar;
    QString m_loadedValue; // "Valor" as shown: written back only when changed
    QDate m_shownDate;     // "Data Vencimento" as shown: the same
    bool m_editing = false;
};

} // namespace pdv
