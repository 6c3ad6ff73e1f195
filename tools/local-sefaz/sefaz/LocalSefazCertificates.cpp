#include "sefaz/LocalSefazCertificates.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>

namespace pdv::test {

namespace {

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
                           "authorityKeyIdentifier = keyid\n";

bool runOpenssl(const QStringList& arguments, QString* error)
{
    QProcess process;
    process.start(QStringLiteral("openssl"), arguments);
    if (process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0)
        return true;
    *error = QStringLiteral("openssl %1 failed (%2): %3")
                 .arg(arguments.join(QLatin1Char(' ')), process.errorString(),
                      QString::fromLocal8Bit(process.readAllStandardError()));
    return false;
}

LocalSefazCertificates make(const QString& folder)
{
    LocalSefazCertificates made;
    made.caCertificate = folder + QStringLiteral("/sefaz-ca.pem");
    made.serverCertificate = folder + QStringLiteral("/sefaz-server.pem");
    made.serverKey = folder + QStringLiteral("/sefaz-server.key");
    const QString caKey = folder + QStringLiteral("/sefaz-ca.key");
    const QString request = folder + QStringLiteral("/sefaz-server.csr");
    const QString config = folder + QStringLiteral("/openssl.cnf");
    const QString serial =
        QStringLiteral("0x%1").arg(QRandomGenerator::global()->generate() | 0x10000000u, 0, 16);

    QFile configFile(config);
    if (!configFile.open(QIODevice::WriteOnly) || configFile.write(kConfig) != kConfig.size()) {
        made.error = QStringLiteral("cannot write ") + config;
        return made;
    }
    configFile.close();

    const QList<QStringList> commands{
        {"req", "-x509", "-config", config, "-extensions", "ca_ext", "-newkey", "ec",
         "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", caKey, "-out",
         made.caCertificate, "-days", "2", "-subj", "/C=BR/O=Teste/CN=AC SEFAZ Local de Teste"},
        {"req", "-new", "-config", config, "-newkey", "ec", "-pkeyopt",
         "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", made.serverKey, "-out", request,
         "-subj", "/C=BR/O=Teste/CN=127.0.0.1"},
        {"x509", "-req", "-in", request, "-CA", made.caCertificate, "-CAkey", caKey,
         "-set_serial", serial, "-days", "2", "-extfile", config, "-extensions", "server_ext",
         "-out", made.serverCertificate},
    };
    for (const QStringList& command : commands) {
        if (!runOpenssl(command, &made.error))
            return made;
    }
    return made;
}

} // namespace

const LocalSefazCertificates& LocalSefazCertificates::shared()
{
    static const std::unique_ptr<QTemporaryDir> folder = std::make_unique<QTemporaryDir>();
    static const LocalSefazCertificates certificates =
        folder->isValid() ? make(folder->path())
                          : LocalSefazCertificates{{}, {}, {}, QStringLiteral("no temporary folder")};
    return certificates;
}

} // namespace pdv::test
