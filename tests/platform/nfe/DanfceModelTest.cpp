#include "DanfceTestNotes.h"
#include "NfeTestSupport.h"
#include "platform/nfe/DanfceModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace pdv {
namespace {

DanfceModel built(const NfeDocument& document, const DanfceStatus& status = test::danfceStatus(false))
{
    QString error;
    const std::optional<DanfceModel> model = DanfceModel::build(document, status, &error);
    EXPECT_TRUE(model) << error.toStdString();
    return model.value_or(DanfceModel{});
}

TEST(DanfceModelTest, TakesTheReceiptsFieldsFromTheNote)
{
    const DanfceModel m = built(test::danfceNote(false));
    EXPECT_EQ(m.tradeName, QStringLiteral("MERCADINHO TESTE"));
    EXPECT_EQ(m.cnpj, QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(m.address, QStringLiteral("RUA DA AJUDA, 5, CENTRO, RIO DE JANEIRO - RJ"));
    ASSERT_EQ(m.items.size(), 1);
    EXPECT_EQ(m.items[0].number, 1);
    EXPECT_EQ(m.items[0].total, Currency::fromCents(5180));
    EXPECT_EQ(m.amountDue, Currency::fromCents(5180));
    ASSERT_EQ(m.payments.size(), 1);
    EXPECT_EQ(m.payments[0].means, QStringLiteral("Dinheiro"));
    EXPECT_EQ(m.change, Currency::fromCents(820));
    EXPECT_TRUE(m.homologation);
    EXPECT_FALSE(m.contingency);
    EXPECT_EQ(m.protocol, QStringLiteral("333240000000123"));
    EXPECT_EQ(m.additionalInfo.size(), 3);
    EXPECT_EQ(m.consumer, QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO"));
    EXPECT_EQ(m.groupedAccessKey().split(u' ').size(), 11);
    EXPECT_EQ(m.groupedAccessKey().remove(u' '), m.accessKey);
}

TEST(DanfceModelTest, ConsumerLineFollowsItsIdentification)
{
    struct Case {
        const char* name;
        std::function<void(NfeRecipient&)> fill;
        const char* consumer;
        const char* address;
    };
    const std::vector<Case> cases{
        {"cpf", [](NfeRecipient& r) { r.CPF = QStringLiteral("52998224725"); r.xNome = QStringLiteral("ANA"); },
         "CONSUMIDOR - CPF 529.982.247-25 - ANA", ""},
        {"cnpj with address",
         [](NfeRecipient& r) {
             r.CNPJ = QStringLiteral("11222333000181");
             r.xNome = QStringLiteral("LOJA");
             r.enderDest.xLgr = QStringLiteral("RUA A");
             r.enderDest.nro = QStringLiteral("10");
             r.enderDest.xMun = QStringLiteral("NITERÓI");
             r.enderDest.UF = QStringLiteral("RJ");
         },
         "CONSUMIDOR - CNPJ 11.222.333/0001-81 - LOJA", "RUA A, 10, NITERÓI - RJ"},
        {"foreigner", [](NfeRecipient& r) { r.idEstrangeiro = QStringLiteral("X123"); },
         "CONSUMIDOR - Id. Estrangeiro X123", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NfeDocument d = test::danfceNote(false);
        NfeRecipient r;
        r.enderDest.xPais.clear();
        c.fill(r);
        d.dest = r;
        const DanfceModel m = built(d);
        EXPECT_EQ(m.consumer, QString::fromUtf8(c.consumer));
        EXPECT_EQ(m.consumerAddress, QString::fromUtf8(c.address));
    }
}

TEST(DanfceModelTest, PaymentsChangeAndLookupAddress)
{
    struct Case {
        const char* name;
        std::function<void(NfeDocument&, DanfceStatus&)> change;
        std::function<void(const DanfceModel&)> check;
    };
    const std::vector<Case> cases{
        {"exact payment has no change",
         [](NfeDocument& d, DanfceStatus&) { d.payments.first().vPag = Currency::fromCents(5180); },
         [](const DanfceModel& m) { EXPECT_TRUE(m.change.isZero()); }},
        {"document's own change wins",
         [](NfeDocument& d, DanfceStatus&) { d.change = Currency::fromCents(100); },
         [](const DanfceModel& m) { EXPECT_EQ(m.change, Currency::fromCents(100)); }},
        {"means in words, 99 by its text",
         [](NfeDocument& d, DanfceStatus&) {
             NfePayment other;
             other.tPag = 99;
             other.xPag = QStringLiteral("Permuta");
             NfePayment card;
             card.tPag = 4;
             d.payments = {card, other};
         },
         [](const DanfceModel& m) {
             ASSERT_EQ(m.payments.size(), 2);
             EXPECT_EQ(m.payments[0].means, QStringLiteral("Cartão de Débito"));
             EXPECT_EQ(m.payments[1].means, QStringLiteral("Permuta"));
         }},
        {"status address first", [](NfeDocument&, DanfceStatus& s) { s.keyLookupUrl = QStringLiteral("http://a.b"); },
         [](const DanfceModel& m) { EXPECT_EQ(m.keyLookupUrl, QStringLiteral("http://a.b")); }},
        {"supplement address next", [](NfeDocument&, DanfceStatus&) {},
         [](const DanfceModel& m) { EXPECT_EQ(m.keyLookupUrl, QStringLiteral("www.fazenda.rj.gov.br/nfce/consulta")); }},
        {"state table last", [](NfeDocument& d, DanfceStatus&) { d.supplement->urlChave.clear(); },
         [](const DanfceModel& m) { EXPECT_FALSE(m.keyLookupUrl.isEmpty()); }},
        {"contingency", [](NfeDocument& d, DanfceStatus& s) { d.ide.tpEmis = 9; s = test::danfceStatus(true); },
         [](const DanfceModel& m) {
             EXPECT_TRUE(m.contingency);
             EXPECT_TRUE(m.protocol.isEmpty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NfeDocument d = test::danfceNote(false);
        DanfceStatus s = test::danfceStatus(false);
        c.change(d, s);
        c.check(built(d, s));
    }
}

TEST(DanfceModelTest, RefusesANoteItCannotPrint)
{
    NfeDocument noQr = test::danfceNote(false);
    noQr.supplement.reset();
    NfeDocument noKey = test::danfceNote(false);
    noKey.issuer.CNPJ = QStringLiteral("123");
    QString error;
    EXPECT_FALSE(DanfceModel::build(noQr, test::danfceStatus(false), &error));
    EXPECT_EQ(error, QStringLiteral("DANFCe sem o QR Code da NFC-e."));
    EXPECT_FALSE(DanfceModel::build(noKey, test::danfceStatus(false), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("DANFCe sem chave de acesso: "))) << error.toStdString();

    // A preview before signing has no QR code yet.
    DanfceStatus draft;
    draft.draft = true;
    const std::optional<DanfceModel> preview = DanfceModel::build(noQr, draft, &error);
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->qrCode.isEmpty());
}

} // namespace
} // namespace pdv
