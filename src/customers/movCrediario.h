#pragma once

#include "widgets/mstMaster.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace pdv {

struct DataModules;
class Dataset;
class DatasetTableModel;
class StoreCreditReceipts;

// "Recebimento de Crediário": a customer's open store-credit instalments,
// found by customer, sale ("Venda") and instalment document ("Duplicata"),
// settled one at a time on the cash date. The rules are StoreCreditReceipts';
// this window lays out the criteria, the grid of the selection and shows
// their messages through Dialogs.
//
// "Cliente" lists the active customers by name, from a list of the window's
// own, so the finance module's customer list keeps the selection the
// customer window gave it.
class movCrediario final : public mstMaster {
    Q_OBJECT

public:
    explicit movCrediario(DataModules& modules, QWidget* parent = nullptr);
    ~movCrediario() override;

    QComboBox* cbxCliente() const { return m_customer; }
    QLineEdit* edtVenda() const { return m_sale; }
    QLineEdit* edtDuplicata() const { return m_document; }
    QPushButton* btnSelecionar() const { return m_select; }
    QPushButton* btnBaixarParcela() const { return m_settle; }
    QTableView* grdRecebimentos() const { return m_grid; }

    void Selecionar();
    void BaixarParcela();

protected:
    void showEvent(QShowEvent* event) override;
    void closing(int result) override;

private:
    void loadCustomers();
    void followDataset();
    void letInstalmentsGo();

    DataModules& m_modules;
    std::unique_ptr<StoreCreditReceipts> m_receipts;
    std::unique_ptr<Dataset> m_customers;
    QComboBox* m_customer;
    QLineEdit* m_sale;
    QLineEdit* m_document;
    QPushButton* m_select;
    QPushButton* m_settle;
    QTableView* m_grid;
    DatasetTableModel* m_model;
    QMetaObject::Connection m_following;
};

} // namespace pdv
