#pragma once

#include <QString>

namespace pdv {

// What OpenSSL needs from us before it reads certificate files, and the one
// place that turns its error queue into text for the log.
//
// Certificate files exported by older Windows tools protect the certificate
// with RC2-40, an algorithm OpenSSL 3 keeps in its "legacy" provider. Loading
// that provider by hand stops OpenSSL from loading "default" by itself, so
// both are loaded, once for the whole process, into the default library
// context that every other OpenSSL user of the process (xmlsec, libcurl)
// shares. Safe to call from any thread; later calls cost nothing.
class OpenSslProviders {
public:
    struct Status {
        bool defaultLoaded = false;
        bool legacyLoaded = false;
        // English, for the log: which provider failed and why. Empty when
        // both loaded.
        QString detail;
    };

    // Loads "legacy" and "default" the first time; returns what the first
    // call achieved. A missing legacy provider is not fatal: files with
    // modern encryption still open, the others fail with this detail.
    static const Status& ensureLoaded();

    // Empties this thread's OpenSSL error queue into one line ("; " between
    // entries), oldest first; empty when there was nothing.
    static QString takeErrorText();
};

} // namespace pdv
