#pragma once

#include "widgets/mstMaster.h"

#include <QColor>

#include <functional>

class QLineEdit;
class QRadioButton;
class QTableView;

namespace pdv {

struct DataModules;
class DatasetTableModel;
class ReportDataSource;
class ReportLayout;

// "Impressão de Etiquetas": products are marked for label printing
// (double-click toggles TP_IMPRIMIR) with a number of labels each
// (NR_ETIQUETAS, typed in the grid); "Visualizar" asks the start position
// on the first sheet and previews the labels (ProductLabels). Marks and
// counts stay on the products until "Desmarcar Todos".
//
// The grid shows the point of sale's product list (active products only).
class impEtiquetasProdutos final : public mstMaster {
    Q_OBJECT

public:
    explicit impEtiquetasProdutos(DataModules& modules, QWidget* parent = nullptr);
    ~impEtiquetasProdutos() override;

    bool isReady() const { return m_ready; }

    // Double-click: the current product marked or unmarked, posted.
    bool AlternarMarca();
    void DesmarcarTodos();
    void VerSelecionadas();
    void VerTodos();
    void Visualizar();
    void Legendas();

    // Previews a report; ShowReport unless a test looks at it itself.
    std::function<void(const ReportLayout&, const ReportDataSource*)> showReport;

    QLineEdit* edtProcurar() const { return m_search; }
    QTableView* grdProdutos() const { return m_grid; }
    QRadioButton* rbtDescricao() const { return m_byDescription; }
    QRadioButton* rbtCodigo() const { return m_byCode; }
    QRadioButton* rbtEan() const { return m_byEan; }
    QRadioButton* rbtFabricante() const { return m_byMaker; }

    static const QString LegendText;
    // The grid's rows: marked for printing, and the others.
    static const QColor MarkedRowColour;
    static const QColor UnmarkedRowColour;

private:
    void searchBy(const QString& field);
    void showProducts(bool onlyMarked);

    DataModules& m_modules;
    QLineEdit* m_search;
    QTableView* m_grid;
    DatasetTableModel* m_model;
    QRadioButton* m_byDescription;
    QRadioButton* m_byCode;
    QRadioButton* m_byEan;
    QRadioButton* m_byMaker;
    QString m_searchField;
    bool m_ready = false;
};

} // namespace pdv
