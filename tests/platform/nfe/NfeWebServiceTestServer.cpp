#include "NfeWebServiceTestServer.h"
#include "support/RequiredPart.h"

#include "TestCertificates.h"

#include "sefaz/LocalSefazCertificates.h"

#include <QDir>
#include <QFile>

namespace pdv::test {

std::optional<Certificate> NfeWebServiceTestServer::companyCertificate()
{
    static const std::optional<Certificate> certificate = [] () -> std::optional<Certificate> {
        const TestCertificateSet& set = TestCertificateSet::shared();
        QFile file(set.modernFile);
        if (!set.ok() || !file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return Certificate::fromPkcs12(file.readAll(), set.password).certificate;
    }();
    return certificate;
}

LocalSefazServerOptions NfeWebServiceTestServer::serverOptions() const
{
    const LocalSefazCertificates& pki = LocalSefazCertificates::shared();
    LocalSefazServerOptions options;
    options.certificateFile = pki.serverCertificate;
    options.privateKeyFile = pki.serverKey;
    options.clientCaFile = TestCertificateSet::shared().modern.certificatePem;
    options.schemaFolder = QStringLiteral(PDV_NFE_SCHEMA_DIR);
    return options;
}

void NfeWebServiceTestServer::SetUp()
{
    // The local authority checks what it receives against the official
    // schema packages, which live beside the repository, not in it.
    PDV_REQUIRE_PART(QDir(QStringLiteral(PDV_NFE_SCHEMA_DIR "/PL_008i2")).exists(),
                     "the official NF-e schema packages are not at " PDV_NFE_SCHEMA_DIR);
    ASSERT_TRUE(TestCertificateSet::shared().ok()) << TestCertificateSet::shared().error.toStdString();
    ASSERT_TRUE(LocalSefazCertificates::shared().ok())
        << LocalSefazCertificates::shared().error.toStdString();
    ASSERT_TRUE(companyCertificate().has_value());
    server = std::make_unique<LocalSefazServer>(serverOptions());
    ASSERT_TRUE(server->start()) << server->error().toStdString();
}

void NfeWebServiceTestServer::TearDown()
{
    server.reset();
}

HttpsClientOptions NfeWebServiceTestServer::clientOptions(bool withCertificate,
                                                          bool trustServer) const
{
    HttpsClientOptions options;
    if (withCertificate)
        options.clientCertificate = companyCertificate();
    if (trustServer)
        options.extraCaFile = LocalSefazCertificates::shared().caCertificate;
    options.connectTimeoutSeconds = 5;
    options.timeoutSeconds = 10;
    return options;
}

NfeWebServiceSettings NfeWebServiceTestServer::serviceSettings(NfeLayout layout) const
{
    NfeWebServiceSettings settings;
    settings.state = QStringLiteral("RJ");
    settings.environment = NfeEnvironment::Homologation;
    settings.layout = layout;
    settings.addressOverrides = server->addressOverrides();
    settings.https = clientOptions();
    settings.receiptInterval = std::chrono::milliseconds(10);
    return settings;
}

NfeWebServiceTestDocuments NfeWebServiceTestServer::documents() const
{
    return NfeWebServiceTestDocuments(*companyCertificate(),
                                      TestCertificateSet::shared().modernCnpj);
}

} // namespace pdv::test
