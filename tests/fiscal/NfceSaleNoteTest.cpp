/*
 * Rings up a table of sales on the shop fixture, builds the NFC-e of each in layouts 3.10 and
 * 4.00, and checks the outcome both as a document structure and as signed XML. A row's closure
 * writes the sale into the fixture's modules, the builder reads it from there, and the row's
 * second closure receives the finished note. Outside tools judge the schema and the signature,
 * while the helpers compare the access key, the shop's constant values and the payments. The rows
 * share one fixture, so the loop puts the tax regime back before each sale is rung up.
 */
#include "NfceNoteChecks.h"
#include "NfceSaleFixture.h"

#include "fiscal/NfceNoteBuilder.h"
#include "platform/nfe/NfeSchemaValidator.h"

#include <QTimeZone>

#include <functional>

namespace pdv::test {
namespace {

// Expected amounts pass through Currency so that they are compared with the note's amounts in the
// same type, not as binary doubles.
Currency money(double value)
{
    return Currency::fromDouble(value);
}

// The sales of the table are rung up in the shop and issued in both
// layouts; every note must pass the independent checks.
using NfceSaleNoteTest = NfceNoteFixture;

// One row of the table, filled by position, so the order of the fields matters. The last three
// have defaults and may be left out, but a row that needs configure must also spell out the mode
// and scanMenu, as the PIX row does.
struct SaleCase {
    const char* name;
    // Runs once per row, before the loop over the layouts, so both notes describe the same sale. A
    // row that needs another regime sets it in here, because the loop has just reset it to 1.
    std::function<void()> ringUp;
    // What this sale's note carries beyond what every note of the shop does.
    std::function<void(const NfeDocument&, NfeLayout, const NfceNoteChecks&)> expect;
    // The mode asked of the builder, which need not be the one the note declares: the row that
    // asks for Scan expects the normal tpEmis 1.
    NfceEmissionMode mode = NfceEmissionMode::Normal;
    bool scanMenu = false;
    // Workstation settings this sale is issued with, over the shop's.
    std::function<void(NfceNoteSettings&)> configure = {};
};

// What every note of the shop carries, whatever the sale.
void expectShopValues(const NfeDocument& d, NfeLayout layout, const NfceNoteChecks& xml)
{
    // The state's code is also the start of the city code checked below: 33 in 3304557.
    EXPECT_EQ(d.ide.cUF, 33);
    EXPECT_EQ(d.ide.natOp, QStringLiteral("VENDA AO CONSUMIDOR"));
    EXPECT_EQ(d.ide.mod, 65);
    EXPECT_EQ(d.ide.nNF, 42);
    // The authorities refuse a numeric code equal to the number.
    EXPECT_NE(d.ide.cNF, 42);
    EXPECT_GT(d.ide.cNF, 0);
    // The structure holds the code as a number, which loses leading zeros, while the XML needs
    // eight digits: 1234 would have to appear as 00001234. The same eight digits are looked for in
    // the access key later.
    EXPECT_EQ(xml.text(QStringLiteral("ide/cNF")), QString::number(d.ide.cNF).rightJustified(8, u'0'));
    EXPECT_EQ(d.ide.cMunFG, 3304557);
    EXPECT_EQ(d.ide.tpImp, 4);
    // Environment 2 is homologation, which is why the first item's description further down is a
    // fixed phrase and not the product's name.
    EXPECT_EQ(d.ide.tpAmb, 2);
    EXPECT_EQ(d.ide.finNFe, 1);
    EXPECT_EQ(d.ide.indFinal, 1);
    EXPECT_EQ(d.ide.procEmi, 0);
    EXPECT_EQ(d.ide.verProc, QStringLiteral("1.2.3"));
    // The workstation's clock runs in UTC (13:30Z); the note is dated in
    // Rio de Janeiro's legal time.
    EXPECT_EQ(xml.text(QStringLiteral("ide/dhEmi")), QStringLiteral("2026-12-15T10:30:00-03:00"));
    EXPECT_EQ(d.ide.idDest, 1);
    EXPECT_EQ(d.ide.serie, 1);
    // value(0) yields a default item when the list is empty, so a note without items fails this
    // comparison instead of reading out of range.
    EXPECT_EQ(d.items.value(0).prod.xProd,
              QStringLiteral("NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"));
    // The technical contact group is expected in 4.00 only. Absence is tested with texts(), whose
    // empty list cannot be mistaken for an element that is present but blank.
    if (layout == NfeLayout::V400)
        EXPECT_EQ(xml.text(QStringLiteral("infRespTec/CNPJ")), QStringLiteral("11444777000161"));
    else
        EXPECT_TRUE(xml.texts(QStringLiteral("infRespTec/CNPJ")).isEmpty());
    EXPECT_EQ(d.issuer.CNPJ, QStringLiteral("11222333000181"));
    EXPECT_EQ(d.issuer.xNome, QStringLiteral("EMPRESA DE TESTE LTDA"));
    EXPECT_EQ(d.issuer.xFant, QStringLiteral("MERCADINHO TESTE"));
    EXPECT_EQ(d.issuer.enderEmit.nro, QStringLiteral("5"));
    EXPECT_EQ(d.issuer.enderEmit.xCpl, QStringLiteral("LOJA A"));
    EXPECT_EQ(d.issuer.enderEmit.cMun, 3304557);
    EXPECT_EQ(d.issuer.enderEmit.CEP, 20040000);
    EXPECT_EQ(d.issuer.enderEmit.cPais, 1058);
    EXPECT_EQ(d.issuer.enderEmit.fone, QStringLiteral("(21) 2222-3333"));
    EXPECT_EQ(d.issuer.IE, QStringLiteral("12345678"));
    EXPECT_EQ(d.infCpl, QStringLiteral("Não permite aproveitamento de crédito de ICMS\n"
                                       "PROCON - RUA DA AJUDA 5 - RJ - (21)151\n"
                                       "ALERJ - RUA 1 DE MARCO S/N - RJ - (21)2588-1418"));
    // The note's approximate tax must equal the sum of the items' values, each already rounded to
    // the cent. A percentage taken afresh on the total could differ from that sum by a cent.
    Currency taxes;
    for (const NfeItem& item : d.items) {
        EXPECT_TRUE(item.prod.cEAN.isEmpty());
        EXPECT_EQ(item.prod.NCM, QStringLiteral("10063021"));
        taxes += item.vTotTrib;
    }
    EXPECT_EQ(d.total.vTotTrib, taxes);
}

// Compares the payments in order, each expected pair being the tPag code and the amount. The size
// is asserted first because the loop indexes both lists. A failed assertion leaves only this
// helper, so the caller's remaining checks still run.
void expectPayments(const NfeDocument& d, const QList<std::pair<int, double>>& expected)
{
    ASSERT_EQ(d.payments.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(d.payments[i].tPag, expected[i].first) << "payment " << i + 1;
        EXPECT_EQ(d.payments[i].vPag, money(expected[i].second)) << "payment " << i + 1;
    }
}

// The closures capture the fixture and the local rice item by reference, which holds because they
// are called only within this function. A failed ASSERT inside a closure ends that closure,
// whereas one in the loop body ends the test and skips the remaining rows.
TEST_F(NfceSaleNoteTest, EverySaleBecomesASignedValidNoteInBothLayouts)
{
    // Product, quantity, unit price and line total: 2 x 25.90 = 51.80. Many rows below derive
    // their sale total from this line.
    const Item twoBagsOfRice{rice, 2, 25.90, 51.80};
    const SaleCase cases[] = {
        {"cash without customer, change given",
         [&] {
             // The payment row holds the 51.80 due, not the cash handed over. The 60.00 and the
             // 8.20 of change exist only in the sale's own columns, and the 4.00 note has to fetch
             // them there.
             ringUp({{"VL_TOTAL", 51.80}, {"VL_RECEBIDO", 60.00}, {"VL_TROCO", 8.20}}, {twoBagsOfRice}, {{Cash, 51.80}});
         },
         [](const NfeDocument& d, NfeLayout layout, const NfceNoteChecks& xml) {
             EXPECT_FALSE(d.dest.has_value());
             EXPECT_EQ(d.ide.idDest, 1);
             EXPECT_EQ(d.ide.indPag, 0);
             EXPECT_EQ(d.ide.serie, 1);
             EXPECT_EQ(d.ide.tpEmis, 1);
             EXPECT_EQ(d.ide.tpNF, 1);
             EXPECT_EQ(d.ide.indPres, 1);
             EXPECT_EQ(d.issuer.CRT, 1);
             EXPECT_EQ(d.transp.modFrete, 9);
             ASSERT_EQ(d.items.size(), 1);
             const NfeItem& item = d.items[0];
             EXPECT_EQ(item.prod.cProd, QStringLiteral("000123"));
             EXPECT_EQ(item.prod.CFOP, QStringLiteral("5102"));
             EXPECT_EQ(item.prod.uCom, QStringLiteral("UN"));
             EXPECT_EQ(item.prod.uTrib, QStringLiteral("UN"));
             EXPECT_EQ(item.prod.qCom, 2.0);
             EXPECT_EQ(item.prod.vUnCom, money(25.90));
             EXPECT_EQ(item.prod.vProd, money(51.80));
             EXPECT_EQ(item.vTotTrib, money(16.29));  // 51.80 x 31.45 %
             EXPECT_EQ(item.icms.CSOSN, QStringLiteral("102"));
             // The product's three-digit tax code 000 is split: the first digit gives the origin,
             // 0, and the last two give the CST, 00.
             EXPECT_EQ(item.icms.orig, 0);
             EXPECT_EQ(item.icms.CST, QStringLiteral("00"));
             EXPECT_EQ(d.total.vProd, money(51.80));
             EXPECT_EQ(d.total.vNF, money(51.80));
             // Layout 3.10 has no place for change, so its payment is the net 51.80 and indPag
             // sits in the ide group. Layout 4.00 moves indPag into each detPag and reports 60.00
             // - 8.20 = 51.80.
             if (layout == NfeLayout::V310) {
                 expectPayments(d, {{1, 51.80}});
                 EXPECT_TRUE(d.change.isZero());
                 EXPECT_EQ(xml.text(QStringLiteral("ide/indPag")), QStringLiteral("0"));
             } else {
                 // The cash handed over and the change, so that vPag - vTroco = vNF.
                 expectPayments(d, {{1, 60.00}});
                 EXPECT_EQ(d.change, money(8.20));
                 // Comparing the whole list also proves that there is exactly one payment with an
                 // indPag.
                 EXPECT_EQ(xml.texts(QStringLiteral("pag/detPag/indPag")), QStringList{QStringLiteral("0")});
                 EXPECT_EQ(xml.text(QStringLiteral("pag/vTroco")), QStringLiteral("8.20"));
                 EXPECT_TRUE(xml.texts(QStringLiteral("ide/indPag")).isEmpty());
             }
         }},
        {"credit card, identified person",
         [&] {
             ringUp({{"VL_TOTAL", 51.80}, {"ID_CLIENTE", Person}}, {twoBagsOfRice}, {{CreditCard, 51.80}});
         },
         [](const NfeDocument& d, NfeLayout layout, const NfceNoteChecks& xml) {
             ASSERT_TRUE(d.dest.has_value());
             EXPECT_EQ(d.dest->CPF, QStringLiteral("52998224725"));
             // A recipient is identified by either CPF or CNPJ, so filling one must leave the
             // other empty.
             EXPECT_TRUE(d.dest->CNPJ.isEmpty());
             EXPECT_EQ(d.dest->xNome, QStringLiteral("MARIA DA SILVA"));
             EXPECT_EQ(d.dest->enderDest.xLgr, QStringLiteral("RUA DAS FLORES"));
             EXPECT_EQ(d.dest->enderDest.nro, QStringLiteral("120"));
             // The customer's CEP is stored with a hyphen, as 20511-170, and the note holds it as
             // a plain number.
             EXPECT_EQ(d.dest->enderDest.CEP, 20511170);
             EXPECT_EQ(d.dest->enderDest.cMun, 3304557);
             EXPECT_EQ(d.dest->enderDest.UF, QStringLiteral("RJ"));
             EXPECT_EQ(d.dest->enderDest.cPais, 1058);
             EXPECT_EQ(d.dest->indIEDest, 9);
             EXPECT_EQ(d.ide.idDest, 1);
             expectPayments(d, {{3, 51.80}});
             // The card group is checked in 4.00 only; tpIntegra 2 says that the card terminal is
             // not integrated with the sales system.
             if (layout == NfeLayout::V400)
                 EXPECT_EQ(xml.text(QStringLiteral("detPag/card/tpIntegra")), QStringLiteral("2"));
         }},
        {"three instalments of store credit",
         [&] {
             // 100.00 does not divide by three, so the first instalment carries the extra cent:
             // 33.34 + 33.33 + 33.33 = 100.00.
             ringUp({{"VL_TOTAL", 100.00}, {"ID_CLIENTE", Person}, {"ID_PRAZORECEBIMENTO", ThreeInstalments}},
                    {{rice, 4, 25.00, 100.00}},
                    {{StoreCredit, 33.34, 30}, {StoreCredit, 33.33, 60}, {StoreCredit, 33.33, 90}});
         },
         [](const NfeDocument& d, NfeLayout layout, const NfceNoteChecks& xml) {
             // Due at 30, 60 and 90 days: a prazo.
             EXPECT_EQ(d.ide.indPag, 1);
             expectPayments(d, {{5, 33.34}, {5, 33.33}, {5, 33.33}});
             if (layout == NfeLayout::V400)
                 EXPECT_EQ(xml.texts(QStringLiteral("detPag/indPag")),
                           (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}));
         }},
        {"PIX by its code and a form whose code is a workstation setting",
         [&] { ringUp({}, {twoBagsOfRice}, {{Pix, 20.00}, {NotNumeric, 31.80}}); },
         [](const NfeDocument& d, NfeLayout layout, const NfceNoteChecks&) {
             // 20 is no constant of the builder: this row's configure maps the form NotNumeric to
             // it. In 3.10 that mapping must not show through either, and both payments fall back
             // to 99, others.
             if (layout == NfeLayout::V400)
                 expectPayments(d, {{17, 20.00}, {20, 31.80}});
             else  // 3.10 predates PIX
                 expectPayments(d, {{99, 20.00}, {99, 31.80}});
         },
         NfceEmissionMode::Normal, false, [](NfceNoteSettings& s) { s.paymentCodes = {{NotNumeric, 20}}; }},
        {"term without instalments, forms by code",
         [&] {
             // The sale has a payment term, yet that term has no instalments. The payments add up
             // to the rice: 20.00 + 20.00 + 11.80 = 51.80.
             ringUp({{"VL_TOTAL", 51.80}, {"ID_PRAZORECEBIMENTO", NoInstalments}}, {twoBagsOfRice},
                    {{NotNumeric, 20.00}, {OtherNumber, 20.00, 1}, {Missing, 11.80, 2}});
         },
         [](const NfeDocument& d, NfeLayout layout, const NfceNoteChecks& xml) {
             // 2 stands for other, as the sale counts neither as paid at once (0) nor as paid by
             // instalments (1).
             EXPECT_EQ(d.ide.indPag, 2);
             // Codes that are not the standard's are never passed off as cash.
             expectPayments(d, {{99, 20.00}, {99, 20.00}, {99, 11.80}});
             // Code 99 says nothing about the form, so 4.00 carries a description with it. The
             // first two payments show their own, and the third gets the general word Outros.
             if (layout == NfeLayout::V400)
                 EXPECT_EQ(xml.texts(QStringLiteral("detPag/xPag")),
                           (QStringList{QStringLiteral("PIX DA LOJA"), QStringLiteral("CONVENIO"), QStringLiteral("Outros")}));
         }},
        {"discount of 10 % on the sale",
         [&] {
             // Two lines of 33.33 make 66.66; 10 % of that is 6.666, rounded to 6.67, which leaves
             // 59.99 to pay.
             ringUp({{"VL_TOTAL", 59.99}, {"PR_DESCONTO", 10.0}, {"VL_DESCONTO", 6.67}},
                    {{beans, 1, 33.33, 33.33}, {beans, 1, 33.33, 33.33}}, {{Cash, 59.99}});
         },
         [](const NfeDocument& d, NfeLayout, const NfceNoteChecks&) {
             // The sale's 6.67 spread over the lines, the remainder on the last.
             ASSERT_EQ(d.items.size(), 2);
             // Half of 6.67 is 3.335, which the first line takes as 3.34, leaving 6.67 - 3.34 =
             // 3.33 for the last. Rounding each line by itself would give 3.34 twice and a total
             // of 6.68.
             EXPECT_EQ(d.items[0].prod.vDesc, money(3.34));
             EXPECT_EQ(d.items[1].prod.vDesc, money(3.33));
             EXPECT_EQ(d.total.vDesc, money(6.67));
             EXPECT_EQ(d.total.vNF, money(59.99));
             EXPECT_EQ(d.items[0].icms.CST, QStringLiteral("60"));
         }},
        {"discount in value only",
         [&] { ringUp({{"VL_TOTAL", 46.80}, {"VL_DESCONTO", 5.0}}, {twoBagsOfRice}, {{Cash, 46.80}}); },
         [](const NfeDocument& d, NfeLayout, const NfceNoteChecks&) {
             // No percentage is stored with this sale, so the discount has to come from the value
             // alone: 51.80 - 5.00 = 46.80, all of it on the single line.
             EXPECT_EQ(d.items[0].prod.vDesc, money(5.00));
             EXPECT_EQ(d.total.vDesc, money(5.00));
             EXPECT_EQ(d.total.vNF, money(46.80));
         }},
        {"approximate taxes of a subtotal of 10.00",
         [&] { ringUp({{"VL_TOTAL", 10.00}}, {{rice, 1, 10.00, 10.00}}, {{Cash, 10.00}}); },
         [](const NfeDocument& d, NfeLayout, const NfceNoteChecks&) {
             // 10.00 x 31.45 % is 3.145, exactly half a cent, and must round up. Rounding halves
             // to the even digit would give 3.14.
             EXPECT_EQ(d.items[0].vTotTrib, money(3.15));
             EXPECT_EQ(d.total.vTotTrib, money(3.15));
         }},
        {"item discounts",
         [&] {
             // The line total stays gross at 51.80 and the discount travels in its own column, so
             // the sale comes to 51.80 - 2.00 = 49.80.
             ringUp({{"VL_TOTAL", 49.80}}, {{rice, 2, 25.90, 51.80, {{"VL_DESCONTO", 2.0}}}}, {{Cash, 49.80}});
         },
         [](const NfeDocument& d, NfeLayout, const NfceNoteChecks&) {
             EXPECT_EQ(d.items[0].prod.vDesc, money(2.00));
             EXPECT_EQ(d.total.vDesc, money(2.00));
         }},
        {"freight paid by the shop with a carrier",
         [&] {
             // The freight is part of the sale's total: 51.80 + 33.33 + 20.00 = 105.13.
             ringUp({{"VL_TOTAL", 105.13}, {"TP_FRETE", QStringLiteral("1")}, {"VL_FRETE", 20.00},
                     {"ID_TRANSPORTADORA", Carrier}, {"NR_VOLUMES", 2}, {"TX_ESPECIE", QStringLiteral("CAIXA")},
                     {"NR_PESO_LIQUIDO", 10.5}, {"NR_PESO_BRUTO", 11.25}},
                    {twoBagsOfRice, {beans, 1, 33.33, 33.33}}, {{Cash, 105.13}});
         },
         [](const NfeDocument& d, NfeLayout, const NfceNoteChecks& xml) {
             // The sale stores 1 for freight paid by the shop, where the note's code is 0, so the
             // stored value cannot be copied across.
             EXPECT_EQ(d.transp.modFrete, 0);
             EXPECT_EQ(d.ide.indPres, 0);
             // The whole freight goes on the first item and is not spread like a discount. The
             // items still add up to the total's 20.00.
             EXPECT_EQ(d.items[0].prod.vFrete, money(20.00));
             EXPECT_TRUE(d.items[1].prod.vFrete.isZero());
             EXPECT_EQ(d.total.vFrete, money(20.00));
             // The optional groups are asserted before they are dereferenced, since reading an
             // empty optional is undefined behaviour.
             ASSERT_TRUE(d.transp.transporta.has_value());
             EXPECT_EQ(d.transp.transporta->CNPJ, QStringLiteral("11444777000161"));
             EXPECT_EQ(d.transp.transporta->IE, QStringLiteral("76543210"));
             EXPECT_EQ(d.transp.transporta->xNome, QStringLiteral("TRANSPORTES RAPIDOS LTDA"));
             EXPECT_EQ(d.transp.transporta->xEnder, QStringLiteral("AV BRASIL 1000"));
             ASSERT_TRUE(d.transp.veicTransp.has_value());
             EXPECT_EQ(d.transp.veicTransp->placa, QStringLiteral("ABC1234"));
             EXPECT_EQ(d.transp.veicTransp->UF, QStringLiteral("RJ"));
             ASSERT_EQ(d.transp.vol.size(), 1);
             EXPECT_EQ(d.transp.vol[0].qVol, 2);
             EXPECT_EQ(d.transp.vol[0].esp, QStringLiteral("CAIXA"));
             EXPECT_DOUBLE_EQ(d.transp.vol[0].pesoL, 10.5);
             EXPECT_DOUBLE_EQ(d.transp.vol[0].pesoB, 11.25);
             ASSERT_TRUE(d.transp.retTransp.has_value());
             // The retained ICMS is worked out on the full freight: 20.00 x 19 % = 3.80.
             EXPECT_EQ(d.transp.retTransp->vServ, money(20.00));
             EXPECT_EQ(d.transp.retTransp->vBCRet, money(20.00));
             EXPECT_DOUBLE_EQ(d.transp.retTransp->pICMSRet, 19.0);
             EXPECT_EQ(d.transp.retTransp->vICMSRet, money(3.80));
             EXPECT_EQ(d.transp.retTransp->CFOP, QStringLiteral("5352"));
             EXPECT_EQ(d.transp.retTransp->cMunFG, 3304557);
             EXPECT_EQ(xml.text(QStringLiteral("ICMSTot/vFrete")), QStringLiteral("20.00"));
         }},
        {"freight paid by the shop without a carrier",
         [&] {
             ringUp({{"VL_TOTAL", 71.80}, {"TP_FRETE", QStringLiteral("1")}, {"VL_FRETE", 20.00}}, {twoBagsOfRice},
                    {{Cash, 71.80}});
         },
         [](const NfeDocument& d, NfeLayout, const NfceNoteChecks&) {
             EXPECT_EQ(d.transp.modFrete, 0);
             EXPECT_EQ(d.items[0].prod.vFrete, money(20.00));
             EXPECT_EQ(d.total.vFrete, money(20.00));
             // Without a carrier there is neither a carrier group nor ICMS retained on the
             // transport, though the freight itself is still charged. No volumes were entered, so
             // that list stays empty too.
             EXPECT_FALSE(d.transp.transporta.has_value());
             EXPECT_FALSE(d.transp.retTransp.has_value());
             EXPECT_TRUE(d.transp.vol.isEmpty());
         }},
        {"weighed item",
         [&] { ringUp({{"VL_TOTAL", 13.77}}, {{cheese, 0.345, 39.90, 13.77}}, {{Cash, 13.77}}); },
         [](const NfeDocument& d, NfeLayout, const NfceNoteChecks& xml) {
             // The line total follows from the weight: 0.345 x 39.90 = 13.7655, rounded to 13.77.
             // The XML must write the quantity with four decimals.
             EXPECT_DOUBLE_EQ(d.items[0].prod.qCom, 0.345);
             EXPECT_EQ(d.items[0].prod.uCom, QStringLiteral("KG"));
             EXPECT_EQ(xml.text(QStringLiteral("prod/qCom")), QStringLiteral("0.3450"));
             EXPECT_EQ(d.items[0].icms.CSOSN, QStringLiteral("500"));
             EXPECT_EQ(d.items[0].icms.orig, 2);
             EXPECT_EQ(d.items[0].icms.CST, QStringLiteral("60"));
             EXPECT_EQ(d.items[0].vTotTrib, money(4.33));  // 13.77 x 31.45 % = 4.3307
         }},
        {"regime 1 with substitution: CSOSN 202 and CST 10",
         [&] {
             // The substitution tax is added to what the customer pays: 51.80 + 1.50 = 53.30.
             ringUp({{"VL_TOTAL", 53.30}, {"VL_ICMS_ST_BC", 22.40}, {"VL_ICMS_ST", 1.50}},
                    {{rice, 2, 25.90, 51.80,
                      {{"PR_ICMS_ST", 20.0}, {"PR_ICMS_ST_MARGEM", 40.0}, {"PR_ICMS_ST_REDUCAO", 10.0},
                       {"VL_BASE_CALCULO_SUB", 22.40}, {"VL_ICMS_ST", 1.50}}}},
                    {{Cash, 53.30}});
         },
         [](const NfeDocument& d, NfeLayout, const NfceNoteChecks&) {
             const NfeIcms& icms = d.items[0].icms;
             // The same rice gives CSOSN 102 and CST 00 in the first row. Here the tax columns of
             // the line turn them into 202 and 10.
             EXPECT_EQ(icms.CSOSN, QStringLiteral("202"));
             EXPECT_EQ(icms.CST, QStringLiteral("10"));
             EXPECT_EQ(icms.modBC, 0);
             EXPECT_EQ(icms.modBCST, 4);
             EXPECT_EQ(icms.pMVAST, 0.0);  // only under the normal regime
             EXPECT_EQ(icms.pRedBCST, 0.0);
             // Base and tax are the amounts stored with the line, and the totals repeat them.
             EXPECT_EQ(icms.vBCST, money(22.40));
             EXPECT_EQ(icms.pICMSST, 20.0);
             EXPECT_EQ(icms.vICMSST, money(1.50));
             EXPECT_EQ(d.total.vBCST, money(22.40));
             EXPECT_EQ(d.total.vST, money(1.50));
         }},
        {"regime 2, exempt company from another state",
         [&] {
             setRegime(QStringLiteral("2"));
             ringUp({{"VL_TOTAL", 33.33}, {"ID_CLIENTE", ExemptCompany}}, {{beans, 1, 33.33, 33.33}}, {{Cash, 33.33}});
         },
         [](const NfeDocument& d, NfeLayout, const NfceNoteChecks& xml) {
             EXPECT_EQ(d.issuer.CRT, 2);
             // Regime 2 is issued like the normal regime: no CSOSN, and the product's CST decides
             // which ICMS group is written.
             EXPECT_TRUE(d.items[0].icms.CSOSN.isEmpty());
             EXPECT_EQ(d.items[0].icms.CST, QStringLiteral("60"));
             EXPECT_EQ(xml.texts(QStringLiteral("ICMS60/CST")), QStringList{QStringLiteral("60")});
             // Another state's consumer at the counter is still an internal
             // operation with a non-contributor.
             ASSERT_TRUE(d.dest.has_value());
             EXPECT_EQ(d.dest->CNPJ, QStringLiteral("11444777000161"));
             EXPECT_EQ(d.dest->enderDest.UF, QStringLiteral("SP"));
             EXPECT_EQ(d.dest->indIEDest, 9);
             EXPECT_TRUE(d.dest->IE.isEmpty());
         }},
        {"regime 3 with substitution, contributor company",
         [&] {
             setRegime(QStringLiteral("3"));
             ringUp({{"VL_TOTAL", 53.30}, {"ID_CLIENTE", Contributor}, {"VL_ICMS_ST_BC", 22.40}, {"VL_ICMS_ST", 1.50}},
                    {{rice, 2, 25.90, 51.80,
                      {{"PR_ICMS_ST", 20.0}, {"PR_ICMS_ST_MARGEM", 40.0}, {"PR_ICMS_ST_REDUCAO", 10.0},
                       {"VL_BASE_CALCULO_SUB", 22.40}, {"VL_ICMS_ST", 1.50}}}},
                    {{Cash, 53.30}});
         },
         [](const NfeDocument& d, NfeLayout, const NfceNoteChecks& xml) {
             EXPECT_EQ(d.issuer.CRT, 3);
             const NfeIcms& icms = d.items[0].icms;
             EXPECT_TRUE(icms.CSOSN.isEmpty());
             EXPECT_EQ(icms.CST, QStringLiteral("10"));
             // The same line as in the regime 1 row above, where margin and reduction stay at
             // zero; regime 3 passes the stored 40 and 10 on.
             EXPECT_EQ(icms.pMVAST, 40.0);
             EXPECT_EQ(icms.pRedBCST, 10.0);
             EXPECT_EQ(xml.text(QStringLiteral("ICMS10/vICMSST")), QStringLiteral("1.50"));
             EXPECT_EQ(d.dest->indIEDest, 9);
             EXPECT_TRUE(d.dest->IE.isEmpty());
             EXPECT_TRUE(xml.texts(QStringLiteral("dest/IE")).isEmpty());
         }},
        {"foreign customer",
         [&] { ringUp({{"VL_TOTAL", 51.80}, {"ID_CLIENTE", Foreigner}, {"ID_CFOP", ImportCfop}}, {twoBagsOfRice}, {{Cash, 51.80}}); },
         [](const NfeDocument& d, NfeLayout, const NfceNoteChecks&) {
             ASSERT_TRUE(d.dest.has_value());
             EXPECT_TRUE(d.dest->CPF.isEmpty());
             EXPECT_TRUE(d.dest->CNPJ.isEmpty());
             // 9999999, EXTERIOR and EX are the standard's fixed values for an address abroad;
             // only the country's code and name tell where the customer lives.
             EXPECT_EQ(d.dest->enderDest.cMun, 9999999);
             EXPECT_EQ(d.dest->enderDest.xMun, QStringLiteral("EXTERIOR"));
             EXPECT_EQ(d.dest->enderDest.UF, QStringLiteral("EX"));
             EXPECT_EQ(d.dest->enderDest.cPais, 2496);
             EXPECT_EQ(d.dest->enderDest.xPais, QStringLiteral("ESTADOS UNIDOS"));
         }},
        {"offline contingency under the SCAN menu",
         [&] { ringUp({{"VL_TOTAL", 51.80}}, {twoBagsOfRice}, {{Cash, 51.80}}); },
         [](const NfeDocument& d, NfeLayout, const NfceNoteChecks& xml) {
             EXPECT_EQ(d.ide.tpEmis, 9);
             // The schema wants a justification of at least 15 characters; this one has 17.
             EXPECT_EQ(d.ide.xJust, QStringLiteral("Falha de conexão!"));
             // The contingency is dated from the moment of issue, so both times must be identical.
             EXPECT_EQ(xml.text(QStringLiteral("ide/dhCont")), xml.text(QStringLiteral("ide/dhEmi")));
         },
         NfceEmissionMode::OfflineContingency, true},
        {"SCAN, which never served the NFC-e, issues a normal note",
         [&] { ringUp({{"VL_TOTAL", 51.80}}, {twoBagsOfRice}, {{Cash, 51.80}}); },
         [](const NfeDocument& d, NfeLayout, const NfceNoteChecks& xml) {
             EXPECT_EQ(d.ide.tpEmis, 1);
             EXPECT_TRUE(xml.texts(QStringLiteral("ide/dhCont")).isEmpty());
         },
         NfceEmissionMode::Scan},
    };

    // The clock is fixed before the first note is built, because the expected dhEmi is a literal:
    // 13:30 UTC is 10:30 at -03:00.
    clock.setNow(QDateTime(QDate(2026, 12, 15), QTime(13, 30), Qt::UTC));
    const QString trustedPem = TestCertificateSet::shared().modern.certificatePem;
    for (const SaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        setRegime(QStringLiteral("1"));
        c.ringUp();
        for (const NfeLayout layout : {NfeLayout::V310, NfeLayout::V400}) {
            SCOPED_TRACE(nfeLayoutVersion(layout).toStdString());
            // Fresh settings for every note, so what one row's configure changes cannot reach the
            // next layout or row.
            NfceNoteSettings issueSettings = settings(layout);
            if (c.configure)
                c.configure(issueSettings);
            // Both layouts are built from one sale and both must carry number 42, so the first
            // build may neither use up the sale nor move its number on.
            const NfceNote note = NfceNoteBuilder(issueSettings).build(modules, c.mode, c.scanMenu);
            ASSERT_TRUE(note.ok()) << note.message.toStdString() << "\n" << note.detail.toStdString();
            const NfceNoteChecks xml(note.xml);

            // Shared by both tools below. Their output is streamed only when a check fails, after
            // the call has filled it.
            QString output;
            EXPECT_TRUE(xmllintValidates(
                note.xml, nfeSchemaPackage(layout) + u'/' + NfeSchemaValidator::rootFileName(NfeSchemaKind::Nfe, layout),
                &output))
                << output.toStdString();
            EXPECT_TRUE(xml.xmlsec1Verifies(trustedPem, &output)) << output.toStdString();

            const QString key = xml.accessKey();
            // The slices below rely on all 44 digits being there. Counting from 0, the number
            // takes positions 25 to 33, the numeric code 35 to 42, and the last digit checks the
            // 43 before it.
            ASSERT_EQ(key.size(), 44);
            EXPECT_EQ(key, note.accessKey);
            EXPECT_EQ(key.right(1).toInt(), NfceNoteChecks::checkDigit(key.left(43)));
            EXPECT_EQ(key.mid(35, 8), xml.text(QStringLiteral("ide/cNF")));
            EXPECT_EQ(key.mid(25, 9), QStringLiteral("000000042"));
            EXPECT_EQ(xml.qrCodeHashProblem(Csc), QString());
            // The CSC goes into the QR code's hash but is a secret of the shop, so it must not
            // appear anywhere in the XML.
            EXPECT_FALSE(QString::fromUtf8(note.xml).contains(Csc));
            // Comparing with an empty list, rather than testing for emptiness, makes a failure
            // print the broken rules.
            EXPECT_EQ(xml.ruleProblems(), QStringList());

            expectShopValues(note.document, layout, xml);
            c.expect(note.document, layout, xml);
        }
    }
}

} // namespace
} // namespace pdv::test
