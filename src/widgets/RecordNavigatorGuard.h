#pragma once

#include "platform/ui/DatasetNavigator.h"

#include <QString>
#include <functional>

namespace pdv {

class Dataset;

// The guards of a record navigator shared by the windows that maintain a
// dataset with one (mstCadastro and the product search window):
//
//   moves and "Adicionar"   refused with the pending-changes message while
//                           the record is being edited or inserted;
//   "Confirmar"             the control being typed in stores its text first;
//   "Cancelar"              asks "Deseja cancelar as modificações?";
//   "Apagar"                refused while editing; otherwise asks "Deseja
//                           apagar este registro?" and deletes, telling a
//                           record others depend on with the dependencies
//                           message (the navigator's own deletion never runs);
//   "Atualizar"             refused while editing; otherwise the window's
//                           own refresh.
//
// Installs itself as the navigator's beforeAction; the navigator must
// outlive it or be destroyed with it (both belong to the same window).
class RecordNavigatorGuard {
public:
    static const QString PendingChangesMessage;
    static const QString DeleteQuestion;
    static const QString CancelQuestion;
    static const QString DependenciesMessage;

    RecordNavigatorGuard(DatasetNavigator& navigator, std::function<void()> storeTypedText,
                         std::function<void()> refresh);

    // The navigator's dataset is being edited or inserted.
    bool editing() const;
    void showPendingChanges() const;
    // "Apagar" as the navigator runs it.
    void deleteRecord();

private:
    bool allows(DatasetNavigator::Button which);
    Dataset* dataset() const { return m_navigator.dataset(); }

    DatasetNavigator& m_navigator;
    std::function<void()> m_storeTypedText;
    std::function<void()> m_refresh;
};

} // namespace pdv
