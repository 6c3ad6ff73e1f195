/*
 * Runs notes of sales against the local authority in both directions: what the program builds must
 * be authorised, and the same document with a rule broken must be refused with that rule's code.
 * Sales are rung up, built with programNote and posted with send; a refused case alters the
 * document and signs it by hand in between. The authority remembers what it authorised, so the
 * cases of a test need note numbers of their own. Further tests cover sales turned down before a
 * request goes out, and the SCAN menu entry.
 */
#include "NfceNoteChecks.h"
#include "NfceAuthorityRulesFixture.h"

#include "fiscal/NfceNoteBuilder.h"
#include "fiscal/NfceSaleMapping.h"
#include "platform/nfe/CertificateStore.h"
#include "platform/nfe/NfeQrCode.h"
#include "platform/nfe/NfeWebService.h"
#include "platform/nfe/NfeXmlWriter.h"
#include "platform/nfe/XmlSignature.h"
#include "sefaz/SefazBusinessRules.h"

#include <QFile>

#include <functional>

namespace pdv::test {
namespace {

Currency money(double value)
{
    return Currency::fromDouble(value);
}

// One authorised note is the model for the refused ones. The sale is 2 x 33.33 = 66.66 less 6.67,
// so its value is 59.99, and 70.00 received leaves 10.01 of change. Each case alters a copy of
// that document, and the copy is signed again before it is sent.
TEST_F(NfceAuthorityRulesTest, TheProgramsNotesAreAuthorisedAndTheSameNotesBreakingARuleAreRefusedWithItsCode)
{
    ringUpDiscountedSaleToACompany();
    const NfceNote note = programNote();
    ASSERT_TRUE(note.ok()) << note.message.toStdString();
    EXPECT_EQ(NfceNoteChecks(note.xml).ruleProblems(), QStringList());
    const NfeWebServiceResult authorised = send(note.xml);
    ASSERT_TRUE(authorised.accepted) << authorised.message.toStdString();
    EXPECT_EQ(authorised.cStat, 100);

    // Cases that shift a time do so from the model's own issue time, a moment the authority has
    // just accepted.
    const QDateTime now = note.document.ide.dhEmi;
    const struct {
        const char* name;
        int code;
        std::function<void(NfeDocument&)> change;
    } cases[] = {
        {"vNF copied from a sale total of zero", 610, [](NfeDocument& d) { d.total.vNF = Currency(); }},
        {"vNF of the sale a cent below the lines", 610, [](NfeDocument& d) { d.total.vNF -= money(0.01); }},
        {"sale discount only in the total", 537,
         [](NfeDocument& d) {
             // The total keeps its 6.67 of discount while the discounts of the lines now add up to
             // zero.
             for (NfeItem& item : d.items)
                 item.prod.vDesc = Currency();
         }},
        {"products total not the sum of the lines", 564, [](NfeDocument& d) { d.total.vProd += money(1.00); }},
        {"freight in the total only", 535, [](NfeDocument& d) { d.total.vFrete = money(2.00); }},
        {"approximate taxes not the sum of the lines", 685, [](NfeDocument& d) { d.total.vTotTrib += money(0.01); }},
        {"substitution in the total only", 534, [](NfeDocument& d) { d.total.vST = money(1.50); }},
        {"first line without the homologation description", 373,
         [](NfeDocument& d) { d.items[0].prod.xProd = QStringLiteral("FEIJAO PRETO 1KG"); }},
        {"company with its state registration", 729,
         [](NfeDocument& d) {
             d.dest->indIEDest = 1;
             d.dest->IE = QStringLiteral("86543210");
         }},
        {"exempt company", 729, [](NfeDocument& d) { d.dest->indIEDest = 2; }},
        {"customer of another state as an interstate operation", 733, [](NfeDocument& d) { d.ide.idDest = 2; }},
        {"interstate CFOP", 725,
         [](NfeDocument& d) {
             // idDest alone is answered with 733 in the case above; with a CFOP that agrees with
             // it, the refusal is for the CFOP.
             d.ide.idDest = 2;
             for (NfeItem& item : d.items)
                 item.prod.CFOP = QStringLiteral("6102");
         }},
        {"no payment (tPag 90)", 899,
         [](NfeDocument& d) {
             // Payments and change go together, so that 10.01 of change without a payment does not
             // bring in a rule of its own.
             d.payments.clear();
             d.change = Currency();
         }},
        {"payments below the note's value", 865,
         [](NfeDocument& d) {
             // With the change gone, the payment of 59.99 - 1.00 = 58.99 is the one amount set
             // against the note's value.
             d.change = Currency();
             d.payments[0].vPag = d.total.vNF - money(1.00);
         }},
        {"cash handed over without the change", 866, [](NfeDocument& d) { d.change = Currency(); }},
        {"wrong change", 869, [](NfeDocument& d) { d.change += money(0.50); }},
        {"SCAN: series 900 and tpEmis 3", 266,
         [](NfeDocument& d) {
             d.ide.serie = 900;
             d.ide.tpEmis = 3;
         }},
        {"SCAN emission type in the normal series", 714, [](NfeDocument& d) { d.ide.tpEmis = 3; }},
        {"offline without its contingency entry", 557, [](NfeDocument& d) { d.ide.tpEmis = 9; }},
        {"offline entered in the future", 558,
         [now](NfeDocument& d) {
             // Entry time and reason are both filled in, so the note gets past 557 and fails for a
             // dhCont that lies an hour after dhEmi.
             d.ide.tpEmis = 9;
             d.ide.dhCont = now.addSecs(3600);
             d.ide.xJust = NfceSaleMapping::contingencyReason();
         }},
        {"issued an hour ahead of the authority", 703, [now](NfeDocument& d) { d.ide.dhEmi = now.addSecs(3600); }},
        {"issued normally an hour ago", 704, [now](NfeDocument& d) { d.ide.dhEmi = now.addSecs(-3600); }},
        {"offline note forty days old", 228,
         [now](NfeDocument& d) {
             // Issue and contingency entry move back together, so the entry is not later than the
             // issue and the age of forty days is what gets refused.
             d.ide.tpEmis = 9;
             d.ide.dhEmi = d.ide.dhCont = now.addDays(-40);
             d.ide.xJust = NfceSaleMapping::contingencyReason();
         }},
        {"company CNPJ with a wrong check digit", 208,
         [](NfeDocument& d) { d.dest->CNPJ = QStringLiteral("11444777000162"); }},
        {"numeric code equal to the number", 897, [](NfeDocument& d) { d.ide.cNF = d.ide.nNF; }},
        {"without the technical responsible", 972, [](NfeDocument& d) { d.infRespTec.reset(); }},
        {"the same number under another key", 539, [](NfeDocument& d) { d.ide.cNF = 24681357; }},
    };
    int number = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NfeDocument document = note.document;
        // A number of its own, so that only the duplicate case meets the
        // authorised note.
        if (c.code != 539)
            document.ide.nNF = ++number;
        // Runs after the numbering: the 897 case copies the fresh nNF into cNF, and a change made
        // earlier would leave cNF with the model's number.
        c.change(document);
        // Key, signature and QR code are made from the altered document, so none of them gives the
        // authority another reason to refuse.
        const QByteArray xml = signedByHand(document);
        ASSERT_FALSE(xml.isEmpty());
        const NfeWebServiceResult result = send(xml);
        const SefazRule rule = SefazBusinessRules::rule(c.code);
        EXPECT_FALSE(result.accepted);
        EXPECT_EQ(result.cStat, c.code) << result.message.toStdString();
        if (c.code != 539)
            EXPECT_EQ(result.xMotivo, rule.text);
    }
    // The authorised note sent again is known by its key.
    EXPECT_EQ(send(note.xml).cStat, 204);
}

// Each sale is built by the program and sent untouched, and must come back with cStat 100.
TEST_F(NfceAuthorityRulesTest, SalesThatUsedToBeRefusedAreAuthorisedAsTheProgramBuildsThem)
{
    const struct {
        const char* name;
        std::function<void()> ringUp;
        NfceEmissionMode mode = NfceEmissionMode::Normal;
    } cases[] = {
        {"discount of the whole sale, company of another state, change",
         [&] { ringUpDiscountedSaleToACompany(); }},
        {"contributor company", [&] { ringUp({{"ID_CLIENTE", Contributor}}, {{rice, 2, 25.90, 51.80}}, {{Cash, 51.80}}); }},
        {"foreign customer", [&] {
             ringUp({{"ID_CLIENTE", Foreigner}, {"ID_CFOP", ImportCfop}}, {{rice, 1, 10.00, 10.00}}, {{Cash, 10.00}});
         }},
        {"three instalments", [&] {
             // The odd cent goes into the first instalment: 33.34 + 33.33 + 33.33 is exactly
             // 100.00.
             ringUp({{"ID_CLIENTE", Person}, {"ID_PRAZORECEBIMENTO", ThreeInstalments}}, {{rice, 4, 25.00, 100.00}},
                    {{StoreCredit, 33.34, 30}, {StoreCredit, 33.33, 60}, {StoreCredit, 33.33, 90}});
         }},
        {"PIX and a form without a standard code", [&] {
             ringUp({}, {{rice, 2, 25.90, 51.80}}, {{Pix, 20.00}, {NotNumeric, 31.80}});
         }},
        {"freight paid by the shop", [&] {
             // The freight is part of what the customer pays: 51.80 + 20.00 = 71.80.
             ringUp({{"TP_FRETE", QStringLiteral("1")}, {"VL_FRETE", 20.00}, {"ID_TRANSPORTADORA", Carrier}},
                    {{rice, 2, 25.90, 51.80}}, {{Cash, 71.80}});
         }},
        {"offline contingency", [&] { ringUp({}, {{rice, 1, 10.00, 10.00}}, {{Cash, 10.00}}); },
         NfceEmissionMode::OfflineContingency},
    };
    // Numbers run from 00201. A repeated one would meet a note already authorised in this test and
    // be refused as a duplicate.
    int number = 200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.ringUp();
        // Posted before programNote runs, so the note is built with this number.
        ASSERT_TRUE(store->tblVendas.edit());
        ASSERT_TRUE(store->tblVendas.field(QStringLiteral("CD_NFCE")).setValue(QString::number(++number).rightJustified(5, u'0')));
        ASSERT_TRUE(store->tblVendas.post());
        const NfceNote note = programNote(c.mode);
        ASSERT_TRUE(note.ok()) << note.message.toStdString();
        EXPECT_EQ(NfceNoteChecks(note.xml).ruleProblems(), QStringList());
        const NfeWebServiceResult result = send(note.xml);
        EXPECT_TRUE(result.accepted) << result.message.toStdString();
        EXPECT_EQ(result.cStat, 100);
    }
}

// The builder turns these sales down itself: no XML, a message that starts as given, and no
// request at the server.
TEST_F(NfceAuthorityRulesTest, ASaleTheNoteCannotStateIsRefusedBeforeAnythingIsSent)
{
    const struct {
        const char* name;
        std::function<void()> ringUp;
        const char* message;
    } cases[] = {
        {"own total differs from its lines", [&] { ringUp({{"VL_TOTAL", 0.0}}, {{rice, 1, 10.00, 10.00}}, {{Cash, 10.00}}); },
         "O total da venda (R$ 0"},
        {"no payments", [&] { ringUp({}, {{rice, 1, 10.00, 10.00}}, {}); },
         "A venda não tem formas de pagamento lançadas"},
        {"payments short of the total", [&] { ringUp({}, {{rice, 1, 10.00, 10.00}}, {{Cash, 9.00}}); },
         "Os pagamentos da venda (R$ 9"},
        {"inbound CFOP", [&] { ringUp({{"ID_CFOP", ReturnCfop}}, {{rice, 1, 10.00, 10.00}}, {{Cash, 10.00}}); },
         "O CFOP da venda (1.202) não é de operação interna"},
    };
    // The server may already hold requests, so the later count is compared with this one instead
    // of zero.
    const int requestsBefore = int(server->requests().size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.ringUp();
        const NfceNote note = programNote();
        EXPECT_FALSE(note.ok());
        EXPECT_TRUE(note.xml.isEmpty());
        EXPECT_TRUE(note.message.startsWith(QString::fromUtf8(c.message))) << note.message.toStdString();
    }
    EXPECT_EQ(server->requests().size(), requestsBefore);
}

// Choosing SCAN brings one message and leaves the entry unchecked and the service out of SCAN. The
// sale issued afterwards shows that the choice left nothing behind in the note.
TEST_F(NfceAuthorityRulesTest, TheScanEntrySaysTheNfceHasOnlyOfflineContingencyAndKeepsNormal)
{
    window->mnuScan()->trigger();
    EXPECT_EQ(dialogs.texts(), QStringList{movVendasPdvNFCe::scanUnavailableMessage()});
    EXPECT_FALSE(window->mnuScan()->isChecked());
    EXPECT_FALSE(service->scan());

    ringUp({}, {{rice, 1, 10.00, 10.00}}, {{Cash, 10.00}});
    ASSERT_TRUE(issue()) << dialogs.texts().join(u'|').toStdString();
    QFile kept(finished.last().notePath);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << finished.last().notePath.toStdString();
    const NfceNoteChecks xml(kept.readAll());
    EXPECT_EQ(xml.text(QStringLiteral("ide/tpEmis")), QStringLiteral("1"));
    EXPECT_EQ(xml.text(QStringLiteral("ide/serie")), QStringLiteral("1"));
}

} // namespace
} // namespace pdv::test
