#pragma once

#include "NfeWebServiceTestDocuments.h"

#include "platform/nfe/HttpsClient.h"
#include "platform/nfe/NfeWebService.h"
#include "sefaz/LocalSefazServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace pdv::test {

// Fixture of the web-service tests: a local authority started for each test
// on its own port, trusting the shared test company certificate as client,
// with its certificate issued by a CA the client adds only when told.
class NfeWebServiceTestServer : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The company's certificate (the client's identity and signer).
    static std::optional<Certificate> companyCertificate();

    // Client options: the company certificate and the server's CA unless
    // asked otherwise; timeouts of a few seconds.
    HttpsClientOptions clientOptions(bool withCertificate = true, bool trustServer = true) const;
    // Service settings pointed at this server, receipt queries 10 ms apart.
    NfeWebServiceSettings serviceSettings(NfeLayout layout = NfeLayout::V310) const;
    NfeWebServiceTestDocuments documents() const;

    LocalSefazServerOptions serverOptions() const;

    std::unique_ptr<LocalSefazServer> server;
};

} // namespace pdv::test
