#pragma once

#include "widgets/mstMaster.h"

class QPushButton;
class QTableView;

namespace pdv {

class Dataset;
class DatasetTableModel;

// "Selecione o Ponto de Venda": the choice of the point of sale when the
// database holds several. A read-only grid of the points of sale by name;
// the row chosen in the grid is the current row of the dataset. "OK" (the
// default button), a double click or Enter on a row confirm; "Cancelar"
// and Escape do not. The caller decides what a refusal means.
class frmSelecionaPontoVenda final : public mstMaster {
    Q_OBJECT

public:
    // `pontosVenda` is open and must outlive the window.
    frmSelecionaPontoVenda(dtmSistema& sistema, Dataset& pontosVenda, QWidget* parent = nullptr);
    ~frmSelecionaPontoVenda() override;

    QTableView* grdPontosVenda() const { return m_grid; }
    QPushButton* btnOK() const { return m_ok; }
    QPushButton* btnCancelar() const { return m_cancel; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Dataset& m_pontosVenda;
    DatasetTableModel* m_model;
    QTableView* m_grid;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

} // namespace pdv
