#pragma once

#include <QList>
#include <QStatusBar>

class QLabel;

namespace pdv {

// A status bar divided into panels of fixed widths, each showing one text,
// as the program's windows use them ("Usuário: ..." in the first panel of
// the main window, the record's stamp in the second of a maintenance
// window). Starts with one panel that takes the whole width.
class PanelStatusBar final : public QStatusBar {
    Q_OBJECT

public:
    explicit PanelStatusBar(QWidget* parent = nullptr);

    // Replaces the panels; a width of 0 takes the rest of the bar. Texts
    // are cleared.
    void setPanels(const QList<int>& widths);
    int panelCount() const { return static_cast<int>(m_panels.size()); }

    // Indexes from 0; an index outside the panels reads the empty text and
    // ignores writes.
    QString panelText(int index) const;
    void setPanelText(int index, const QString& text);

private:
    QList<QLabel*> m_panels;
};

} // namespace pdv
