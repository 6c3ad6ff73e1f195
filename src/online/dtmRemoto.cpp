/*
 * Turns a module name into an update decision: one GET for the published version, a numeric
 * comparison with this program's version, a question, then the updater and the end of the program.
 * The request waits inside askPublishedVersion, so callers see an ordinary blocking call. Failures
 * there become an absent value and a log line, and CurrentModuleVersion replaces the absent value
 * with the program's own version. The address and headers are worked out once in the constructor
 * and reused by later requests.
 */
#include "online/dtmRemoto.h"

#include "online/VersionNumber.h"
#include "core/ProgramExit.h"

#include "platform/settings/Paths.h"
#include "platform/settings/ProgramInfo.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTimer>

Q_LOGGING_CATEGORY(lcOnline, "pdv.online")

namespace pdv {

const QString dtmRemoto::OutdatedQuestion =
    QStringLiteral("Esta Versão do %1 está Desatualizada\r\rErros Gravíssimos Podem Ocorrer, Deseja Atualizar?");

namespace {

// The service has always been spoken to as a browser would; keep its view
// of us unchanged.
const QByteArray kUserAgent = "Mozilla/5.0 (Windows NT 10.0; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
                              "Chrome/56.0.2924.87 Safari/537.36";
const QByteArray kAccept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";

// A version answer is a few dozen bytes; anything far bigger is not one.
constexpr qint64 kLargestAnswer = 64 * 1024;

QUrl usableBaseUrl(const QString& text)
{
    QString trimmed = text.trimmed();
    while (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
        return {};
    return url;
}

} // namespace

// The parameter is moved from, so the address is read from m_settings, which must stay declared
// before m_baseUrl.
dtmRemoto::dtmRemoto(OnlineServiceSettings settings, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_baseUrl(usableBaseUrl(m_settings.baseUrl))
{
    setObjectName(QStringLiteral("dtmRemoto"));
    if (m_baseUrl.isEmpty())
        qCWarning(lcOnline).noquote() << "the online service address is not usable:" << m_settings.baseUrl;
    m_headers = {{"X-Requested-With", "XMLHttpRequest"}, {"AuthToken", m_settings.accessToken.toUtf8()}};
    // Cookies are kept for the run, as the service may set them.
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

dtmRemoto::~dtmRemoto() = default;

QString dtmRemoto::UpdaterPath()
{
    return Paths::ExeDir() + QStringLiteral("updater");
}

std::optional<QString> dtmRemoto::askPublishedVersion(const QString& moduleName)
{
    if (m_baseUrl.isEmpty())
        return std::nullopt;
    QUrl url = m_baseUrl;
    // The module name is encoded before it joins the path: "A/B" is sent as "A%2FB" and remains
    // one path segment. Tolerant mode keeps the escapes already made.
    url.setPath(m_baseUrl.path() + QStringLiteral("/versao/") + QString::fromLatin1(QUrl::toPercentEncoding(moduleName)),
                QUrl::TolerantMode);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent);
    request.setRawHeader("Accept", kAccept);
    for (const auto& [name, value] : m_headers)
        request.setRawHeader(name, value);

    QNetworkReply* reply = m_network.get(request);
    QTimer deadline;
    deadline.setSingleShot(true);
    // Aborting makes the reply emit finished, so a timeout leaves the wait loop the same way as an
    // answer does.
    connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    QEventLoop wait;
    connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
    deadline.start(m_settings.timeout);
    // A reply that has already finished will not emit finished again, so entering the loop then
    // would leave nothing to end it.
    if (!reply->isFinished())
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    // A single-shot timer is inactive once it has fired. This must be read before stop(), which
    // makes it inactive in either case.
    const bool timedOut = !deadline.isActive();
    deadline.stop();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An aborted reply is closed and has nothing to read. An answer above the limit is cut at
    // 65536 bytes, which normally leaves JSON that does not parse.
    const QByteArray body = reply->isOpen() ? reply->read(kLargestAnswer) : QByteArray();
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    reply->deleteLater();

    const QString where = url.toDisplayString();
    if (timedOut) {
        qCInfo(lcOnline).noquote() << "no answer from" << where << "within" << m_settings.timeout.count() << "ms";
        return std::nullopt;
    }
    // With redirects not followed, a 302 arrives without a network error, so the status has to be
    // tested as well. Status is 0 when no HTTP answer came.
    if (error != QNetworkReply::NoError || status != 200) {
        qCInfo(lcOnline).noquote() << "version request to" << where << "failed: status" << status << errorText;
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    const QJsonValue version = document.object().value(QStringLiteral("tx_versao"));
    if (parseError.error != QJsonParseError::NoError || !document.isObject() || !version.isString()) {
        qCInfo(lcOnline).noquote() << "version answer of" << where << "has no text tx_versao";
        return std::nullopt;
    }
    return version.toString();
}

QString dtmRemoto::CurrentModuleVersion(const QString& moduleName)
{
    // Falling back to the own version makes both sides of the later comparison equal, so a failed
    // request leads to no question.
    return askPublishedVersion(moduleName).value_or(ProgramInfo::ProgramVersion());
}

bool dtmRemoto::OffersUpdate(const QString& published, const QString& own)
{
    const std::optional<VersionNumber> publishedNumber = VersionNumber::parse(published);
    const std::optional<VersionNumber> ownNumber = VersionNumber::parse(own);
    if (!publishedNumber || !ownNumber) {
        qCWarning(lcOnline).noquote() << "version not comparable, no update offered: published" << published
                                      << "own" << own;
        return false;
    }
    return *publishedNumber > *ownNumber;
}

void dtmRemoto::CheckForUpdate(const QString& moduleName)
{
    const QString published = CurrentModuleVersion(moduleName);
    const QString own = ProgramInfo::ProgramVersion();
    if (!OffersUpdate(published, own))
        return;
    qCInfo(lcOnline).noquote() << "version" << published << "published; this program is" << own;
    if (!Dialogs::instance().confirm(OutdatedQuestion.arg(moduleName)))
        return;
    startUpdater();
    ProgramExit::instance().endProgram(0);
}

void dtmRemoto::startUpdater()
{
    // The updater replaces the file it is given in its own folder, which is
    // this program's: only the name goes across.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // Started detached, because the updater has to go on running after this program ends.
    if (!QProcess::startDetached(UpdaterPath(), {program}, Paths::ExeDir()))
        qCWarning(lcOnline).noquote() << "could not start" << UpdaterPath();
}

} // namespace pdv
