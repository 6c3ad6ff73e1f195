#pragma once

#include "widgets/mstMaster.h"
#include "sales/SaleRuleResult.h"

#include "platform/db/Dataset.h"
#include "platform/ui/DatasetTableModel.h"

#include <functional>

class QLineEdit;
class QPushButton;
class QTableView;

namespace pdv {

struct DataModules;

// The window both billing windows of the sale screen are: a grid of the
// documents the sale's customer may still bill (the data module's list,
// filtered to them while the window lives), a box for a typed document
// code, focused at start, and the buttons that bill the current document
// or take it out of the sale again. What the rules say is shown through
// Dialogs; the typed box is emptied and focused again after each code.
class SaleBillingWindow : public mstMaster {
    Q_OBJECT

public:
    struct Setup {
        QString formName;
        QString caption;
        Dataset* documents = nullptr;   // filtered to `pending` while the window lives
        Dataset::Predicate pending;
        QList<DatasetTableModel::Column> columns;
        QString codeLabel;
        QString billCaption;
        QString removeCaption;
        std::function<SaleRuleResult(const QString& code)> billCode;
        std::function<SaleRuleResult()> bill;
        std::function<SaleRuleResult()> remove;
    };

    SaleBillingWindow(DataModules& modules, Setup setup, QWidget* parent = nullptr);
    ~SaleBillingWindow() override;

    QLineEdit* edtCodigo() const { return m_code; }
    QTableView* grdDocumentos() const { return m_grid; }
    QPushButton* btnFaturar() const { return m_bill; }
    QPushButton* btnRemover() const { return m_remove; }

    // Bills the code in the box, as leaving it does; nothing without one.
    void BillTypedCode();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show(const SaleRuleResult& result);

    Setup m_setup;
    QLineEdit* m_code;
    QTableView* m_grid;
    DatasetTableModel* m_model;
    QPushButton* m_bill;
    QPushButton* m_remove;
    bool m_billing = false;
};

} // namespace pdv
