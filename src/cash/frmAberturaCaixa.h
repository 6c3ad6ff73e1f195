#pragma once

#include "cash/CashOpening.h"
#include "widgets/mstMaster.h"

#include <functional>
#include <optional>

class QDateEdit;
class QPushButton;

namespace pdv {

struct DataModules;
class CurrencyEdit;
class Dataset;

// "Abertura de Caixa": fixes the cash date of the current point of sale
// (the store module's tblPontosVenda row) and the money in the drawer at
// the start of that day (CashOpening). The date starts at today, within the
// limits of the point-of-sale mode; "Valor" proposes the balance the last
// closing left.
//
// "Abrir Caixa" refuses a date before 01/01/2009 with a message, asks for
// confirmation, writes and closes; answering No keeps the window open with
// nothing written. A failed post keeps it open with the row in edit.
// "Cancelar Abertura" (or Escape) closes with nothing written.
//
// In "LOJA" mode the date stays within ten days of the last cash date.
// When today is already past that window (the shop stayed closed longer),
// the picker starts at today all the same and a date past the window is
// opened only with an administrator's authorisation password
// (frmAutorizacao); refused, nothing is written and the window stays open.
//
// Opened modally by the main window; the caller re-reads DT_CAIXA after.
class frmAberturaCaixa final : public mstMaster {
    Q_OBJECT

public:
    // The store module must exist; its point-of-sale list is opened when
    // it is not, and the current row is the point of sale.
    explicit frmAberturaCaixa(DataModules& modules, QWidget* parent = nullptr);
    ~frmAberturaCaixa() override;

    QDateEdit* dteData() const { return m_date; }
    CurrencyEdit* edtValor() const { return m_value; }
    QPushButton* btnAbrirCaixa() const { return m_open; }
    QPushButton* btnCancelarAbertura() const { return m_cancel; }

    // "Abrir Caixa" as the button does it; true when the cash was opened.
    bool AbrirCaixa();

    // Runs the authorisation window modally; tests replace it.
    std::function<int(QDialog&)> runModal;

protected:
    void closing(int result) override;

private:
    Dataset& pointOfSale() const;
    void applyLimits(bool limited, const QDate& minimum, const QDate& maximum);
    bool authorisedBeyondWindow(const QDate& chosen);

    DataModules& m_modules;
    QDateEdit* m_date;
    CurrencyEdit* m_value;
    QPushButton* m_open;
    QPushButton* m_cancel;
    // Set when today lies past the "LOJA" window: the window's last day.
    std::optional<CashOpening::DateLimits> m_window;
};

} // namespace pdv
