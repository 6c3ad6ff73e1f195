#pragma once

#include "platform/db/Dataset.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

class QPushButton;

namespace pdv {

// A record navigator: ten buttons that move through, edit and refresh one
// Dataset, enabled as the dataset allows:
//   Primeiro, Anterior   not on the first row
//   Próximo, Último      not on the last row
//   Adicionar            while the dataset is open
//   Modificar            on a row, when not already editing
//   Confirmar, Cancelar  while editing or inserting
//   Apagar               on a row
//   Atualizar            while the dataset is open
// The buttons take no focus, so the control being typed in keeps it.
//
// `beforeAction` runs before every button's own action; returning false
// stops it (the window refused, or did the work itself).
class DatasetNavigator final : public QWidget {
    Q_OBJECT

public:
    enum class Button { First, Prior, Next, Last, Insert, Edit, Post, Cancel, Delete, Refresh };
    static constexpr int ButtonCount = 10;

    explicit DatasetNavigator(QWidget* parent = nullptr);

    // Not owned.
    void setDataset(Dataset* dataset);
    Dataset* dataset() const { return m_dataset; }

    QPushButton* button(Button which) const { return m_buttons[static_cast<size_t>(which)]; }
    // "Primeiro", "Anterior", "Próximo", "Último", "Adicionar", "Modificar",
    // "Confirmar", "Cancelar", "Apagar", "Atualizar".
    static QString Caption(Button which);

    // Runs `which` as a click does, enabled or not: beforeAction, then the
    // dataset operation. False when refused or when the operation failed.
    bool run(Button which);

    std::function<bool(Button)> beforeAction;

private:
    void updateButtons();

    QPointer<Dataset> m_dataset;
    std::array<QPushButton*, ButtonCount> m_buttons {};
};

} // namespace pdv
