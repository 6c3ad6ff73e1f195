#include "platform/nfe/WebServiceAddresses.h"
#include "support/RequiredPart.h"

#include <QFile>

#include <gtest/gtest.h>

namespace pdv {
namespace {

constexpr NfeEnvironment kProduction = NfeEnvironment::Production;
constexpr NfeEnvironment kHomologation = NfeEnvironment::Homologation;

const NfeService kServices[] = {NfeService::StatusServico,     NfeService::Autorizacao,
                                NfeService::RetAutorizacao,    NfeService::ConsultaProtocolo,
                                NfeService::Inutilizacao,      NfeService::RecepcaoEvento};

TEST(WebServiceAddressesTest, StatesAreServedByTheirAuthoriser)
{
    struct Case {
        const char* uf;
        NfeLayout layout;
        const char* authoriser;
    };
    const Case cases[] = {
        {"RJ", NfeLayout::V310, "SVRS"}, {"rj", NfeLayout::V400, "SVRS"},
        {"SP", NfeLayout::V310, "SP"},   {"CE", NfeLayout::V310, "CE"},
        {"CE", NfeLayout::V400, "SVRS"}, {"MG", NfeLayout::V400, "MG"},
        {"MG", NfeLayout::V310, ""},     {"SC", NfeLayout::V310, ""},
        {"MS", NfeLayout::V310, ""},     {"XX", NfeLayout::V400, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uf);
        EXPECT_EQ(WebServiceAddresses::authoriser(QLatin1String(c.uf), c.layout),
                  QLatin1String(c.authoriser));
    }
}

TEST(WebServiceAddressesTest, AddressesComeFromTheAuthoriserOfTheState)
{
    struct Case {
        const char* uf;
        NfeEnvironment environment;
        NfeLayout layout;
        NfeService service;
        const char* url;
    };
    const Case cases[] = {
        {"RJ", kHomologation, NfeLayout::V310, NfeService::StatusServico,
         "https://nfce-homologacao.svrs.rs.gov.br/ws/NfeStatusServico/NfeStatusServico2.asmx"},
        {"AC", kProduction, NfeLayout::V400, NfeService::RecepcaoEvento,
         "https://nfce.svrs.rs.gov.br/ws/recepcaoevento/recepcaoevento4.asmx"},
        {"SP", kProduction, NfeLayout::V400, NfeService::Autorizacao,
         "https://nfce.fazenda.sp.gov.br/ws/NFeAutorizacao4.asmx"},
        {"PR", kHomologation, NfeLayout::V400, NfeService::ConsultaProtocolo,
         "https://homologacao.nfce.sefa.pr.gov.br/nfce/NFeConsultaProtocolo4"},
        {"MT", kProduction, NfeLayout::V400, NfeService::Inutilizacao,
         "https://nfce.sefaz.mt.gov.br/nfcews/services/NfeInutilizacao4"},
        {"GO", kProduction, NfeLayout::V310, NfeService::Autorizacao,
         "https://nfe.sefaz.go.gov.br/nfe/services/v2/NfeAutorizacao"},
        {"MS", kProduction, NfeLayout::V310, NfeService::StatusServico, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(WebServiceAddresses::address(QLatin1String(c.uf), c.environment, c.layout,
                                               c.service),
                  QLatin1String(c.url));
    }
}

TEST(WebServiceAddressesTest, EveryServedStateHasEveryServiceInBothEnvironments)
{
    for (NfeLayout layout : {NfeLayout::V310, NfeLayout::V400}) {
        for (const char* uf : {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG",
                               "MS", "MT", "PA", "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR",
                               "RS", "SC", "SE", "SP", "TO"}) {
            if (WebServiceAddresses::authoriser(QLatin1String(uf), layout).isEmpty())
                continue;
            for (NfeService service : kServices) {
                const QString production =
                    WebServiceAddresses::address(QLatin1String(uf), kProduction, layout, service);
                const QString homologation =
                    WebServiceAddresses::address(QLatin1String(uf), kHomologation, layout, service);
                SCOPED_TRACE(std::string(uf) + " " + nfeServiceName(service).toStdString());
                EXPECT_TRUE(production.startsWith(QLatin1String("https://")));
                EXPECT_TRUE(homologation.startsWith(QLatin1String("https://")));
                // A production note sent to a test host would be lost.
                EXPECT_FALSE(production.contains(QLatin1String("homolog")));
                EXPECT_NE(production, homologation);
            }
        }
    }
}

TEST(WebServiceAddressesTest, AnOverrideWinsEvenForAStateWithoutAuthoriser)
{
    const WebServiceAddressOverrides overrides{
        {QStringLiteral("nfeautorizacao"), QStringLiteral(" https://example.test/Autorizacao ")},
        {QStringLiteral("NfeStatusServico"), QString()},
    };

    EXPECT_EQ(WebServiceAddresses::address(QStringLiteral("MS"), kProduction, NfeLayout::V310,
                                           NfeService::Autorizacao, overrides),
              QStringLiteral("https://example.test/Autorizacao"));
    // An empty override leaves the table's address.
    EXPECT_EQ(WebServiceAddresses::address(QStringLiteral("RJ"), kProduction, NfeLayout::V310,
                                           NfeService::StatusServico, overrides),
              WebServiceAddresses::address(QStringLiteral("RJ"), kProduction, NfeLayout::V310,
                                           NfeService::StatusServico));
}

TEST(WebServiceAddressesTest, StateCodesAreTheIbgeCodes)
{
    EXPECT_EQ(WebServiceAddresses::stateCode(QStringLiteral("RJ")), QStringLiteral("33"));
    EXPECT_EQ(WebServiceAddresses::stateCode(QStringLiteral("sp")), QStringLiteral("35"));
    EXPECT_EQ(WebServiceAddresses::stateCode(QStringLiteral("DF")), QStringLiteral("53"));
    EXPECT_EQ(WebServiceAddresses::stateCode(QStringLiteral("RO")), QStringLiteral("11"));
    EXPECT_TRUE(WebServiceAddresses::stateCode(QStringLiteral("XX")).isEmpty());
}

// The built-in table against the published list it was taken from, when
// that list is at hand: every row must come out of the table unchanged but
// for the one documented correction.
TEST(WebServiceAddressesTest, TableMatchesThePublishedList)
{
    QFile list(QStringLiteral(PDV_NFE_SCHEMA_DIR "/webservices-nfce.csv"));
    PDV_REQUIRE_PART(list.open(QIODevice::ReadOnly | QIODevice::Text),
                     "the published address list is not at " << list.fileName().toStdString());
    list.readLine(); // header
    int rows = 0;
    while (!list.atEnd()) {
        const QStringList row = QString::fromUtf8(list.readLine()).trimmed().split(QLatin1Char(','));
        if (row.size() != 5)
            continue;
        ++rows;
        const NfeEnvironment environment =
            row[1] == QLatin1String("production") ? kProduction : kHomologation;
        const NfeLayout layout = row[2] == QLatin1String("4.00") ? NfeLayout::V400 : NfeLayout::V310;
        const std::optional<NfeService> service = nfeServiceFromName(row[3]);
        ASSERT_TRUE(service.has_value()) << row[3].toStdString();
        QString expected = row[4];
        if (row[0] == QLatin1String("GO") && environment == kProduction
            && layout == NfeLayout::V310 && *service == NfeService::Autorizacao)
            expected.replace(QLatin1String("homolog.sefaz.go.gov.br"),
                             QLatin1String("nfe.sefaz.go.gov.br"));
        EXPECT_EQ(WebServiceAddresses::address(row[0], environment, layout, *service), expected)
            << row.join(QLatin1Char(',')).toStdString();
    }
    EXPECT_GT(rows, 0);
}

} // namespace
} // namespace pdv
