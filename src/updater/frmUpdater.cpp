/*
 * Shows one update session and closes itself when the session ends. The constructor connects the
 * session's signals, the first show event starts the session, and from then on the signals drive
 * the label, bar and caption. The session is only referenced, not owned.
 */
#include "updater/frmUpdater.h"

#include "updater/UpdateSession.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include <limits>

Q_LOGGING_CATEGORY(lcUpdaterWindow, "updater.window")

namespace updater {

const QString frmUpdater::Title = QStringLiteral("Atualizador de Módulos");

frmUpdater::frmUpdater(UpdateSession& session, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_session(session), m_label(new QLabel(this)),
      m_bar(new QProgressBar(this))
{
    setObjectName(QStringLiteral("frmUpdater"));
    setWindowTitle(Title);
    m_label->setObjectName(QStringLiteral("lblProgresso"));
    m_label->setAlignment(Qt::AlignCenter);
    m_bar->setObjectName(QStringLiteral("ProgressBar"));
    m_bar->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    setFixedSize(226, 60);
    // Needs the fixed size set above: half of the window's own size is subtracted from the
    // screen's centre.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // A replaceable function, so that a failure can be handled without a message box waiting for
    // an answer.
    showError = [this](const QString& text) { ShowError(this, text); };
    connect(&m_session, &UpdateSession::progress, this, &frmUpdater::showProgress);
    connect(&m_session, &UpdateSession::failed, this, &frmUpdater::showFailure);
    connect(&m_session, &UpdateSession::succeeded, this, &QWidget::close);
}

void frmUpdater::ShowError(QWidget* parent, const QString& text)
{
    qCWarning(lcUpdaterWindow).noquote() << "message:" << text;
    QMessageBox::critical(parent, Title, text, QMessageBox::Ok);
}

void frmUpdater::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window that is hidden and shown again gets another show event, which must not start the
    // session anew.
    if (m_shown)
        return;
    m_shown = true;
    m_session.start();
}

void frmUpdater::showProgress(const QString& label, const QString& caption, qint64 value, qint64 maximum)
{
    // QProgressBar counts in int: a large file is shown in kilobytes.
    const int scale = maximum > std::numeric_limits<int>::max() ? 1024 : 1;
    // Value and maximum are divided by the same scale, which keeps the proportion: 3221225472
    // bytes do not fit in an int, but become 3145728. An unknown length, -1, gives a maximum of 0,
    // which QProgressBar shows as a busy indicator.
    m_bar->setMaximum(maximum > 0 ? int(maximum / scale) : 0);
    m_bar->setValue(int(value / scale));
    m_label->setText(label);
    setWindowTitle(caption);
}

void frmUpdater::showFailure(const QString& message)
{
    // The message box blocks until it is answered, so the window closes only after the message was
    // dismissed. With an empty function the window just closes.
    if (showError)
        showError(message);
    close();
}

} // namespace updater
