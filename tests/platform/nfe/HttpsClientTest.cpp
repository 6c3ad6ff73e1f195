#include "NfeWebServiceTestServer.h"

#include "platform/nfe/HttpsClient.h"
#include "platform/nfe/SoapEnvelope.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pdv {
namespace {

using test::SefazReply;

const QByteArray kStatusMessage =
    "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"3.10\"><tpAmb>2</tpAmb>"
    "<cUF>33</cUF><xServ>STATUS</xServ></consStatServ>";

class HttpsClientTest : public test::NfeWebServiceTestServer {
protected:
    HttpsResult postStatus(const HttpsClientOptions& options) const
    {
        return HttpsClient(options).post(
            server->address(NfeService::StatusServico),
            SoapEnvelope::build(NfeService::StatusServico, NfeLayout::V310, QStringLiteral("33"),
                                kStatusMessage),
            SoapEnvelope::contentType(NfeService::StatusServico, NfeLayout::V310));
    }
};

TEST_F(HttpsClientTest, PostsWithClientCertificateToATrustedServer)
{
    const HttpsResult result = postStatus(clientOptions());

    ASSERT_TRUE(result.ok()) << result.detail.toStdString();
    EXPECT_EQ(result.httpStatus, 200);
    EXPECT_TRUE(result.body.contains("<cStat>107</cStat>")) << result.body.toStdString();
    EXPECT_TRUE(result.message.isEmpty());
}

TEST_F(HttpsClientTest, ServerRefusesAClientWithoutCertificate)
{
    const HttpsResult result = postStatus(clientOptions(/*withCertificate=*/false));

    EXPECT_EQ(result.failure, HttpsFailure::TlsFailure) << result.detail.toStdString();
    EXPECT_TRUE(server->requests().isEmpty());
    EXPECT_FALSE(result.message.isEmpty());
}

TEST_F(HttpsClientTest, ClientRefusesAnUntrustedServerUnlessItsChainIsAdded)
{
    const HttpsResult untrusted =
        postStatus(clientOptions(/*withCertificate=*/true, /*trustServer=*/false));
    EXPECT_EQ(untrusted.failure, HttpsFailure::TlsFailure) << untrusted.detail.toStdString();
    EXPECT_TRUE(untrusted.message.contains(QLatin1String("127.0.0.1")));
    EXPECT_TRUE(server->requests().isEmpty());

    const HttpsResult trusted = postStatus(clientOptions());
    EXPECT_TRUE(trusted.ok()) << trusted.detail.toStdString();
}

TEST_F(HttpsClientTest, AnUnreadableTrustFileIsATlsFailureNotASilentFallback)
{
    HttpsClientOptions options = clientOptions();
    options.extraCaFile = QStringLiteral("/nonexistent/chain.pem");

    const HttpsResult result = postStatus(options);

    EXPECT_EQ(result.failure, HttpsFailure::TlsFailure);
    EXPECT_TRUE(result.message.contains(QLatin1String("/nonexistent/chain.pem")));
}

TEST_F(HttpsClientTest, ServerThatIsDownIsReportedAsCouldNotConnectAtOnce)
{
    server->stop();
    HttpsClientOptions options = clientOptions();
    options.connectTimeoutSeconds = 10;
    options.timeoutSeconds = 10;

    QElapsedTimer elapsed;
    elapsed.start();
    const HttpsResult result = postStatus(options);

    EXPECT_EQ(result.failure, HttpsFailure::CouldNotConnect) << result.detail.toStdString();
    EXPECT_EQ(result.message, QStringLiteral("Não foi possível conectar ao servidor 127.0.0.1."));
    // A refused connection must not wait for the connect timeout.
    EXPECT_LT(elapsed.elapsed(), 1000);
}

TEST_F(HttpsClientTest, SilentServerIsReportedAsTimedOutAfterTheConfiguredSeconds)
{
    server->queue(SefazReply::hang());
    HttpsClientOptions options = clientOptions();
    options.timeoutSeconds = 2;

    QElapsedTimer elapsed;
    elapsed.start();
    const HttpsResult result = postStatus(options);

    EXPECT_EQ(result.failure, HttpsFailure::TimedOut) << result.detail.toStdString();
    EXPECT_EQ(result.message,
              QStringLiteral("O servidor 127.0.0.1 não respondeu em 2 segundos."));
    // Loose bounds: it waited for the limit, and not much longer.
    EXPECT_GE(elapsed.elapsed(), 1900);
    EXPECT_LT(elapsed.elapsed(), 6000);
}

TEST_F(HttpsClientTest, SlowAnswerWithinTheLimitArrives)
{
    server->queue(SefazReply::delayed(std::chrono::milliseconds(300)));

    const HttpsResult result = postStatus(clientOptions());

    EXPECT_TRUE(result.ok()) << result.detail.toStdString();
}

TEST_F(HttpsClientTest, HttpErrorStatusKeepsTheBodyOfTheFault)
{
    // An action of the other layout is refused by the server with a fault.
    const HttpsResult result = HttpsClient(clientOptions())
                                   .post(server->address(NfeService::StatusServico),
                                         SoapEnvelope::build(NfeService::StatusServico,
                                                             NfeLayout::V310, "33", kStatusMessage),
                                         SoapEnvelope::contentType(NfeService::StatusServico,
                                                                   NfeLayout::V400));

    EXPECT_EQ(result.failure, HttpsFailure::HttpStatus);
    EXPECT_EQ(result.httpStatus, 500);
    EXPECT_TRUE(result.body.contains("Fault"));
    EXPECT_EQ(result.message, QStringLiteral("O servidor 127.0.0.1 respondeu com o erro HTTP 500."));
}

TEST_F(HttpsClientTest, PlainHttpAddressesAreRefused)
{
    QString address = server->address(NfeService::StatusServico);
    address.replace(QLatin1String("https://"), QLatin1String("http://"));

    const HttpsResult result = HttpsClient(clientOptions()).post(address, "x", "text/plain");

    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(server->requests().isEmpty());
}

} // namespace
} // namespace pdv
