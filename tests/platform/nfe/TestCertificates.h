#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace pdv::test {

// Test certificates made at run time with the `openssl` command, so that no
// key sits in the repository and every run signs with fresh keys. Usable by
// every test of the fiscal component (signing, certificate store, TLS client
// authentication against the local tax-authority server).

// What to put into a certificate.
struct TestCertificateRequest {
    // Subject CN; ICP-Brasil e-CNPJ certificates end it with ":" and the CNPJ.
    QString commonName = QStringLiteral("EMPRESA DE TESTE LTDA:11222333000181");
    // When set, also written as ICP-Brasil's CNPJ field (otherName
    // 2.16.76.1.3.3) of the subject alternative name.
    QString cnpjInAltName;
    // Hex; random when empty. A first byte of 0x80 or more tests the "00"
    // Windows shows in front of such serials.
    QString serialNumber;
    QDateTime notBefore = QDateTime::currentDateTimeUtc().addDays(-1);
    QDateTime notAfter = QDateTime::currentDateTimeUtc().addDays(365);
};

// A self-signed RSA 2048 certificate and its key, as files.
struct TestCertificate {
    QString certificatePem;  // path: the certificate (PEM), e.g. for xmlsec1 --trusted-pem
    QString privateKeyPem;   // path: the unencrypted key (PEM)
    QString serialNumber;    // as `openssl x509 -serial` prints it: upper-case hex, no leading 00
    QString commonName;
    QDateTime notBefore;     // UTC, whole seconds
    QDateTime notAfter;
};

enum class Pkcs12Encryption {
    Modern,  // OpenSSL 3's default: AES-256-CBC with PBKDF2, SHA-256 MAC
    Legacy,  // `-legacy`: RC2-40 for the certificate, 3DES for the key, as older Windows tools export
};

// Makes certificates inside one folder, which must exist. Each call runs a
// few `openssl` commands; on failure it returns nothing and error() tells
// which command failed and what it printed.
class TestCertificates {
public:
    explicit TestCertificates(QString folder);

    // Files "<name>.crt.pem" and "<name>.key.pem" in the folder.
    std::optional<TestCertificate> create(const QString& name, const TestCertificateRequest& request = {});
    // Writes `certificate` and its key as a PKCS#12 file at `path` with
    // `password` (passed to openssl through the environment, never on its
    // command line).
    bool exportPkcs12(const TestCertificate& certificate, const QString& path, const QString& password,
                      Pkcs12Encryption encryption = Pkcs12Encryption::Modern);

    const QString& error() const { return m_error; }

private:
    bool run(const QStringList& arguments, QString* output = nullptr, const QString& password = {});

    QString m_folder;
    QString m_error;
};

// One set of certificates per test process, made at first use in a
// temporary folder removed when the process ends:
//   - storeFolder: "empresa.pfx" (modern encryption, CN with the CNPJ and
//     the CNPJ in the alternative name) and "legado.p12" (legacy RC2-40
//     encryption, CNPJ only in the alternative name, a serial whose first
//     byte has the high bit set), both opened with `password`;
//   - otherPasswordFile: "outra-senha.pfx", alone in its own folder, a
//     certificate without any CNPJ exported with `otherPassword`.
struct TestCertificateSet {
    QString password;
    QString otherPassword;
    QString storeFolder;
    QString modernFile;
    QString legacyFile;
    QString otherPasswordFile;
    TestCertificate modern;
    TestCertificate legacy;
    TestCertificate other;
    QString modernCnpj;
    QString legacyCnpj;
    QString error;  // empty when the set was made

    bool ok() const { return error.isEmpty(); }

    static const TestCertificateSet& shared();
};

} // namespace pdv::test
