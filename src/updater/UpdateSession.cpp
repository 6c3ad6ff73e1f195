/*
 * Drives one update as a chain of asynchronous steps, from fetching the program file to starting
 * it. Received bytes go both to a temporary file and into a running SHA-256; the signature is then
 * fetched and checked against the name, length and digest gathered on the way. Only after that
 * does the install step touch the program's own name. m_reply holds the one transfer in progress
 * and is null between transfers, while m_download holds the uncommitted file until it is installed
 * or dropped. Failures end in failureStep, which discards that file and emits the failed signal.
 */
#include "updater/UpdateSession.h"

#include "updater/ProgressText.h"

#include <QFile>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSaveFile>
#include <QTimer>

#include <filesystem>
#include <system_error>

Q_LOGGING_CATEGORY(lcUpdate, "updater")

namespace updater {

namespace {

// What the update service has always seen of us.
const QByteArray kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";
const QByteArray kAccept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
const QString kSignatureSuffix = QStringLiteral(".sig");
// An Ed25519 signature is 64 bytes; a bigger answer is not one.
constexpr qint64 kLargestSignature = 1024;

// Converts without losing characters: wide characters on Windows, elsewhere the encoding Qt itself
// uses for file names, so that both libraries name the same file.
std::filesystem::path fsPath(const QString& path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

} // namespace

UpdateSession::UpdateSession(Options options, QObject* parent) : QObject(parent), m_options(std::move(options)) {}

// abort() emits finished at once, which would run transferEnded or signatureArrived on an object
// being destroyed. Disconnecting first prevents that.
UpdateSession::~UpdateSession()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

QString UpdateSession::FailureMessage(const QString& fileName)
{
    return QStringLiteral("Erro ao atualizar %1").arg(fileName);
}

void UpdateSession::start()
{
    // A second call would reset the key and begin a second download over the state of the first.
    if (m_started)
        return;
    m_started = true;
    // Without the trust anchor nothing could be accepted: fail before
    // fetching anything.
    QString why;
    m_key = ReleaseKey::load(m_options.settings.publicKeyPath, &why);
    if (!m_key) {
        fail(why);
        return;
    }
    if (m_options.settings.baseUrl.isEmpty()) {
        fail(QStringLiteral("the update service address (Url of updater.ini) is not an http or https address"));
        return;
    }
    // The timer is bound to this object, so a session destroyed during the pause never runs the
    // step.
    QTimer::singleShot(m_options.stepDelay, this, &UpdateSession::download);
}

// Resolving replaces whatever follows the last "/" of the base address, which therefore has to end
// with one. ModuleFile lets no ":" or "/" into the name, so it cannot be taken for an address or
// path of its own.
QNetworkRequest UpdateSession::requestFor(const QString& name) const
{
    QNetworkRequest request(m_options.settings.baseUrl.resolved(QUrl(name, QUrl::StrictMode)));
    request.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent);
    request.setRawHeader("Accept", kAccept);
    // The timeout counts time without progress, not the whole transfer: a slow but steady download
    // is not cut off.
    request.setTransferTimeout(static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(m_options.settings.stallTimeout).count()));
    return request;
}

void UpdateSession::download()
{
    // QSaveFile writes beside the program and only a commit renames over
    // it; dropping it removes what arrived.
    m_download = std::make_unique<QSaveFile>(m_options.file.path());
    // With the fallback on, QSaveFile would write straight into the program file when it cannot
    // create a temporary one beside it.
    m_download->setDirectWriteFallback(false);
    if (!m_download->open(QIODevice::WriteOnly)) {
        fail(QStringLiteral("cannot write in %1: %2").arg(m_options.file.folder(), m_download->errorString()));
        return;
    }
    const QNetworkRequest request = requestFor(m_options.file.name());
    qCInfo(lcUpdate).noquote() << "downloading" << request.url().toDisplayString();
    // The handlers below can be connected after get(), because the reply emits its signals from
    // the event loop and not from within this call.
    m_reply = m_network.get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        bool known = false;
        const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        // A missing or unreadable length stays -1, which transferEnded turns into a failure:
        // without it a cut transfer could not be told from a whole one.
        m_announced = known ? length : -1;
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateSession::receive);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        emit progress(QStringLiteral("Baixando %1 - %2").arg(m_options.file.name(), RetornaKiloBytes(double(received))),
                      RetornaPorcentagem(double(received), double(total)) + QStringLiteral(" concluído"), received,
                      total);
    });
    connect(m_reply, &QNetworkReply::finished, this, &UpdateSession::transferEnded);
}

// Takes what has arrived so far. File, hash and count must advance together over the same bytes,
// since the signature is checked against the hash and count while the file is what gets installed.
void UpdateSession::receive()
{
    const QByteArray bytes = m_reply->readAll();
    // Only the file's own bytes count: an error page is never hashed.
    if (m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        return;
    m_received += bytes.size();
    m_sha256.addData(bytes);
    // A short write, as on a full disk, ends the transfer. abort() emits finished, so
    // transferEnded runs before this call returns and m_reply is null afterwards; nothing here may
    // use it after that.
    if (m_download->write(bytes) != bytes.size())
        m_reply->abort();
}

// Judges the finished transfer and chooses the next step. The checks run from the transfer itself
// to its length and then to the disk, and the first that fails gives the reason: 900 bytes of an
// announced 1000 give "received 900 of 1000 bytes".
void UpdateSession::transferEnded()
{
    // Bytes may still be waiting when finished arrives; they must be counted before the length is
    // compared.
    if (m_reply->bytesAvailable() > 0)
        receive();
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = m_reply->error();
    const QString errorText = m_reply->errorString();
    // This runs inside a signal of the reply, so the reply may only be deleted once control is
    // back in the event loop.
    m_reply->deleteLater();
    m_reply = nullptr;

    QString why;
    if (error != QNetworkReply::NoError || status != 200)
        why = QStringLiteral("transfer failed: status %1, %2").arg(status).arg(errorText);
    else if (m_announced < 0)
        why = QStringLiteral("the service announced no length");
    else if (m_received != m_announced)
        why = QStringLiteral("received %1 of %2 bytes").arg(m_received).arg(m_announced);
    else if (m_download->error() != QFileDevice::NoError)
        why = QStringLiteral("cannot write the download: %1").arg(m_download->errorString());

    if (!why.isEmpty()) {
        m_failureReason = why;
        QTimer::singleShot(m_options.stepDelay, this, &UpdateSession::failureStep);
        return;
    }
    QTimer::singleShot(m_options.stepDelay, this, &UpdateSession::successStep);
}

// Fetches the signature, for "pdv.exe" the file "pdv.exe.sig". The download stays uncommitted in
// its temporary file meanwhile.
void UpdateSession::successStep()
{
    m_reply = m_network.get(requestFor(m_options.file.name() + kSignatureSuffix));
    connect(m_reply, &QNetworkReply::readyRead, this, [this] {
        m_signature += m_reply->readAll();
        // Stops an oversized answer early instead of collecting it in memory. The same limit is
        // tested again in signatureArrived.
        if (m_signature.size() > kLargestSignature)
            m_reply->abort();
    });
    connect(m_reply, &QNetworkReply::finished, this, &UpdateSession::signatureArrived);
}

// Goes through verification, installation and start in that order, each reached only if the one
// before it succeeded. The failures here call failureStep directly, with no further pause.
void UpdateSession::signatureArrived()
{
    m_signature += m_reply->readAll();
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = m_reply->error();
    m_reply->deleteLater();
    m_reply = nullptr;

    if (error != QNetworkReply::NoError || status != 200 || m_signature.size() > kLargestSignature) {
        m_failureReason = QStringLiteral("no signature for %1 (status %2)").arg(m_options.file.name()).arg(status);
        failureStep();
        return;
    }
    // result() covers all the bytes that receive added. m_received equals the announced length by
    // now, as transferEnded has compared them.
    const QByteArray manifest = ReleaseManifest(m_options.file.name(), m_received, m_sha256.result());
    if (!m_key->verify(manifest, m_signature)) {
        m_failureReason = QStringLiteral("the signature of %1 does not verify with %2")
                              .arg(m_options.file.name(), m_options.settings.publicKeyPath);
        failureStep();
        return;
    }
    QString why;
    if (!install(&why)) {
        m_failureReason = why;
        failureStep();
        return;
    }
    const QString program = m_options.file.path();
    qCInfo(lcUpdate).noquote() << "updated" << program << "- starting it";
    if (!QProcess::startDetached(program, {}, m_options.file.folder()))
        qCWarning(lcUpdate).noquote() << "could not start" << program;
    emit succeeded();
}

// Makes the backup first and commits last, so that a failure to make the backup returns while the
// program file is still untouched. When there is no current file, as on a first installation, the
// backup is skipped.
bool UpdateSession::install(QString* why)
{
    const std::filesystem::path current = fsPath(m_options.file.path());
    const std::filesystem::path backup = fsPath(m_options.file.backupPath());
    std::error_code ec;
    if (std::filesystem::exists(current, ec)) {
        // An earlier backup would block the new one: it goes first.
        std::filesystem::remove(backup, ec);
        if (ec) {
            *why = QStringLiteral("cannot remove the earlier backup %1: %2")
                       .arg(m_options.file.backupPath(), QString::fromStdString(ec.message()));
            return false;
        }
        // A second name for the current file: the program's own name never
        // goes missing, and the rename below leaves the backup holding it.
        std::filesystem::create_hard_link(current, backup, ec);
        // Some file systems have no hard links; there the backup is a real copy.
        if (ec) {
            ec.clear();
            std::filesystem::copy_file(current, backup, ec);
        }
        if (ec) {
            *why = QStringLiteral("cannot keep the backup %1: %2")
                       .arg(m_options.file.backupPath(), QString::fromStdString(ec.message()));
            return false;
        }
    }
    // The new file runs as the old one did.
    if (QFile::exists(m_options.file.path()))
        m_download->setPermissions(QFile::permissions(m_options.file.path()));
    // The rename happens here. Permissions are set before it, so the new file already has them
    // when it appears under the program's name.
    if (!m_download->commit()) {
        *why = QStringLiteral("cannot put the new file in place: %1").arg(m_download->errorString());
        return false;
    }
    m_download.reset();
    return true;
}

// For failures found before a transfer is running. The signal comes from a timer, so it never
// fires inside start() itself.
void UpdateSession::fail(const QString& reason)
{
    m_failureReason = reason;
    QTimer::singleShot(m_options.stepDelay, this, &UpdateSession::failureStep);
}

void UpdateSession::failureStep()
{
    // There is no file to drop when the failure came before the download began, as with a missing
    // key.
    if (m_download) {
        m_download->cancelWriting();
        m_download.reset();
    }
    const QString message = FailureMessage(m_options.file.name());
    qCWarning(lcUpdate).noquote() << message << "-" << m_failureReason;
    emit failed(message);
}

} // namespace updater
