#pragma once

#include "widgets/mstMaster.h"
#include "reports/ReferralCommissionReport.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace pdv {

struct DataModules;
class ReportDataSource;

// "Relatório de Comissões por Indicação": the sales of the customers one
// referral partner brought, with the commission due on each
// (ReferralCommissionReport), for every point of sale or one.
class relComissoesIndicacao final : public mstMaster {
    Q_OBJECT

public:
    explicit relComissoesIndicacao(DataModules& modules, QWidget* parent = nullptr);

    // "Visualizar": a partner must be chosen.
    void Visualizar();
    ReferralCommissionReport::Filter filter() const;

    std::function<void(const ReportLayout&, const ReportDataSource*)> showReport;

    QLineEdit* edtDataInicial() const { return m_start; }
    QLineEdit* edtDataFinal() const { return m_end; }
    QComboBox* cbxIndicacao() const { return m_partner; }
    QCheckBox* chkTodos() const { return m_allPoints; }
    QComboBox* cbxPontoVenda() const { return m_pointOfSale; }
    QPushButton* btnImprimir40() const { return m_print40; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DataModules& m_modules;
    QLineEdit* m_start;
    QLineEdit* m_end;
    QComboBox* m_partner;
    QCheckBox* m_allPoints;
    QComboBox* m_pointOfSale;
    QPushButton* m_print40;
};

} // namespace pdv
