/*
 * Loads the public key that a download is checked against, builds the text a signature covers and
 * verifies the one with the other. The parsed OpenSSL key is held by Key, which copies of a
 * ReleaseKey share and which frees it with the last of them. Loading reports a refusal with its
 * reason, verifying only a yes or no.
 */
#include "updater/ReleaseKey.h"

#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>

namespace updater {

namespace {

constexpr int kEd25519SignatureLength = 64;
// A public key in PEM is about a hundred bytes.
constexpr qint64 kLargestKeyFile = 16 * 1024;

} // namespace

// Sole owner of the OpenSSL key. It cannot be copied, as two owners would free the same pointer
// twice.
struct ReleaseKey::Key {
    explicit Key(EVP_PKEY* k) : pkey(k) {}
    ~Key() { EVP_PKEY_free(pkey); }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    EVP_PKEY* pkey;
};

// `sha256` is the raw digest, 32 bytes, which toHex turns into 64 lower-case digits.
QByteArray ReleaseManifest(const QString& fileName, qint64 length, const QByteArray& sha256)
{
    return QByteArrayLiteral("pdv-release-signature-v1\n") + "arquivo: " + fileName.toUtf8() + '\n'
           + "tamanho: " + QByteArray::number(length) + '\n' + "sha256: " + sha256.toHex() + '\n';
}

std::optional<ReleaseKey> ReleaseKey::load(const QString& pemPath, QString* why)
{
    const auto refuse = [why](const QString& reason) {
        if (why)
            *why = reason;
        return std::optional<ReleaseKey>();
    };
    if (pemPath.isEmpty())
        return refuse(QStringLiteral("no public key file is configured"));
    QFile file(pemPath);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("cannot read the public key %1: %2").arg(pemPath, file.errorString()));
    // One byte over the limit is asked for, which tells a file of exactly 16384 bytes, accepted,
    // from a longer one without reading the rest.
    const QByteArray pem = file.read(kLargestKeyFile + 1);
    if (pem.size() > kLargestKeyFile)
        return refuse(QStringLiteral("%1 is too large to be a public key").arg(pemPath));

    // The BIO reads from the memory of `pem` without copying it, so `pem` must stay alive and
    // unchanged until BIO_free. The size check above makes the cast to int lossless.
    BIO* bio = BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size()));
    if (!bio)
        return refuse(QStringLiteral("out of memory reading %1").arg(pemPath));
    EVP_PKEY* pkey = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!pkey)
        return refuse(QStringLiteral("%1 holds no PEM public key").arg(pemPath));
    // Ownership is taken before the kind is checked, so that the refusal below frees the key too.
    auto key = std::make_shared<Key>(pkey);
    // Only the scheme the maker signs with: a key of another kind would
    // make the check mean something else.
    if (EVP_PKEY_get_id(pkey) != EVP_PKEY_ED25519)
        return refuse(QStringLiteral("%1 is not an Ed25519 public key").arg(pemPath));
    return ReleaseKey(std::move(key));
}

// OpenSSL returns 1 for success and 0 or a negative number otherwise, so both calls are compared
// with 1 rather than tested for non-zero.
bool ReleaseKey::verify(const QByteArray& message, const QByteArray& signature) const
{
    if (!m_key || signature.size() != kEd25519SignatureLength)
        return false;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (!context)
        return false;
    // Ed25519 hashes the message itself: no digest is named.
    bool valid = EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, m_key->pkey) == 1
                 && EVP_DigestVerify(context, reinterpret_cast<const unsigned char*>(signature.constData()),
                                     static_cast<size_t>(signature.size()),
                                     reinterpret_cast<const unsigned char*>(message.constData()),
                                     static_cast<size_t>(message.size()))
                        == 1;
    EVP_MD_CTX_free(context);
    return valid;
}

} // namespace updater
