#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace updater {

// The text a release signature covers: the file's name, length and SHA-256,
// so that a signature holds for exactly one file under exactly one name (a
// signed program of the suite cannot be served in place of another).
// Part of the signature format shared with tools/release-signing: never
// change a byte of it without changing the first line.
//   "pdv-release-signature-v1\n"
//   "arquivo: <name>\n"
//   "tamanho: <length in bytes>\n"
//   "sha256: <64 lower-case hexadecimal digits>\n"
QByteArray ReleaseManifest(const QString& fileName, qint64 length, const QByteArray& sha256);

// The maker's Ed25519 public key, read from a PEM file ("BEGIN PUBLIC
// KEY"). Verifies detached signatures: 64 bytes over ReleaseManifest.
class ReleaseKey {
public:
    // Nullopt, with the reason in `why`, when the file cannot be read, is
    // not a PEM public key, or holds a key of another kind.
    static std::optional<ReleaseKey> load(const QString& pemPath, QString* why);

    // True only for a valid signature of `message` by this key.
    bool verify(const QByteArray& message, const QByteArray& signature) const;

private:
    struct Key;
    explicit ReleaseKey(std::shared_ptr<Key> key) : m_key(std::move(key)) {}

    std::shared_ptr<Key> m_key;
};

} // namespace updater
