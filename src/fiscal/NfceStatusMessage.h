#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;

namespace pdv {

// What the NFC-e component is doing while it talks to the authority.
enum class NfceStatus {
    Idle,
    ServiceStatus,
    Sending,
    Receiving,
    Consulting,
    Cancelling,
    Voiding,
    ReceiptQuery,
    Registry,
    SendingEmail,
    Other,  // any other step of the component: shown as it was
};

// The text the cashier reads for `status`; empty for Idle and Other.
QString NfceStatusText(NfceStatus status);

// How the component reports its steps; empty means nobody listens.
using NfceStatusCallback = std::function<void(NfceStatus)>;

// The borderless grey window with one centred line that says what the
// NFC-e component is doing. One instance is made on first use and kept, so
// a burst of status changes never stacks windows.
class frmStatusNfce final : public QDialog {
    Q_OBJECT
public:
    // The shared instance; null until the first status other than Idle.
    static frmStatusNfce* existing();
    static frmStatusNfce& shared();

    QString text() const;
    void setText(const QString& text);
    // Over the middle of the active window (the screen when there is none).
    void centreOnMainWindow();

private:
    frmStatusNfce();

    QLabel* m_label = nullptr;
    static QPointer<frmStatusNfce> s_shared;
};

// The NFC-e window's status handler: Idle hides the message window, a known
// status shows its text in it (made on first use) in front of everything,
// Other changes nothing. Pending events are processed after every call so
// the window repaints while the user-interface thread waits on the network.
void NfceStatusChanged(NfceStatus status);

} // namespace pdv
