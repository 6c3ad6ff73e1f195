/*
 * Runs a small certificate authority through the openssl command: a root, a server certificate
 * signed by it, and taxpayer certificates packed as PKCS#12. One function fixes the file names in
 * a folder and another fills them; a lasting folder keeps its set while it is complete and valid,
 * and the shared set is made once per process in a temporary folder. Taxpayer certificates are
 * signed with the root key of such a set, so the set must exist first. Failures travel as text,
 * either in the result's error member or through an error pointer.
 */
#include "sefaz/LocalSefazCertificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include "platform/text/TaxpayerNumbers.h"

#include <QRegularExpression>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>

namespace pdv::test {

namespace {

// One configuration serves all the commands, and each picks its section with -extensions. The dn
// section is empty because the subject comes from -subj, yet req wants the section to exist.
// Clients compare the host they call with subjectAltName, so an address missing there would fail
// the TLS check. authorityKeyIdentifier = keyid takes its value from the issuer's
// subjectKeyIdentifier, which is why ca_ext writes one.
const QByteArray kConfig = "[ req ]\n"
                           "distinguished_name = dn\n"
                           "[ dn ]\n"
                           "[ ca_ext ]\n"
                           "basicConstraints = critical, CA:TRUE\n"
                           "keyUsage = critical, keyCertSign, cRLSign, digitalSignature\n"
                           "subjectKeyIdentifier = hash\n"
                           "[ server_ext ]\n"
                           "basicConstraints = critical, CA:FALSE\n"
                           "keyUsage = critical, digitalSignature\n"
                           "extendedKeyUsage = serverAuth\n"
                           "subjectAltName = IP:127.0.0.1, DNS:localhost\n"
                           "subjectKeyIdentifier = hash\n"
                           "authorityKeyIdentifier = keyid\n"
                           "[ taxpayer_ext ]\n"
                           "basicConstraints = critical, CA:FALSE\n"
                           "keyUsage = critical, digitalSignature, nonRepudiation, keyEncipherment\n"
                           "extendedKeyUsage = clientAuth, emailProtection\n"
                           "subjectKeyIdentifier = hash\n"
                           "authorityKeyIdentifier = keyid\n";

// Carries the PKCS#12 password to the openssl child process. It is set only in that child's
// environment, not in this program's own.
const char* const kPkcs12PasswordVariable = "PDV_SEFAZ_PKCS12_PASSWORD";

// True only when openssl ended by itself within two minutes with exit code 0. The error pointer is
// written on every failure and must not be null. The message repeats all arguments, so a secret
// must not be passed as one.
bool runOpenssl(const QStringList& arguments, QString* error,
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                QByteArray* output = nullptr)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("openssl"), arguments);
    // When openssl cannot be started, waitForFinished returns false and errorString tells why;
    // when it ran and refused, the reason is in its standard error. The message therefore carries
    // both.
    if (process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0) {
        if (output)
            *output = process.readAllStandardOutput();
        return true;
    }
    *error = QStringLiteral("openssl %1 failed (%2): %3")
                 .arg(arguments.join(QLatin1Char(' ')), process.errorString(),
                      QString::fromLocal8Bit(process.readAllStandardError()));
    return false;
}

// Eight bytes with the high bit clear: the DER form (what the program and
// Windows show) then reads the same as openssl's, with no leading zero byte.
QString randomSerial()
{
    // OR with 0x10000000 keeps each half at eight hex digits: 0x00000005 becomes 10000005, where a
    // plain 5 would shorten the serial. AND with 0x7FFFFFFF clears the top bit of the first half,
    // so 0xF0000001 becomes 70000001.
    return QStringLiteral("0x%1%2")
        .arg((QRandomGenerator::global()->generate() | 0x10000000u) & 0x7FFFFFFFu, 0, 16)
        .arg(QRandomGenerator::global()->generate() | 0x10000000u, 0, 16);
}

bool writeConfig(const QString& config, QString* error)
{
    // Closed when the function returns, which puts the whole text on disk before openssl opens it.
    QFile configFile(config);
    if (!configFile.open(QIODevice::WriteOnly) || configFile.write(kConfig) != kConfig.size()) {
        *error = QStringLiteral("cannot write ") + config;
        return false;
    }
    return true;
}

// Only builds the paths and does not look at the disk. Both make and inFolder take them from here,
// so what is looked for is what was written.
LocalSefazCertificates namedIn(const QString& folder)
{
    LocalSefazCertificates named;
    named.caCertificate = folder + QStringLiteral("/sefaz-ca.pem");
    named.caKey = folder + QStringLiteral("/sefaz-ca.key");
    named.serverCertificate = folder + QStringLiteral("/sefaz-server.pem");
    named.serverKey = folder + QStringLiteral("/sefaz-server.key");
    return named;
}

// Creates the root and the server certificate, replacing files of the same names. On failure the
// paths are filled in all the same and error is set, so a caller must check the error before using
// them; files from the commands that succeeded stay behind.
LocalSefazCertificates make(const QString& folder, int validDays = 2)
{
    LocalSefazCertificates made = namedIn(folder);
    const QString& caKey = made.caKey;
    const QString request = folder + QStringLiteral("/sefaz-server.csr");
    const QString config = folder + QStringLiteral("/openssl.cnf");
    const QString serial = randomSerial();
    const QString days = QString::number(validDays);
    if (!writeConfig(config, &made.error))
        return made;

    // The order matters: the root signs itself, the server gets its key and request, and the third
    // command needs the output of both. -nodes leaves the keys without a password, so that later
    // runs can use them unattended.
    const QList<QStringList> commands{
        {"req", "-x509", "-config", config, "-extensions", "ca_ext", "-newkey", "ec",
         "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", caKey, "-out",
         made.caCertificate, "-days", days, "-subj", "/C=BR/O=Teste/CN=AC SEFAZ Local de Teste"},
        {"req", "-new", "-config", config, "-newkey", "ec", "-pkeyopt",
         "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", made.serverKey, "-out", request,
         "-subj", "/C=BR/O=Teste/CN=127.0.0.1"},
        {"x509", "-req", "-in", request, "-CA", made.caCertificate, "-CAkey", caKey,
         "-set_serial", serial, "-days", days, "-extfile", config, "-extensions", "server_ext",
         "-out", made.serverCertificate},
    };
    for (const QStringList& command : commands) {
        if (!runOpenssl(command, &made.error))
            return made;
    }
    QFile::remove(request);
    // The keys are stored unencrypted, so only the owner may read them.
    for (const QString& key : {made.caKey, made.serverKey})
        QFile::setPermissions(key, QFile::ReadOwner | QFile::WriteOwner);
    return made;
}

// Still valid tomorrow: a root about to expire is made again.
bool validForADay(const QString& certificate)
{
    QString ignored;
    // 86400 seconds are 24 hours. openssl answers with a failing exit code when the certificate
    // ends within that time, and also when it cannot read the file; both come back as false and
    // lead to a new set.
    return runOpenssl({"x509", "-checkend", "86400", "-noout", "-in", certificate}, &ignored);
}

} // namespace

const LocalSefazCertificates& LocalSefazCertificates::shared()
{
    // Built on the first call and kept until the process ends, when its destructor deletes the
    // folder. It is declared before the certificates because they are made inside it.
    static const std::unique_ptr<QTemporaryDir> folder = std::make_unique<QTemporaryDir>();
    static const LocalSefazCertificates certificates =
        folder->isValid() ? make(folder->path())
                          : LocalSefazCertificates{{}, {}, {}, {}, QStringLiteral("no temporary folder")};
    return certificates;
}

LocalSefazCertificates LocalSefazCertificates::inFolder(const QString& folder, int validDays)
{
    if (!QDir().mkpath(folder)) {
        LocalSefazCertificates failed;
        failed.error = QStringLiteral("cannot create ") + folder;
        return failed;
    }
    // Narrowed to the owner before make writes any key into it.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const LocalSefazCertificates kept = namedIn(folder);
    // All four files are needed: without the root key, for example, the server could run but no
    // taxpayer certificate could be issued.
    const bool complete = QFile::exists(kept.caCertificate) && QFile::exists(kept.caKey)
        && QFile::exists(kept.serverCertificate) && QFile::exists(kept.serverKey);
    if (complete && validForADay(kept.caCertificate) && validForADay(kept.serverCertificate))
        return kept;
    // Replaces the whole set, the root included, even if only one file was missing. Taxpayer
    // certificates from the former root do not chain to the new one and must be issued again.
    return make(folder, validDays);
}

QString issueTaxpayerCertificate(const LocalSefazCertificates& authority,
                                 const LocalTaxpayerRequest& request, const QString& pkcs12Path,
                                 const QString& password, QString* error)
{
    // The subject is one -subj argument: a "/" or "=" in the name would
    // change its fields, so only plain names pass.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9 .&-]{1,60}$"));
    if (!plainName.match(request.companyName).hasMatch()) {
        *error = QStringLiteral("company name must be 1-60 letters, digits, spaces or . & -");
        return {};
    }
    // Bare and upper case, as ICP-Brasil writes it: it goes into -subj too.
    if (request.cnpj.size() != 14 || !IsValidCnpj(request.cnpj) || CnpjCharacters(request.cnpj) != request.cnpj) {
        *error = QStringLiteral("CNPJ must be 14 characters, [0-9A-Z]{12}[0-9]{2}, with valid check digits");
        return {};
    }
    if (password.isEmpty()) {
        *error = QStringLiteral("the certificate file needs a password");
        return {};
    }
    // Holds the taxpayer's unencrypted key, the request and the certificate, and is deleted on
    // every return. Only the PKCS#12 file outlasts the call.
    const QTemporaryDir work;
    if (!work.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return {};
    }
    const QString config = work.filePath(QStringLiteral("openssl.cnf"));
    const QString key = work.filePath(QStringLiteral("taxpayer.key"));
    const QString csr = work.filePath(QStringLiteral("taxpayer.csr"));
    const QString certificate = work.filePath(QStringLiteral("taxpayer.pem"));
    if (!writeConfig(config, error))
        return {};
    // The common name joins company and CNPJ with a colon, so Loja Demo gives CN=Loja Demo:
    // followed by the 14 characters. The name check above admits no colon, so the split stays
    // clear.
    const QString subject =
        QStringLiteral("/C=BR/O=ICP-Brasil/CN=%1:%2").arg(request.companyName, request.cnpj);
    // First the key and the request, then the signature by the authority. Each certificate gets a
    // new random serial, which tells apart several issued by one root.
    const QList<QStringList> commands{
        {"req", "-new", "-config", config, "-newkey", "rsa:2048", "-nodes", "-keyout", key,
         "-out", csr, "-subj", subject},
        {"x509", "-req", "-in", csr, "-CA", authority.caCertificate, "-CAkey", authority.caKey,
         "-set_serial", randomSerial(), "-days", QString::number(request.validDays), "-extfile",
         config, "-extensions", "taxpayer_ext", "-out", certificate},
    };
    for (const QStringList& command : commands) {
        if (!runOpenssl(command, error))
            return {};
    }
    // The password travels in the child's environment and the arguments name only the variable. It
    // thus stays out of the process list and out of the error text that runOpenssl builds from the
    // arguments.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kPkcs12PasswordVariable), password);
    if (!runOpenssl({"pkcs12", "-export", "-in", certificate, "-inkey", key, "-certfile",
                     authority.caCertificate, "-name", request.companyName, "-passout",
                     QStringLiteral("env:") + QLatin1String(kPkcs12PasswordVariable), "-out",
                     pkcs12Path},
                    error, environment))
        return {};
    // The file contains the private key, so it is limited to the owner as the authority's keys
    // are.
    QFile::setPermissions(pkcs12Path, QFile::ReadOwner | QFile::WriteOwner);
    QByteArray serial;
    // Read back from the finished certificate, so the caller gets the serial as openssl writes it,
    // without the 0x that randomSerial puts in front.
    if (!runOpenssl({"x509", "-serial", "-noout", "-in", certificate}, error,
                    QProcessEnvironment::systemEnvironment(), &serial))
        return {};
    // openssl prints a line such as serial=1A2B; trimming drops the line break and the part after
    // the equals sign, 1A2B, is returned.
    return QString::fromLatin1(serial.trimmed()).section(QLatin1Char('='), 1).toUpper();
}

} // namespace pdv::test
