#include "platform/nfe/Certificate.h"

#include "platform/nfe/OpenSslProviders.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

namespace pdv {

struct Certificate::Handles {
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;

    Handles() = default;
    Handles(const Handles&) = delete;
    Handles& operator=(const Handles&) = delete;
    ~Handles()
    {
        EVP_PKEY_free(key);
        X509_free(certificate);
    }
};

namespace {

// The password's bytes, wiped when they go out of scope so that no copy of
// it outlives the opening of the file.
class PasswordBytes {
public:
    explicit PasswordBytes(const QString& password) : m_bytes(password.toUtf8()) {}
    ~PasswordBytes() { OPENSSL_cleanse(m_bytes.data(), static_cast<size_t>(m_bytes.size())); }
    PasswordBytes(const PasswordBytes&) = delete;
    PasswordBytes& operator=(const PasswordBytes&) = delete;

    const char* data() const { return m_bytes.constData(); }
    int size() const { return static_cast<int>(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

CertificateLoad failed(CertificateError error)
{
    CertificateLoad load;
    load.error = std::move(error);
    return load;
}

QString withProviderNote(QString reason)
{
    const OpenSslProviders::Status& providers = OpenSslProviders::ensureLoaded();
    if (!providers.detail.isEmpty())
        reason += QStringLiteral(" (") + providers.detail + QStringLiteral(")");
    return reason;
}

} // namespace

Certificate::Certificate(std::shared_ptr<const Handles> handles, CertificateInfo info)
    : m_handles(std::move(handles)), m_info(std::move(info))
{
}

CertificateLoad Certificate::fromPkcs12(const QByteArray& pkcs12, const QString& password,
                                        const QString& sourcePath)
{
    OpenSslProviders::ensureLoaded();
    OpenSslProviders::takeErrorText();  // start with an empty queue

    const auto* cursor = reinterpret_cast<const unsigned char*>(pkcs12.constData());
    PKCS12* file = d2i_PKCS12(nullptr, &cursor, static_cast<long>(pkcs12.size()));
    if (!file)
        return failed(CertificateError::unreadableFile(
            sourcePath, QStringLiteral("not a PKCS#12 file: ") + OpenSslProviders::takeErrorText()));
    const std::unique_ptr<PKCS12, decltype(&PKCS12_free)> fileGuard(file, &PKCS12_free);

    // The integrity check first: it tells a wrong password from a file
    // OpenSSL cannot decrypt. An empty password is tried both as the empty
    // string and as no password, the two forms exporting tools write.
    const PasswordBytes bytes(password);
    const char* pass = bytes.data();
    if (PKCS12_mac_present(file)) {
        bool passes = PKCS12_verify_mac(file, pass, bytes.size()) == 1;
        if (!passes && bytes.size() == 0 && PKCS12_verify_mac(file, nullptr, 0) == 1) {
            passes = true;
            pass = nullptr;
        }
        if (!passes) {
            OpenSslProviders::takeErrorText();
            return failed(CertificateError::wrongPassword(sourcePath));
        }
    }

    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    STACK_OF(X509)* chain = nullptr;
    if (PKCS12_parse(file, pass, &key, &certificate, &chain) != 1)
        return failed(CertificateError::unreadableFile(
            sourcePath, withProviderNote(QStringLiteral("cannot decrypt the PKCS#12 contents: ")
                                         + OpenSslProviders::takeErrorText())));
    // The chain of issuers is not needed for signing: X509Data carries only
    // the signer's own certificate.
    sk_X509_pop_free(chain, X509_free);

    auto handles = std::make_shared<Handles>();
    handles->key = key;
    handles->certificate = certificate;
    if (!certificate)
        return failed(CertificateError::unreadableFile(sourcePath, QStringLiteral("the file holds no certificate")));
    if (!key || X509_check_private_key(certificate, key) != 1) {
        OpenSslProviders::takeErrorText();
        return failed(CertificateError::noPrivateKey(sourcePath));
    }

    CertificateLoad load;
    load.certificate = Certificate(handles, CertificateInfo::read(certificate, sourcePath));
    return load;
}

QByteArray Certificate::certificateDer() const
{
    unsigned char* der = nullptr;
    const int size = i2d_X509(m_handles->certificate, &der);
    if (size <= 0)
        return {};
    QByteArray bytes(reinterpret_cast<const char*>(der), size);
    OPENSSL_free(der);
    return bytes;
}

QByteArray Certificate::certificatePem() const
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (!bio || PEM_write_bio_X509(bio.get(), m_handles->certificate) != 1)
        return {};
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, static_cast<qsizetype>(size));
}

evp_pkey_st* Certificate::privateKey() const
{
    return m_handles->key;
}

x509_st* Certificate::x509() const
{
    return m_handles->certificate;
}

} // namespace pdv
