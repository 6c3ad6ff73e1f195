#pragma once

#include <QDialog>

namespace pdv {

class dtmSistema;
class PanelStatusBar;

// The plain base of the program's windows: a fixed-size window centred on
// the screen with only the close button in its title bar, a one-panel
// status bar `stbStatus`, and the keyboard of FormKeyFilter (Enter moves
// to the next control, Escape closes, except in the controls that need
// those keys). At creation its name becomes the system's CurrentFormName,
// which the error log reports. Activation and closing show the normal
// cursor.
//
// Descendants lay out their controls on body(). The opener owns the
// window: a modal window lives on the opener's stack for the length of
// exec(), a modeless one is created with new and given
// Qt::WA_DeleteOnClose, so that either way it is destroyed after closing.
class mstMaster : public QDialog {
    Q_OBJECT

public:
    mstMaster(dtmSistema& sistema, const QString& formName, QWidget* parent = nullptr);
    ~mstMaster() override;

    PanelStatusBar* stbStatus() const { return m_status; }

    // The close path of every window (accept, reject, close, Escape):
    // refused when canClose() says so, otherwise closing() runs before the
    // window hides.
    void done(int result) override;

protected:
    dtmSistema& sistema() const { return m_sistema; }
    QWidget* body() const { return m_body; }

    // Escape outside the controls that keep it; closes the window.
    virtual void escapePressed();
    // False keeps the window open; the refusal shows its own message.
    virtual bool canClose() { return true; }
    // The window's own work when it closes (`result` as given to done()).
    virtual void closing(int result);
    // The window became the active one (after the normal cursor is shown).
    virtual void activated();

    // Gives the focus to the control after the focused one, in tab order.
    void moveToNextControl();

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    dtmSistema& m_sistema;
    QWidget* m_body;
    PanelStatusBar* m_status;
    bool m_placed = false;
    bool m_closing = false;
};

} // namespace pdv
