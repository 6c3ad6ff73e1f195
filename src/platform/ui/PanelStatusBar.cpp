#include "PanelStatusBar.h"

#include <QLabel>

namespace pdv {

PanelStatusBar::PanelStatusBar(QWidget* parent) : QStatusBar(parent)
{
    // The windows are fixed-size: nothing to drag.
    setSizeGripEnabled(false);
    setPanels({0});
}

void PanelStatusBar::setPanels(const QList<int>& widths)
{
    for (QLabel* panel : m_panels) {
        removeWidget(panel);
        delete panel;
    }
    m_panels.clear();
    for (const int width : widths) {
        auto* panel = new QLabel(this);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setTextFormat(Qt::PlainText);
        if (width > 0)
            panel->setFixedWidth(width);
        addPermanentWidget(panel, width > 0 ? 0 : 1);
        m_panels.append(panel);
    }
}

QString PanelStatusBar::panelText(int index) const
{
    if (index < 0 || index >= m_panels.size())
        return QString();
    return m_panels.at(index)->text();
}

void PanelStatusBar::setPanelText(int index, const QString& text)
{
    if (index < 0 || index >= m_panels.size())
        return;
    m_panels.at(index)->setText(text);
}

} // namespace pdv
