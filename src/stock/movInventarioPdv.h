#pragma once

#include "widgets/mstMaster.h"
#include "stock/InventoryCount.h"

class QGroupBox;
class QLineEdit;
class QTableView;

namespace pdv {

struct DataModules;
class DatasetNavigator;
class DatasetTableModel;
class InventoryItemsModel;

// "Lançamento de Inventário no PDV": the staff scan the goods on the
// shelves into the inventory document of the cash day (InventoryCount).
// Leaving "Quantidade" with a code in "Código do Produto" counts it:
// an unknown code beeps and shows "CÓDIGO NÃO CADASTRADO"; either way the
// code is cleared, the quantity goes back to "1" and the code box gets the
// focus. Counts can be corrected in the grid ("Quantidade", "Lote") and
// with the navigator (insert, delete, confirm, cancel).
//
// A failed start (engine error already shown) leaves isReady() false and
// the window is not shown. Opened modally by the main window.
class movInventarioPdv final : public mstMaster {
    Q_OBJECT

public:
    explicit movInventarioPdv(DataModules& modules, QWidget* parent = nullptr);
    ~movInventarioPdv() override;

    bool isReady() const { return m_ready; }

    QLineEdit* edtDataInventario() const { return m_day; }
    QLineEdit* edtEstoque() const { return m_stock; }
    QGroupBox* grpProdutos() const { return m_group; }
    QLineEdit* edtCodigo() const { return m_code; }
    QLineEdit* edtQuantidade() const { return m_quantity; }
    QTableView* grdItens() const { return m_grid; }
    DatasetNavigator* navItens() const { return m_navigator; }

    // Counts the code and quantity of the boxes, as leaving "Quantidade"
    // does; nothing happens without a code.
    InventoryCount::Scan Contar();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closing(int result) override;

private:
    DataModules& m_modules;
    InventoryCount m_count;
    QLineEdit* m_day;
    QLineEdit* m_stock;
    QGroupBox* m_group;
    QLineEdit* m_code;
    QLineEdit* m_quantity;
    QTableView* m_grid;
    DatasetTableModel* m_model;
    InventoryItemsModel* m_editable;
    DatasetNavigator* m_navigator;
    bool m_ready = false;
    bool m_counting = false;
};

} // namespace pdv
