#pragma once

#include <QString>
#include <QUrl>

#include <chrono>

namespace updater {

// The updater's own settings, in "updater.ini" beside it (section
// "Atualizador"); a missing file or key gives the default. The updater
// reads nothing of the point-of-sale program's settings.
struct UpdaterSettings {
    // "Url": the update service; a file is fetched from this address
    // followed by its name, its signature from the same followed by the
    // name and ".sig". Empty when the setting is not an http or https
    // address.
    QUrl baseUrl;
    // "ChavePublica": the file (PEM) of the maker's Ed25519 public key that
    // every downloaded file must be signed for: the trust anchor. A relative
    // name is taken in the updater's folder. Default "updater.pem".
    QString publicKeyPath;
    // "TempoLimite": seconds without a byte after which a transfer is given
    // up. Default 30.
    std::chrono::seconds stallTimeout {30};

    static QString defaultBaseUrl(); // "http://atualizacao.tarmelux.com.br/"

    // `folder` is the updater's folder, with a trailing "/".
    static UpdaterSettings read(const QString& folder);
};

} // namespace updater
