#pragma once

#include "widgets/mstMaster.h"

#include <QDateTime>

class QLineEdit;
class QPushButton;
class QTableView;

namespace pdv {

struct DataModules;
class CurrencyEdit;
class Dataset;
class DatasetNavigator;
class DatasetTableModel;

// "Lançamento de Despesas": money paid out of the drawer, booked as payables
// of the finance module (tblPagamentos) already paid on the cash date, on
// the point of sale's cost centre. The grid lists every payable paid that
// day on that cost centre, the head office's too.
//
// "Lançar Despesa" appends and posts one (the payable rules settle it when
// the amount is above zero); the boxes keep their text for the next one.
// "Apagar Despesa" deletes the grid's current row after "Deseja apagar esta
// despesa?". A point of sale without a cash date gets "Erro na Data do
// Caixa" and the window is not shown (isReady() false).
//
// The payables dataset takes the day's selection while the window is open
// and gets its former selection back when it closes.
class movDespesas final : public mstMaster {
    Q_OBJECT

public:
    explicit movDespesas(DataModules& modules, QWidget* parent = nullptr);
    ~movDespesas() override;

    // False when the window must not be shown (the message was shown).
    bool isReady() const { return m_ready; }

    QLineEdit* edtDataDespesa() const { return m_day; }
    QLineEdit* edtDescricao() const { return m_description; }
    CurrencyEdit* edtValorDespesa() const { return m_amount; }
    QPushButton* btnLancarDespesa() const { return m_add; }
    QPushButton* btnApagarDespesa() const { return m_delete; }
    QTableView* grdDespesas() const { return m_grid; }
    DatasetNavigator* navDespesas() const { return m_navigator; }

    bool LancarDespesa();
    bool ApagarDespesa();

protected:
    void closing(int result) override;

private:
    Dataset& payables() const;
    void followGrid();
    // Gives the payables dataset its former selection back (once).
    void restorePayables();

    DataModules& m_modules;
    QLineEdit* m_day;
    QLineEdit* m_description;
    CurrencyEdit* m_amount;
    QPushButton* m_add;
    QPushButton* m_delete;
    QTableView* m_grid;
    DatasetTableModel* m_model;
    DatasetNavigator* m_navigator;
    QDateTime m_cashDate;
    QString m_formerSql;
    bool m_wasOpen = false;
    bool m_swapped = false;
    bool m_ready = false;
};

} // namespace pdv
