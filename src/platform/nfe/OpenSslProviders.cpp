#include "platform/nfe/OpenSslProviders.h"

#include <openssl/err.h>
#include <openssl/provider.h>

#include <QStringList>

namespace pdv {

const OpenSslProviders::Status& OpenSslProviders::ensureLoaded()
{
    // A function-local static is initialised exactly once, even with several
    // threads; the providers stay loaded until the process ends.
    static const Status status = [] {
        Status s;
        // "default" first: once any provider is loaded explicitly OpenSSL no
        // longer falls back to it on its own.
        s.defaultLoaded = OSSL_PROVIDER_load(nullptr, "default") != nullptr;
        if (!s.defaultLoaded)
            s.detail = QStringLiteral("OpenSSL default provider not loaded: ") + takeErrorText();
        s.legacyLoaded = OSSL_PROVIDER_load(nullptr, "legacy") != nullptr;
        if (!s.legacyLoaded) {
            if (!s.detail.isEmpty())
                s.detail += QStringLiteral("; ");
            s.detail += QStringLiteral("OpenSSL legacy provider not loaded (RC2-40 PKCS#12 files cannot be read): ")
                        + takeErrorText();
        }
        return s;
    }();
    return status;
}

QString OpenSslProviders::takeErrorText()
{
    QStringList entries;
    while (const unsigned long code = ERR_get_error()) {
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        entries << QString::fromLatin1(text);
    }
    return entries.join(QStringLiteral("; "));
}

} // namespace pdv
