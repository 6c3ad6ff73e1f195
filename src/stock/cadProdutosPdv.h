#pragma once

#include "widgets/mstMaster.h"
#include "stock/ProductSearch.h"

#include <QList>
#include <memory>

class QLineEdit;
class QRadioButton;
class QTableView;
class QTimer;

namespace pdv {

struct DataModules;
class DatasetNavigator;
class ProductSearchModel;
class RecordNavigatorGuard;

// "Produtos": the point of sale's product list (the store module's
// tblProdutos) with the sale prices of the price tables the point of sale
// offers, titled with the store's names for them, and an incremental search
// by description (or part of it), code, EAN or manufacturer code
// (ProductSearch).
//
// Where the point of sale allows it (TP_PRECOS "S") the navigator
// `navPrincipal` ("Adicionar", "Apagar", "Confirmar", "Cancelar", with the
// guards of the maintenance windows) and the grid change the product list:
// a new product takes the list's record defaults (key, code, flags, type)
// and is typed in the grid, prices are typed on any row, "Apagar" deletes
// the grid's current product after asking. Elsewhere the navigator is
// hidden and nothing can be changed here.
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
    DatasetNavigator* navPrincipal() const { return m_navigator; }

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
    void allowChanges(bool on);
    // The grid shows the list's current product (after it was added,
    // deleted, posted or cancelled).
    void showCurrentProduct();
    // The list's current product becomes the grid's (the grid moves
    // without moving the shared list, so that Escape leaves it alone).
    bool takeGridProduct();

    DataModules& m_modules;
    ProductSearch m_searchOrder;
    ProductSearchModel* m_model;
    QLineEdit* m_search;
    QTableView* m_grid;
    QTimer* m_typing;
    DatasetNavigator* m_navigator;
    std::unique_ptr<RecordNavigatorGuard> m_guard;
    bool m_changesAllowed = false;
    QList<QRadioButton*> m_options;
    QString m_chosenCode;
};

} // namespace pdv
