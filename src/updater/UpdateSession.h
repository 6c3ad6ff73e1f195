#pragma once

#include "updater/ModuleFile.h"
#include "updater/ReleaseKey.h"
#include "updater/UpdaterSettings.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkReply;
class QSaveFile;

namespace updater {

// One update of one program file, without widgets: the window follows its
// signals. The steps, each started by a one-shot timer so that the window
// shows what happened before the next one runs:
//   1. download: the update service's file arrives in a temporary file of
//      the program's folder (never over the program itself), its SHA-256
//      taken as it comes;
//   2. when the transfer ends with the announced length: the success step
//      fetches the detached signature (name + ".sig"), verifies it with the
//      maker's public key, keeps the current file as the backup (an earlier
//      backup is replaced), puts the new file in place with one rename and
//      starts it;
//   3. otherwise, or when any check of step 2 fails: the failure step drops
//      the temporary file and reports "Erro ao atualizar %s".
// A failure anywhere leaves the program file exactly as it was, and a file
// whose signature does not verify is never put in place nor started.
class UpdateSession final : public QObject {
    Q_OBJECT

public:
    struct Options {
        ModuleFile file;
        UpdaterSettings settings;
        // The pause before each step.
        std::chrono::milliseconds stepDelay {1000};
    };

    explicit UpdateSession(Options options, QObject* parent = nullptr);
    ~UpdateSession() override;

    // "Erro ao atualizar %1" with the file name.
    static QString FailureMessage(const QString& fileName);

    // Starts the steps; call once.
    void start();

    const ModuleFile& file() const { return m_options.file; }
    // Why the update failed, for the log; empty until then.
    const QString& failureReason() const { return m_failureReason; }

signals:
    // While the file arrives: the label ("Baixando %s - %s"), the caption
    // (percentage + " concluído") and the bar's value and maximum (the
    // announced length; -1 while unknown).
    void progress(const QString& label, const QString& caption, qint64 value, qint64 maximum);
    // The update failed; `message` is for the user.
    void failed(const QString& message);
    // The new file is in place and has been started.
    void succeeded();

private:
    void download();
    void receive();
    void transferEnded();
    void successStep();
    void signatureArrived();
    bool install(QString* why);
    void failureStep();
    void fail(const QString& reason);
    QNetworkRequest requestFor(const QString& name) const;

    Options m_options;
    std::optional<ReleaseKey> m_key;
    QNetworkAccessManager m_network;
    QNetworkReply* m_reply = nullptr;
    std::unique_ptr<QSaveFile> m_download;
    QCryptographicHash m_sha256 {QCryptographicHash::Sha256};
    qint64 m_received = 0;
    qint64 m_announced = -1;
    QByteArray m_signature;
    QString m_failureReason;
    bool m_started = false;
};

} // namespace updater
