#pragma once

#include "widgets/mstMaster.h"
#include "stock/ProductSearch.h"

#include <QList>

class QLineEdit;
class QRadioButton;
class QTableView;
class QTimer;

namespace pdv {

struct DataModules;
class ProductSearchModel;

// "Produtos": the point of sale's product list (the store module's
// tblProdutos) with the sale prices of the price tables the point of sale
// offers, titled with the store's names for them, and an incremental search
// by description (or part of it), code, EAN or manufacturer code
// (ProductSearch). Prices can be changed in the grid only where the point
// of sale allows it (TP_PRECOS "S"); otherwise nothing can be changed here.
//
// Typing in "Procurar" searches once the cashier pauses, so that a quick
// typist is never held up by the grid. Enter from any control or a
// double-click chooses the current product (accepted: it is the current row
// of the product list); Escape cancels. Opened modally by the main window
// and by the sale screen.
class cadProdutosPdv final : public mstMaster {
    Q_OBJECT

public:
    explicit cadProdutosPdv(DataModules& modules, QWidget* parent = nullptr);
    ~cadProdutosPdv() override;

    QLineEdit* edtProcurar() const { return m_search; }
    QTableView* grdProdutos() const { return m_grid; }
    QRadioButton* rbtOpcao(ProductSearch::Field field) const;

    // Searches the text at once (what a pause in typing does).
    void Procurar(const QString& text);
    void ChooseField(ProductSearch::Field field);
    // Chooses the grid's current product and closes the window accepted
    // (what Enter and a double-click do); nothing without a current row.
    void Escolher();
    // The chosen product's CD_PRODUTO (after the window was accepted).
    QString chosenCode() const { return m_chosenCode; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closing(int result) override;

private:
    void buildColumns();

    DataModules& m_modules;
    ProductSearch m_searchOrder;
    ProductSearchModel* m_model;
    QLineEdit* m_search;
    QTableView* m_grid;
    QTimer* m_typing;
    QList<QRadioButton*> m_options;
    QString m_chosenCode;
};

} // namespace pdv
