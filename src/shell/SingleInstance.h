#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace pdv {

// Tells whether the point-of-sale window of this user already runs, and
// brings it forward on request. The running main window listens on a local
// socket named for the window class and the user; a new copy of the
// program asks that socket instead of searching top-level windows.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(const QString& windowClass = QStringLiteral("TfrmPDV"), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Whether a main window of this class is open for this user.
    bool isRunning() const;
    // Asks the running copy to restore its window and come to the front.
    bool activateRunning() const;
    // Called by the main window: answer later copies. A second copy that
    // the user chose to start does not take the name over.
    bool listen();

signals:
    void activationRequested();

private:
    QString m_name;
    QLocalServer* m_server = nullptr;
};

} // namespace pdv
