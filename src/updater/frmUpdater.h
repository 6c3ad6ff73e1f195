#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;

namespace updater {

class UpdateSession;

// The updater's window: a small dialog-style window centred on the screen,
// the label lblProgresso above the bar ProgressBar, the percentage in the
// caption. It only shows what its session reports; its first showing
// starts the session. After success it closes; after a failure it shows
// the message and then closes (closing the last window ends the program).
class frmUpdater final : public QWidget {
    Q_OBJECT

public:
    // `session` must outlive the window.
    explicit frmUpdater(UpdateSession& session, QWidget* parent = nullptr);

    // "Atualizador de Módulos": the program's description, also the title
    // of its message boxes.
    static const QString Title;

    // Shows an error box with an OK button. Also written to the log, which
    // is all there is when nobody watches the screen.
    static void ShowError(QWidget* parent, const QString& text);

    // How the window shows an error; ShowError unless a test records it.
    std::function<void(const QString&)> showError;

    QLabel* lblProgresso() const { return m_label; }
    QProgressBar* ProgressBar() const { return m_bar; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showProgress(const QString& label, const QString& caption, qint64 value, qint64 maximum);
    void showFailure(const QString& message);

    UpdateSession& m_session;
    QLabel* m_label;
    QProgressBar* m_bar;
    bool m_shown = false;
};

} // namespace updater
