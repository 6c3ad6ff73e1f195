#pragma once

#include "widgets/mstMaster.h"
#include "reports/SalesSummaryReport.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace pdv {

struct DataModules;
class ReportDataSource;

// "Resumo de Vendas": the sales of the current point of sale in a date
// range, filtered by payment form, salesperson, kind and situation, in
// code or value order (SalesSummaryReport), previewed in the report viewer.
class relResumoVendas final : public mstMaster {
    Q_OBJECT

public:
    explicit relResumoVendas(DataModules& modules, QWidget* parent = nullptr);

    // "Visualizar": the dates must be filled in.
    void Visualizar();
    // The filter the boxes describe.
    SalesSummaryReport::Filter filter() const;

    std::function<void(const ReportLayout&, const ReportDataSource*)> showReport;

    QLineEdit* edtDataInicial() const { return m_start; }
    QLineEdit* edtDataFinal() const { return m_end; }
    QCheckBox* chkTodasFormas() const { return m_allForms; }
    QComboBox* cbxForma() const { return m_form; }
    QCheckBox* chkTodosVendedores() const { return m_allSalespeople; }
    QComboBox* cbxVendedor() const { return m_salesperson; }
    QComboBox* cbxTipoVenda() const { return m_kind; }
    QComboBox* cbxSituacao() const { return m_situation; }
    QRadioButton* rbtCodigo() const { return m_byCode; }
    QRadioButton* rbtValor() const { return m_byValue; }

private:
    DataModules& m_modules;
    QLineEdit* m_start;
    QLineEdit* m_end;
    QCheckBox* m_allForms;
    QComboBox* m_form;
    QCheckBox* m_allSalespeople;
    QComboBox* m_salesperson;
    QComboBox* m_kind;
    QComboBox* m_situation;
    QRadioButton* m_byCode;
    QRadioButton* m_byValue;
};

} // namespace pdv
