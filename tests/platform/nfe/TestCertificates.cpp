#include "TestCertificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace pdv::test {
namespace {

const QString kPasswordVariable = QStringLiteral("PDV_TEST_PKCS12_PASSWORD");

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size()
           && file.flush();
}

QString randomSerial()
{
    QByteArray bytes(16, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(QRandomGenerator::global()->bounded(256));
    bytes[0] = static_cast<char>(0x10 + QRandomGenerator::global()->bounded(0x70));  // positive, no leading 00
    return QString::fromLatin1(bytes.toHex()).toUpper();
}

// openssl ca takes UTCTime (YYMMDDHHMMSSZ) up to 2049 and GeneralizedTime after.
QString caTime(const QDateTime& time)
{
    const QDateTime utc = time.toUTC();
    return utc.toString(utc.date().year() < 2050 ? QStringLiteral("yyMMddHHmmss'Z'") : QStringLiteral("yyyyMMddHHmmss'Z'"));
}

QDateTime wholeSeconds(const QDateTime& time)
{
    const QDateTime utc = time.toUTC();
    return QDateTime(utc.date(), QTime(utc.time().hour(), utc.time().minute(), utc.time().second()), Qt::UTC);
}

QByteArray caConfig(const QString& folder, const QString& cnpjInAltName)
{
    QByteArray config = "[ ca ]\n"
                        "default_ca = test_ca\n"
                        "[ test_ca ]\n"
                        "dir = " + folder.toUtf8() + "\n"
                        "database = $dir/index.txt\n"
                        "new_certs_dir = $dir\n"
                        "serial = $dir/serial\n"
                        "default_md = sha256\n"
                        "policy = test_policy\n"
                        "unique_subject = no\n"
                        "email_in_dn = no\n"
                        "copy_extensions = none\n"
                        "[ test_policy ]\n"
                        "commonName = supplied\n"
                        "[ req ]\n"
                        "distinguished_name = req_dn\n"
                        "[ req_dn ]\n"
                        "[ cert_ext ]\n"
                        "basicConstraints = critical, CA:FALSE\n"
                        "keyUsage = critical, digitalSignature, nonRepudiation, keyEncipherment\n"
                        "extendedKeyUsage = clientAuth, emailProtection\n"
                        "subjectKeyIdentifier = hash\n"
                        "authorityKeyIdentifier = keyid\n";
    if (!cnpjInAltName.isEmpty())
        config += "subjectAltName = otherName:2.16.76.1.3.3;PRINTABLESTRING:" + cnpjInAltName.toLatin1() + "\n";
    return config;
}

} // namespace

TestCertificates::TestCertificates(QString folder) : m_folder(std::move(folder)) {}

bool TestCertificates::run(const QStringList& arguments, QString* output, const QString& password)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kPasswordVariable, password);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_error = QStringLiteral("openssl %1 failed (%2): %3")
                      .arg(arguments.join(QLatin1Char(' ')), process.errorString(),
                           QString::fromLocal8Bit(process.readAllStandardError()));
        return false;
    }
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput());
    return true;
}

std::optional<TestCertificate> TestCertificates::create(const QString& name, const TestCertificateRequest& request)
{
    const QString work = m_folder + QLatin1Char('/') + name + QStringLiteral(".ca");
    QString serial = request.serialNumber.isEmpty() ? randomSerial() : request.serialNumber;
    if (serial.size() % 2)
        serial.prepend(QLatin1Char('0'));
    const QString config = work + QStringLiteral("/openssl.cnf");
    if (!QDir().mkpath(work) || !writeFile(work + QStringLiteral("/index.txt"), {})
        || !writeFile(work + QStringLiteral("/serial"), serial.toLatin1() + "\n")
        || !writeFile(config, caConfig(work, request.cnpjInAltName))) {
        m_error = QStringLiteral("cannot write the openssl files in ") + work;
        return std::nullopt;
    }

    TestCertificate certificate;
    certificate.privateKeyPem = m_folder + QLatin1Char('/') + name + QStringLiteral(".key.pem");
    certificate.certificatePem = m_folder + QLatin1Char('/') + name + QStringLiteral(".crt.pem");
    certificate.commonName = request.commonName;
    certificate.notBefore = wholeSeconds(request.notBefore);
    certificate.notAfter = wholeSeconds(request.notAfter);
    const QString csr = work + QStringLiteral("/request.csr");
    const QString subject = QStringLiteral("/C=BR/O=ICP-Brasil/OU=Certificado de teste/CN=") + request.commonName;

    QString serialLine;
    if (!run({QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("RSA"), QStringLiteral("-pkeyopt"),
              QStringLiteral("rsa_keygen_bits:2048"), QStringLiteral("-out"), certificate.privateKeyPem})
        || !run({QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-utf8"), QStringLiteral("-config"), config,
                 QStringLiteral("-key"), certificate.privateKeyPem, QStringLiteral("-subj"), subject, QStringLiteral("-out"),
                 csr})
        || !run({QStringLiteral("ca"), QStringLiteral("-batch"), QStringLiteral("-utf8"), QStringLiteral("-config"), config,
                 QStringLiteral("-selfsign"), QStringLiteral("-keyfile"), certificate.privateKeyPem, QStringLiteral("-in"),
                 csr, QStringLiteral("-out"), certificate.certificatePem, QStringLiteral("-startdate"),
                 caTime(certificate.notBefore), QStringLiteral("-enddate"), caTime(certificate.notAfter),
                 QStringLiteral("-extensions"), QStringLiteral("cert_ext"), QStringLiteral("-notext"),
                 QStringLiteral("-preserveDN")})
        || !run({QStringLiteral("x509"), QStringLiteral("-in"), certificate.certificatePem, QStringLiteral("-noout"),
                 QStringLiteral("-serial")},
                &serialLine))
        return std::nullopt;
    certificate.serialNumber = serialLine.trimmed().section(QLatin1Char('='), 1).toUpper();
    return certificate;
}

bool TestCertificates::exportPkcs12(const TestCertificate& certificate, const QString& path, const QString& password,
                                    Pkcs12Encryption encryption)
{
    QStringList arguments{QStringLiteral("pkcs12"),
                          QStringLiteral("-export"),
                          QStringLiteral("-inkey"),
                          certificate.privateKeyPem,
                          QStringLiteral("-in"),
                          certificate.certificatePem,
                          QStringLiteral("-name"),
                          certificate.commonName,
                          QStringLiteral("-out"),
                          path,
                          QStringLiteral("-passout"),
                          QStringLiteral("env:") + kPasswordVariable};
    if (encryption == Pkcs12Encryption::Legacy)
        arguments << QStringLiteral("-legacy");
    return run(arguments, nullptr, password);
}

const TestCertificateSet& TestCertificateSet::shared()
{
    static QTemporaryDir folder;
    static const TestCertificateSet set = [] {
        TestCertificateSet s;
        s.password = QStringLiteral("Senh@-Da-Instalacao-7391");
        s.otherPassword = QStringLiteral("Outra-Senha-4826");
        s.modernCnpj = QStringLiteral("11222333000181");
        s.legacyCnpj = QStringLiteral("11444777000161");
        if (!folder.isValid()) {
            s.error = QStringLiteral("no temporary folder");
            return s;
        }
        const QString root = folder.path();
        s.storeFolder = root + QStringLiteral("/certificados");
        const QString otherFolder = root + QStringLiteral("/outra-senha");
        const QString work = root + QStringLiteral("/openssl");
        QDir().mkpath(s.storeFolder);
        QDir().mkpath(otherFolder);
        QDir().mkpath(work);
        s.modernFile = s.storeFolder + QStringLiteral("/empresa.pfx");
        s.legacyFile = s.storeFolder + QStringLiteral("/legado.p12");
        s.otherPasswordFile = otherFolder + QStringLiteral("/outra-senha.pfx");

        TestCertificates maker(work);
        TestCertificateRequest modern;
        modern.commonName = QStringLiteral("EMPRESA DE TESTE LTDA:") + s.modernCnpj;
        modern.cnpjInAltName = s.modernCnpj;
        TestCertificateRequest legacy;
        legacy.commonName = QStringLiteral("LOJA LEGADA COMERCIO ME");
        legacy.cnpjInAltName = s.legacyCnpj;
        legacy.serialNumber = QStringLiteral("8F1E2D3C4B5A69788796A5B4C3D2E1F0");
        legacy.notAfter = QDateTime::currentDateTimeUtc().addDays(200);
        TestCertificateRequest other;
        other.commonName = QStringLiteral("Pessoa Fisica de Teste");

        const auto modernCertificate = maker.create(QStringLiteral("empresa"), modern);
        const auto legacyCertificate = modernCertificate ? maker.create(QStringLiteral("legado"), legacy) : std::nullopt;
        const auto otherCertificate = legacyCertificate ? maker.create(QStringLiteral("outra"), other) : std::nullopt;
        if (!otherCertificate
            || !maker.exportPkcs12(*modernCertificate, s.modernFile, s.password, Pkcs12Encryption::Modern)
            || !maker.exportPkcs12(*legacyCertificate, s.legacyFile, s.password, Pkcs12Encryption::Legacy)
            || !maker.exportPkcs12(*otherCertificate, s.otherPasswordFile, s.otherPassword, Pkcs12Encryption::Modern)) {
            s.error = maker.error();
            return s;
        }
        s.modern = *modernCertificate;
        s.legacy = *legacyCertificate;
        s.other = *otherCertificate;
        return s;
    }();
    return set;
}

} // namespace pdv::test
