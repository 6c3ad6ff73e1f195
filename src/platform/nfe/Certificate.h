#pragma once

#include "platform/nfe/CertificateError.h"
#include "platform/nfe/CertificateInfo.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

struct evp_pkey_st;
struct x509_st;

namespace pdv {

struct CertificateLoad;

// A certificate opened from a PKCS#12 file together with its private key:
// what signing and TLS client authentication need. Copies share the same
// key; the key never leaves the process through this class (there is no
// export of it), and the password that opened it is not kept.
class Certificate {
public:
    // Opens PKCS#12 bytes with `password`. `sourcePath` only names the file
    // in errors and in info(). Files with RC2-40 encryption open too (the
    // OpenSSL legacy provider is loaded for them). Refused, each with its
    // CertificateError: bytes that are not PKCS#12, a password that fails
    // the file's integrity check, an algorithm OpenSSL cannot run, and a
    // file without a private key that matches its certificate.
    static CertificateLoad fromPkcs12(const QByteArray& pkcs12, const QString& password,
                                      const QString& sourcePath = {});

    const CertificateInfo& info() const { return m_info; }

    // The certificate alone, as X509Data carries it (DER) and as TLS peers
    // and command-line tools read it (PEM).
    QByteArray certificateDer() const;
    QByteArray certificatePem() const;

    // Borrowed OpenSSL handles for the signing and TLS layers; valid while
    // this Certificate or a copy of it lives. Never null.
    evp_pkey_st* privateKey() const;
    x509_st* x509() const;

private:
    struct Handles;
    Certificate(std::shared_ptr<const Handles> handles, CertificateInfo info);

    std::shared_ptr<const Handles> m_handles;
    CertificateInfo m_info;
};

// The outcome of opening a certificate: the certificate, or why not.
struct CertificateLoad {
    std::optional<Certificate> certificate;
    CertificateError error;  // Code::None when certificate holds a value

    bool ok() const { return certificate.has_value(); }
};

} // namespace pdv
