#pragma once

#include "widgets/mstMaster.h"

#include "platform/ui/DatasetNavigator.h"
#include "platform/ui/DatasetTableModel.h"
#include "widgets/RecordNavigatorGuard.h"

#include <QPointer>
#include <memory>

class QLineEdit;
class QTabWidget;
class QTableView;

namespace pdv {

class Dataset;

// The base of the windows that browse and edit one table: a page
// "&Cadastro" where the descendant lays out the record's fields, a page
// "&Procurar" with an incremental search box above a grid of the table, the
// record navigator `navPrincipal`, and a status bar of five panels (the
// second shows who changed the record and when, the fifth the window's
// quality-system code from QLT_IDENTIFICACOES).
//
// While the record is being edited or inserted the window refuses to move,
// add, delete, refresh or close, with "Existem alterações pendentes, clique
// em CONFIRMAR ou CANCELAR."; Escape does nothing here. Activation and
// "Atualizar" read the table again, so the window shows what other
// workstations posted.
class mstCadastro : public mstMaster {
    Q_OBJECT

public:
    mstCadastro(dtmSistema& sistema, const QString& formName, QWidget* parent = nullptr);
    ~mstCadastro() override;

    // dtsDB: the maintained dataset (not owned; it lives in a data module).
    void setDataset(Dataset* dataset);
    Dataset* dataset() const { return m_dataset; }
    // The grid of "&Procurar"; without columns it shows every field.
    void setSearchColumns(const QList<DatasetTableModel::Column>& columns);
    // The field the search box looks in (partial, case-insensitive); the
    // grid's first column when not set.
    void setSearchField(const QString& field);

    QTabWidget* pgcPrincipal() const { return m_pages; }
    QWidget* tabCadastro() const { return m_tabCadastro; }
    QWidget* tabProcurar() const { return m_tabProcurar; }
    QLineEdit* edtProcurar() const { return m_search; }
    QTableView* grdProcurar() const { return m_grid; }
    DatasetNavigator* navPrincipal() const { return m_navigator; }

    static inline const QString& PendingChangesMessage = RecordNavigatorGuard::PendingChangesMessage;
    static inline const QString& DeleteQuestion = RecordNavigatorGuard::DeleteQuestion;
    static inline const QString& CancelQuestion = RecordNavigatorGuard::CancelQuestion;
    static inline const QString& DependenciesMessage = RecordNavigatorGuard::DependenciesMessage;

protected:
    bool canClose() override;
    void closing(int result) override;
    void escapePressed() override {}
    void activated() override;
    void showEvent(QShowEvent* event) override;

private:
    bool editing() const;
    void refreshFromDatabase();
    void showIdentification();
    void showRecordStamp();
    void searchFor(const QString& text);
    void gridRowChosen(int row);
    void followCurrentRow();

    QPointer<Dataset> m_dataset;
    QTabWidget* m_pages;
    QWidget* m_tabCadastro;
    QWidget* m_tabProcurar;
    QLineEdit* m_search;
    QTableView* m_grid;
    DatasetTableModel* m_model;
    DatasetNavigator* m_navigator;
    std::unique_ptr<RecordNavigatorGuard> m_guard;
    QString m_searchField;
    bool m_following = false;
};

} // namespace pdv
