#pragma once

#include "fiscal/NfceStatus.h"

#include <QDialog>
#include <QString>

class QLabel;

namespace pdv {

// The borderless grey window with one centred line that says what the
// NFC-e component is doing. Whoever waits on the authority owns one (the
// sale screen its waiting message, the NFC-e window its own), so a burst of
// status changes never stacks windows.
class frmStatusNfce final : public QDialog {
    Q_OBJECT
public:
    // A tool window of `parent`, which deletes it.
    explicit frmStatusNfce(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    // Shows `text` in front of everything, over the middle of the active
    // window when it was hidden, and paints it at once: the caller may be
    // about to hold the user-interface thread.
    void showText(const QString& text);
    // Idle hides the window, a known status shows its text, Other changes
    // nothing.
    void showStatus(NfceStatus status);
    // Over the middle of the active window (the screen when there is none).
    void centreOnMainWindow();

private:
    QLabel* m_label = nullptr;
};

} // namespace pdv
