/*
 * Reads the updater's ini file into a settings value whose fields are already checked. An unusable
 * address or a blank key name is passed on as an empty field, which makes the session fail at its
 * start, while an unusable time limit falls back to the default.
 */
#include "updater/UpdaterSettings.h"

#include <QDir>
#include <QSettings>

namespace updater {

namespace {

// A query or fragment is refused because the added "/" and the file name would end up inside it
// instead of in the path.
QUrl usableBaseUrl(QString text)
{
    text = text.trimmed();
    // The file name is appended to the address as it stands.
    if (!text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.hasQuery() || url.hasFragment())
        return {};
    return url;
}

} // namespace

QString UpdaterSettings::defaultBaseUrl()
{
    return QStringLiteral("http://atualizacao.tarmelux.com.br/");
}

UpdaterSettings UpdaterSettings::read(const QString& folder)
{
    QSettings ini(folder + QStringLiteral("updater.ini"), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Atualizador"));
    UpdaterSettings settings;
    settings.baseUrl = usableBaseUrl(ini.value(QStringLiteral("Url"), defaultBaseUrl()).toString());
    // A missing entry gives the default name; one that is present but blank gives an empty path,
    // which ReleaseKey::load refuses.
    const QString key = ini.value(QStringLiteral("ChavePublica"), QStringLiteral("updater.pem")).toString().trimmed();
    settings.publicKeyPath = key.isEmpty() ? QString() : QDir(folder).absoluteFilePath(key);
    bool ok = false;
    // Text, zero and negative numbers keep the 30 seconds.
    const int seconds = ini.value(QStringLiteral("TempoLimite")).toInt(&ok);
    if (ok && seconds > 0)
        settings.stallTimeout = std::chrono::seconds(seconds);
    return settings;
}

} // namespace updater
