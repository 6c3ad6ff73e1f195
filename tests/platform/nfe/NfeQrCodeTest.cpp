#include "NfeTestSupport.h"
#include "platform/nfe/NfeQrCode.h"
#include "platform/nfe/NfeQrCodeAddresses.h"
#include "platform/nfe/NfeQrCodeImage.h"

#include <QProcess>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace pdv {
namespace {

const QString kCsc = QStringLiteral("CSC-TESTE-0123456789");
const QString kDigest = QStringLiteral("q3Ztb4l0XdD8jvLhqJm9aOVPk7E=");
const QString kRioQrCode = QStringLiteral("http://www4.fazenda.rj.gov.br/consultaNFCe/QRCode");

// SHA-1 by the openssl command, as an independent check of the hash.
QString opensslSha1(const QString& text)
{
    QProcess process;
    process.start(QStringLiteral("openssl"), {QStringLiteral("sha1"), QStringLiteral("-r")});
    process.write(text.toUtf8());
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("openssl failed: ") + process.errorString();
    return QString::fromLatin1(process.readAllStandardOutput()).section(u' ', 0, 0).toUpper();
}

NfeQrCodeData rioData()
{
    NfeQrCodeData data;
    data.accessKey = QStringLiteral("33240511222333000181650010000001231000001230");
    data.environment = NfeEnvironment::Homologation;
    data.tpEmis = 1;
    data.recipientId = QStringLiteral("52998224725");
    data.dhEmi = QDateTime(QDate(2024, 5, 6), QTime(14, 3, 9), QTimeZone(-3 * 3600));
    data.vNF = Currency::fromDouble(51.8);
    data.digestValue = kDigest;
    data.cscId = QStringLiteral("000001");
    data.csc = kCsc;
    return data;
}

TEST(NfeQrCodeTest, TextOfEachVersionForKnownValues)
{
    NfeQrCodeData offline = rioData();
    offline.accessKey = QStringLiteral("33240511222333000181650010000001239000001236");
    offline.tpEmis = 9;
    const struct {
        const char* name;
        NfeLayout layout;
        NfeQrCodeData data;
        QString parameters;   // what the hash covers, before the CSC
        QString hash;         // computed once with openssl
        QString separator;    // between the parameters and the hash
        QString prefix;       // between the address and the parameters
    } cases[] = {
        {"4.00 online", NfeLayout::V400, rioData(),
         QStringLiteral("33240511222333000181650010000001231000001230|2|2|1"),
         QStringLiteral("C771BF63D2DE1A77817F50F33D7FD3D03C01AB05"), QStringLiteral("|"), QStringLiteral("?p=")},
        {"4.00 offline", NfeLayout::V400, offline,
         QStringLiteral("33240511222333000181650010000001239000001236|2|2|06|51.80|"
                        "71335a7462346c30586444386a764c68714a6d39614f56506b37453d|1"),
         QStringLiteral("291FAE57846127CA93908D003209C9A0278C2DCE"), QStringLiteral("|"), QStringLiteral("?p=")},
        {"3.10", NfeLayout::V310, rioData(),
         QStringLiteral("chNFe=33240511222333000181650010000001231000001230&nVersao=100&tpAmb=2&cDest=52998224725"
                        "&dhEmi=323032342d30352d30365431343a30333a30392d30333a3030&vNF=51.80&vICMS=0.00"
                        "&digVal=71335a7462346c30586444386a764c68714a6d39614f56506b37453d&cIdToken=000001"),
         QStringLiteral("EC101823E333ECB25C81E3D6DC4D2B8260B7A135"), QStringLiteral("&cHashQRCode="), QStringLiteral("?")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NfeQrCode::hash(c.parameters, kCsc), c.hash);
        EXPECT_EQ(opensslSha1(c.parameters + kCsc), c.hash);
        const QString text = NfeQrCode::text(c.layout, c.data, kRioQrCode);
        EXPECT_EQ(text, kRioQrCode + c.prefix + c.parameters + c.separator + c.hash);
        EXPECT_FALSE(text.contains(kCsc));
    }
}

TEST(NfeQrCodeTest, IdentifierAndRecipientFollowEachVersionsForm)
{
    NfeQrCodeData data = rioData();
    data.cscId = QStringLiteral("2");
    data.recipientId.clear();
    data.environment = NfeEnvironment::Production;
    const QString v3 = NfeQrCode::text(NfeLayout::V310, data, kRioQrCode);
    EXPECT_TRUE(v3.contains(QLatin1String("&tpAmb=1&dhEmi=")));        // no cDest without a recipient
    EXPECT_TRUE(v3.contains(QLatin1String("&cIdToken=000002&cHashQRCode=")));
    const QString v4 = NfeQrCode::text(NfeLayout::V400, data, kRioQrCode);
    EXPECT_TRUE(v4.contains(QLatin1String("|2|1|2|")));                // no leading zeros in 4.00
    EXPECT_EQ(v4.section(u'|', -1), NfeQrCode::hash(data.accessKey + QStringLiteral("|2|1|2"), kCsc));
}

TEST(NfeQrCodeTest, DataComesFromTheDocumentAndTheSignature)
{
    NfeDocument document = test::nfeCashSale();
    NfeRecipient company;
    company.CNPJ = QStringLiteral("11.444.777/0001-61");
    document.dest = company;
    document.total.vICMS = Currency::fromDouble(9.32);
    const NfeQrCodeData data = NfeQrCodeData::fromDocument(document, kDigest, QStringLiteral("1"), kCsc);
    EXPECT_EQ(data.accessKey, QStringLiteral("33240511222333000181650010000001231000001230"));
    EXPECT_EQ(data.environment, NfeEnvironment::Homologation);
    EXPECT_EQ(data.tpEmis, 1);
    EXPECT_EQ(data.recipientId, QStringLiteral("11444777000161"));
    EXPECT_EQ(data.dhEmi, document.ide.dhEmi);
    EXPECT_EQ(data.vNF, Currency::fromDouble(51.8));
    EXPECT_EQ(data.vICMS, Currency::fromDouble(9.32));
    EXPECT_EQ(data.digestValue, kDigest);
}

TEST(NfeQrCodeTest, SupplementUsesTheStatesAddressesAndRefusesWhatCannotBeRight)
{
    const auto v4 = NfeQrCode::supplement(NfeLayout::V400, rioData(), QStringLiteral("rj"));
    ASSERT_TRUE(v4);
    EXPECT_TRUE(v4->qrCode.startsWith(kRioQrCode + QStringLiteral("?p=")));
    EXPECT_EQ(v4->urlChave, QStringLiteral("www.fazenda.rj.gov.br/nfce/consulta"));
    const auto v3 = NfeQrCode::supplement(NfeLayout::V310, rioData(), QStringLiteral("RJ"));
    ASSERT_TRUE(v3);
    EXPECT_TRUE(v3->urlChave.isEmpty());

    const struct {
        const char* name;
        NfeLayout layout;
        const char* uf;
        void (*change)(NfeQrCodeData&);
        const char* error;
    } refusals[] = {
        {"unknown state", NfeLayout::V400, "XX", nullptr, "Não há endereço de consulta do QR Code da NFC-e para a UF \"XX\"."},
        {"no CSC", NfeLayout::V400, "RJ", [](NfeQrCodeData& d) { d.csc.clear(); },
         "O CSC e o seu identificador devem estar configurados para gerar o QR Code da NFC-e."},
        {"no CSC id", NfeLayout::V310, "RJ", [](NfeQrCodeData& d) { d.cscId = QStringLiteral(" "); },
         "O CSC e o seu identificador devem estar configurados para gerar o QR Code da NFC-e."},
        {"short key", NfeLayout::V400, "RJ", [](NfeQrCodeData& d) { d.accessKey.chop(1); },
         "A chave de acesso da NFC-e é inválida: \"3324051122233300018165001000000123100000123\"."},
        {"3.10 without digest", NfeLayout::V310, "RJ", [](NfeQrCodeData& d) { d.digestValue.clear(); },
         "O QR Code desta NFC-e exige o valor de resumo (DigestValue) da assinatura."},
        {"offline without digest", NfeLayout::V400, "RJ", [](NfeQrCodeData& d) { d.tpEmis = 9; d.digestValue.clear(); },
         "O QR Code desta NFC-e exige o valor de resumo (DigestValue) da assinatura."},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.name);
        NfeQrCodeData data = rioData();
        if (c.change)
            c.change(data);
        QString error;
        EXPECT_FALSE(NfeQrCode::supplement(c.layout, data, QString::fromLatin1(c.uf), &error));
        EXPECT_EQ(error, QString::fromUtf8(c.error));
    }
    // Online 4.00 does not need the digest: the note is authorised first.
    NfeQrCodeData online = rioData();
    online.digestValue.clear();
    EXPECT_TRUE(NfeQrCode::supplement(NfeLayout::V400, online, QStringLiteral("RJ")));
}

TEST(NfeQrCodeTest, AddressTableHoldsEveryStateInBothEnvironments)
{
    const QStringList states = QStringLiteral("AC AL AM AP BA CE DF ES GO MA MG MS MT PA PB PE PI PR RJ RN RO RR RS SC SE SP TO")
                                   .split(u' ');
    for (const QString& uf : states) {
        SCOPED_TRACE(uf.toStdString());
        for (const NfeEnvironment environment : {NfeEnvironment::Production, NfeEnvironment::Homologation}) {
            const QString qrCode = NfeQrCodeAddresses::qrCodeUrl(uf, environment);
            EXPECT_TRUE(qrCode.startsWith(QLatin1String("http://")) || qrCode.startsWith(QLatin1String("https://")))
                << qrCode.toStdString();
            const QString lookup = NfeQrCodeAddresses::keyLookupUrl(uf, environment);
            EXPECT_GE(lookup.size(), 21);   // urlChave's length limits
            EXPECT_LE(lookup.size(), 85);
        }
    }
    EXPECT_EQ(NfeQrCodeAddresses::qrCodeUrl(QStringLiteral("sp"), NfeEnvironment::Production),
              QStringLiteral("https://www.nfce.fazenda.sp.gov.br/qrcode"));
    EXPECT_EQ(NfeQrCodeAddresses::qrCodeUrl(QStringLiteral("SP"), NfeEnvironment::Homologation),
              QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode"));
    EXPECT_EQ(NfeQrCodeAddresses::keyLookupUrl(QStringLiteral("SP"), NfeEnvironment::Production),
              QStringLiteral("https://www.nfce.fazenda.sp.gov.br/NFCeConsultaPublica"));
    EXPECT_TRUE(NfeQrCodeAddresses::qrCodeUrl(QStringLiteral("EX"), NfeEnvironment::Production).isEmpty());
}

// The three finder patterns of a QR symbol: 7x7 modules, dark ring, light
// ring, dark 3x3 core.
bool finderAt(const QImage& image, int moduleX, int moduleY, int pixels)
{
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            const bool ring = x == 0 || y == 0 || x == 6 || y == 6;
            const bool core = x >= 2 && x <= 4 && y >= 2 && y <= 4;
            const bool dark = qGray(image.pixel((moduleX + x) * pixels + pixels / 2, (moduleY + y) * pixels + pixels / 2)) < 128;
            if (dark != (ring || core))
                return false;
        }
    }
    return true;
}

TEST(NfeQrCodeTest, ImageIsASymbolWithItsQuietZone)
{
    const QString text = NfeQrCode::text(NfeLayout::V400, rioData(), kRioQrCode);
    const int pixels = 3;
    const QImage image = NfeQrCodeImage::render(text, pixels);
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.width(), image.height());
    ASSERT_EQ(image.width() % pixels, 0);
    const int modules = image.width() / pixels;
    const int symbol = modules - 2 * NfeQrCodeImage::QuietZoneModules;
    EXPECT_EQ((symbol - 17) % 4, 0) << "a QR symbol is 17 + 4 * version modules wide";
    EXPECT_GE(symbol, 21);

    const int q = NfeQrCodeImage::QuietZoneModules;
    EXPECT_TRUE(finderAt(image, q, q, pixels));
    EXPECT_TRUE(finderAt(image, q + symbol - 7, q, pixels));
    EXPECT_TRUE(finderAt(image, q, q + symbol - 7, pixels));
    EXPECT_FALSE(finderAt(image, q + symbol - 7, q + symbol - 7, pixels));
    for (int i = 0; i < image.width(); ++i) {
        for (int border = 0; border < q * pixels; ++border) {
            ASSERT_EQ(qGray(image.pixel(i, border)), 255);
            ASSERT_EQ(qGray(image.pixel(border, i)), 255);
            ASSERT_EQ(qGray(image.pixel(i, image.height() - 1 - border)), 255);
            ASSERT_EQ(qGray(image.pixel(image.width() - 1 - border, i)), 255);
        }
    }

    // A longer text (3.10's) needs a larger symbol; no text, no symbol.
    const QImage longer = NfeQrCodeImage::render(NfeQrCode::text(NfeLayout::V310, rioData(), kRioQrCode), pixels);
    EXPECT_GT(longer.width(), image.width());
    EXPECT_TRUE(NfeQrCodeImage::render(QString(), pixels).isNull());
    EXPECT_TRUE(NfeQrCodeImage::render(text, 0).isNull());
    EXPECT_TRUE(NfeQrCodeImage::render(QString(8000, u'x'), pixels).isNull());
}

} // namespace
} // namespace pdv
