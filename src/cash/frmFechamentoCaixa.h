#pragma once

#include "widgets/mstMaster.h"

#include <QStringList>
#include <functional>

class QDateEdit;
class QPlainTextEdit;
class QPushButton;

namespace pdv {

struct DataModules;
class CurrencyEdit;
class Dataset;

// "Fechamento de Caixa": totals one cash day of the current point of sale
// (the store module's tblPontosVenda row): opening balance, cash taken,
// expenses and the money to leave in the drawer ("Saldo Final", which the
// cashier may change). "Visualizar" builds the closing report
// (CashClosingReport) into the read-only memo, "Imprimir" prints the memo
// on the 40-column printer (CashClosingPrintout), and "Fechar Caixa", once
// confirmed, stores "Saldo Final" as both balances of the point of sale,
// hands the memo to the data export ("fechamento.dat", CashClosingFile)
// unless the point of sale exports nothing, and closes. The cash date is
// not changed: it stays until the next opening.
//
// The date can be changed only in "ADMINISTRATIVO" mode; leaving it
// recomputes the totals. F11 cycles the sale-kind filter of the report
// (status panel 1). Opened modally by the main window.
class frmFechamentoCaixa final : public mstMaster {
    Q_OBJECT

public:
    // The store module must exist; its point-of-sale list is opened when
    // it is not, and the current row is the point of sale.
    explicit frmFechamentoCaixa(DataModules& modules, QWidget* parent = nullptr);
    ~frmFechamentoCaixa() override;

    QDateEdit* dteData() const { return m_date; }
    CurrencyEdit* edtSaldoInicial() const { return m_opening; }
    CurrencyEdit* edtTotalDinheiro() const { return m_cash; }
    CurrencyEdit* edtTotalDespesas() const { return m_expenses; }
    CurrencyEdit* edtSaldoFinal() const { return m_final; }
    QPlainTextEdit* mmoRelatorio() const { return m_memo; }
    QPushButton* btnVisualizar() const { return m_preview; }
    QPushButton* btnImprimir() const { return m_print; }
    QPushButton* btnFecharCaixa() const { return m_close; }

    // The sale-kind filter: "C", "B" or "T".
    const QString& saleKind() const { return m_kind; }

    // The buttons' work. Each returns false when refused or failed (the
    // reason already shown).
    bool Visualizar();
    bool Imprimir();
    bool FecharCaixa();
    // Reads the day's totals again and proposes the final balance.
    bool ComputeTotals();
    // F11.
    void CycleSaleKind();

    // Opens the data export window after a closing of a point of sale that
    // exports at once (TP_EXPORTAR "S"); unset: nothing opens.
    std::function<void()> openDataExport;
    // Shows the printout of a "W" printer (the report engine's preview);
    // tests replace it.
    std::function<void(const QStringList&)> previewOnSystemPrinter;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Dataset& pointOfSale() const;
    int costCentre() const;
    QStringList memoLines() const;
    void showSaleKind();

    DataModules& m_modules;
    QDateEdit* m_date;
    CurrencyEdit* m_opening;
    CurrencyEdit* m_cash;
    CurrencyEdit* m_expenses;
    CurrencyEdit* m_final;
    QPlainTextEdit* m_memo;
    QPushButton* m_preview;
    QPushButton* m_print;
    QPushButton* m_close;
    QString m_kind;
};

} // namespace pdv
