/*
 * Builds NF-e documents for tests, takes them through the steps of issuing, and checks signed or
 * written XML with external command-line tools. The sample data starts at nfeCashSale; the table
 * of cases copies that sale, changes it and calls nfeSumTotals again when amounts move. nfeIssue
 * then runs write, sign, digest, QR code and supplement in that order, since each step needs the
 * result of the one before. The certificate set behind nfeSign is shared with xmlsec1Verifies,
 * which is why a text signed here can be verified there. Failures come back as an empty or false
 * result plus a text for the test to print.
 */
#include "NfeTestSupport.h"
#include "platform/nfe/NfeXmlWriter.h"
#include "platform/nfe/NfeQrCode.h"
#include "support/RequiredPart.h"

#include "TestCertificates.h"
#include "platform/nfe/Certificate.h"
#include "platform/nfe/XmlSignature.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <optional>

namespace pdv::test {

QString nfeSchemasRoot()
{
    // PDV_SOURCE_DIR has to be a string literal macro, because QStringLiteral pastes it at compile
    // time. cleanPath resolves the ".." as text, without looking at the disk:
    // "/a/clone/../shared/nfe-schemas" becomes "/a/shared/nfe-schemas". The folder may therefore
    // be absent, which SetUp checks.
    return QDir::cleanPath(QStringLiteral(PDV_SOURCE_DIR) + QStringLiteral("/../shared/nfe-schemas"));
}

QString nfeSchemaPackage(NfeLayout layout)
{
    // Whatever is not V310 gets the 4.00 package, so a new layout value needs its own branch here
    // or its documents would be checked against the wrong schemas.
    return nfeSchemasRoot() + (layout == NfeLayout::V310 ? QStringLiteral("/PL_008i2") : QStringLiteral("/PL_009_V4"));
}

void NfeSchemaTest::SetUp()
{
    // Looks for the root folder and not for the package of a layout, so an incomplete shared
    // folder passes here and shows up later as a validation failure. A fixture that overrides
    // SetUp must call this one to keep the check.
    PDV_REQUIRE_PART(QDir(nfeSchemasRoot()).exists(), "the official NF-e schema packages are not at "
                                                          << nfeSchemasRoot().toStdString()
                                                          << " (the shared folder beside the clone)");
}

namespace {

Currency money(double value)
{
    return Currency::fromDouble(value);
}

// Times fall in May 2024, and the zone is a fixed offset of -3 hours rather than a named zone, so
// the result depends neither on the machine's zone nor on its time zone database. rioTime(6, 14,
// 3, 9) is 2024-05-06T14:03:09-03:00.
QDateTime rioTime(int day, int hour, int minute, int second)
{
    return QDateTime(QDate(2024, 5, day), QTime(hour, minute, second), QTimeZone(-3 * 3600));
}

// The line total is passed in and not computed, because the caller decides the rounding: 0.345 at
// 39.90 gives 13.7655, and the weighed item passes 13.77. Quantity and price fill both the
// commercial and the taxable fields, so a case that changes a unit has to change uCom and uTrib
// together.
NfeItem product(const QString& code, const QString& description, double quantity, double price, double total)
{
    NfeItem item;
    item.prod.cProd = code;
    item.prod.xProd = description;
    item.prod.NCM = QStringLiteral("1006.30.21");
    item.prod.CFOP = QStringLiteral("5.102");
    item.prod.uCom = QStringLiteral("UN");
    item.prod.uTrib = QStringLiteral("UN");
    item.prod.qCom = item.prod.qTrib = quantity;
    item.prod.vUnCom = item.prod.vUnTrib = money(price);
    item.prod.vProd = money(total);
    // The approximate tax is 31.45% of the line total. It is fixed when the item is made and does
    // not follow a discount or freight set later.
    item.vTotTrib = money(total * 0.3145);
    item.icms.orig = 0;
    // A CSOSN that is not empty makes nfeSumTotals leave the item's own ICMS out of the totals. A
    // case that wants a CST item must clear this default as well as set the CST.
    item.icms.CSOSN = QStringLiteral("102");
    return item;
}

NfePayment payment(int tPag, double value)
{
    NfePayment p;
    p.tPag = tPag;
    p.vPag = money(value);
    return p;
}

} // namespace

void nfeSumTotals(NfeDocument& d)
{
    // Works on a copy and resets just the fields it sums, so other totals, such as vPIS and
    // vCOFINS, keep what the case gave them. The reset also makes repeated calls harmless: a case
    // can change its items and call this again without counting a line twice.
    NfeTotals t = d.total;
    t.vProd = t.vDesc = t.vFrete = t.vTotTrib = t.vBC = t.vICMS = t.vBCST = t.vST = Currency();
    for (const NfeItem& item : d.items) {
        t.vProd += item.prod.vProd;
        t.vDesc += item.prod.vDesc;
        t.vFrete += item.prod.vFrete;
        t.vTotTrib += item.vTotTrib;
        // Own ICMS counts for CST items alone. The CSOSN 900 item in the cases carries a vICMS of
        // 1.98 that does not reach the total, while substitution amounts below are added for
        // either kind.
        if (item.icms.CSOSN.isEmpty()) {
            t.vBC += item.icms.vBC;
            t.vICMS += item.icms.vICMS;
        }
        t.vBCST += item.icms.vBCST;
        t.vST += item.icms.vICMSST;
    }
    // Own ICMS is not added, as it is already inside the product price; substitution tax is
    // charged on top. With products 77.27, discounts 7.73 and no freight or substitution, vNF is
    // 69.54.
    t.vNF = t.vProd - t.vDesc + t.vFrete + t.vST;
    d.total = t;
}

namespace {

// Has a name and an address but no CPF, CNPJ or IE, so each case adds the identification it is
// about. indIEDest 9 must be replaced when the case gives the recipient an IE.
NfeRecipient consumer()
{
    NfeRecipient r;
    r.xNome = QStringLiteral("MARIA DA SILVA");
    r.enderDest.xLgr = QStringLiteral("RUA DAS FLORES");
    r.enderDest.nro = QStringLiteral("120");
    r.enderDest.xCpl = QStringLiteral("APTO 301");
    r.enderDest.xBairro = QStringLiteral("TIJUCA");
    r.enderDest.cMun = 3304557;
    r.enderDest.xMun = QStringLiteral("RIO DE JANEIRO");
    r.enderDest.UF = QStringLiteral("RJ");
    r.enderDest.CEP = 20511170;
    r.enderDest.fone = QStringLiteral("(21) 98888-7777");
    r.indIEDest = 9;
    return r;
}

} // namespace

NfeDocument nfeCashSale()
{
    // Fields not set here keep the defaults of their types, and the cases rely on that: the
    // offline case, for instance, only has to add its own tpEmis, dhCont and xJust.
    NfeDocument d;
    NfeIdentification& ide = d.ide;
    ide.cUF = 33;
    ide.nNF = 123;
    ide.cNF = 123;
    ide.natOp = QStringLiteral("VENDA AO CONSUMIDOR");
    ide.indPag = 0;
    ide.serie = 1;
    ide.dhEmi = rioTime(6, 14, 3, 9);
    ide.cMunFG = 3304557;
    ide.tpAmb = 2;
    ide.verProc = QStringLiteral("1.0.0.0");

    NfeIssuer& e = d.issuer;
    // CNPJ, IE and phone are given with punctuation, as a user would type them, so the code under
    // test has to cope with the formatted form.
    e.CNPJ = QStringLiteral("11.222.333/0001-81");
    e.xNome = QStringLiteral("EMPRESA DE TESTE LTDA");
    e.xFant = QStringLiteral("MERCADINHO TESTE");
    e.enderEmit.xLgr = QStringLiteral("RUA DA AJUDA");
    e.enderEmit.nro = QStringLiteral("5");
    e.enderEmit.xBairro = QStringLiteral("CENTRO");
    e.enderEmit.cMun = 3304557;
    e.enderEmit.xMun = QStringLiteral("RIO DE JANEIRO");
    e.enderEmit.UF = QStringLiteral("RJ");
    e.enderEmit.CEP = 20040000;
    e.enderEmit.fone = QStringLiteral("(21) 2222-3333");
    e.IE = QStringLiteral("12.345.678");
    e.CRT = 1;

    d.items.append(product(QStringLiteral("000123"), QStringLiteral("ARROZ TIPO 1 5KG"), 2, 25.90, 51.80));
    // Totals come from the items, so this must follow the last append. The payment below is typed
    // by hand and has to equal vNF: 2 x 25.90 = 51.80.
    nfeSumTotals(d);
    d.transp.modFrete = 9;
    d.payments.append(payment(1, 51.80));
    // The line breaks and accented letters are deliberate input for the writer, since free text is
    // where escaping and whitespace rules matter.
    d.infCpl = QStringLiteral("Não permite aproveitamento de crédito de ICMS\n"
                              "PROCON - RUA DA AJUDA 5 - RJ - (21)151\n"
                              "ALERJ - RUA 1 DE MARCO S/N - RJ - (21)2588-1418");
    return d;
}

const std::vector<NfeDocumentCase>& nfeDocumentCases()
{
    // The table is built once, on the first call, and callers share it by reference. The lambdas
    // capture nothing and make a new document at each call, so a test may change its document
    // without affecting the next one.
    static const std::vector<NfeDocumentCase> cases = {
        {"cash", [] { return nfeCashSale(); }},
        {"credit card", [] {
             NfeDocument d = nfeCashSale();
             d.payments = {payment(3, 51.80)};
             return d;
         }},
        {"several payments with change", [] {
             NfeDocument d = nfeCashSale();
             NfePayment other = payment(99, 10.00);
             // The payments add up to more than the sale: 38.20 + 11.80 + 10.00 = 60.00. The
             // change of 8.20 brings that back to the 51.80 of the note, so these four numbers
             // must move together.
             d.payments = {payment(1, 38.20), payment(4, 11.80), other};
             d.change = money(8.20);
             return d;
         }},
        {"recipient with CPF", [] {
             NfeDocument d = nfeCashSale();
             NfeRecipient r = consumer();
             r.CPF = QStringLiteral("529.982.247-25");
             d.dest = r;
             return d;
         }},
        {"recipient company with CNPJ and IE", [] {
             NfeDocument d = nfeCashSale();
             NfeRecipient r = consumer();
             r.xNome = QStringLiteral("COMERCIO DE ALIMENTOS S/A");
             r.CNPJ = QStringLiteral("11.444.777/0001-61");
             r.indIEDest = 1;
             r.IE = QStringLiteral("86.543.210");
             r.email = QStringLiteral("compras@example.com");
             d.dest = r;
             return d;
         }},
        {"recipient without address", [] {
             NfeDocument d = nfeCashSale();
             NfeRecipient r;
             // The same CPF as in the earlier case, this time as bare digits, so that both
             // spellings are used as input. The rest of the recipient, name and address included,
             // stays at its defaults.
             r.CPF = QStringLiteral("52998224725");
             d.dest = r;
             return d;
         }},
        {"foreign recipient", [] {
             NfeDocument d = nfeCashSale();
             NfeRecipient r = consumer();
             r.xNome = QStringLiteral("JOHN SMITH");
             // The foreign address replaces city, state and country together and sets CEP to 0. No
             // CPF or CNPJ is given, which leaves this recipient without a Brazilian document
             // number.
             r.enderDest.cMun = 9999999;
             r.enderDest.xMun = QStringLiteral("EXTERIOR");
             r.enderDest.UF = QStringLiteral("EX");
             r.enderDest.CEP = 0;
             r.enderDest.cPais = 2496;
             r.enderDest.xPais = QStringLiteral("ESTADOS UNIDOS");
             d.dest = r;
             d.ide.idDest = 3;
             return d;
         }},
        {"item discount", [] {
             NfeDocument d = nfeCashSale();
             d.items.append(product(QStringLiteral("7"), QStringLiteral("FEIJAO PRETO 1KG"), 3, 8.49, 25.47));
             d.items[0].prod.vDesc = money(5.18);
             d.items[1].prod.vDesc = money(2.55);
             // The totals from nfeCashSale are out of date once an item is added and discounts are
             // set, so they are summed again: 51.80 + 25.47 - 5.18 - 2.55 = 69.54, the amount paid
             // below.
             nfeSumTotals(d);
             d.payments = {payment(1, 69.54)};
             return d;
         }},
        {"freight with carrier, vehicle and retention", [] {
             NfeDocument d = nfeCashSale();
             d.ide.indPres = 0;
             d.transp.modFrete = 0;
             d.items[0].prod.vFrete = money(20.00);
             NfeCarrier carrier;
             carrier.CNPJ = QStringLiteral("11.444.777/0001-61");
             carrier.xNome = QStringLiteral("TRANSPORTES RAPIDOS LTDA");
             carrier.IE = QStringLiteral("76.543.210");
             carrier.xEnder = QStringLiteral("AV BRASIL 1000");
             carrier.xMun = QStringLiteral("RIO DE JANEIRO");
             carrier.UF = QStringLiteral("RJ");
             d.transp.transporta = carrier;
             // The vehicle and the volume are filled by position, so reordering the members of
             // these types could shift values silently where the types still match. The empty
             // strings stand for fields this case leaves out.
             d.transp.veicTransp = NfeVehicle{QStringLiteral("ABC1234"), QStringLiteral("RJ"), QString()};
             d.transp.vol = {NfeVolume{2, QStringLiteral("CAIXA"), QString(), QString(), 10.5, 11.25}};
             NfeTransportRetention retention;
             // The freight service is taxed apart from the goods: 19% of 20.00 is 3.80. These
             // amounts do not enter nfeSumTotals; only the item's vFrete does, which lifts vNF
             // from 51.80 to 71.80.
             retention.vServ = retention.vBCRet = money(20.00);
             retention.pICMSRet = 19.00;
             retention.vICMSRet = money(3.80);
             retention.CFOP = QStringLiteral("5352");
             retention.cMunFG = 3304557;
             d.transp.retTransp = retention;
             nfeSumTotals(d);
             d.payments = {payment(1, 71.80)};
             return d;
         }},
        {"weighed item with three-decimal quantity", [] {
             NfeDocument d = nfeCashSale();
             // 0.345 x 39.90 is 13.7655, so the line total is a rounded value. Changing the
             // quantity or price means working out 13.77 again here and in the payment.
             NfeItem cheese = product(QStringLiteral("2001"), QStringLiteral("QUEIJO MINAS FRESCAL"), 0.345, 39.90, 13.77);
             cheese.prod.uCom = cheese.prod.uTrib = QStringLiteral("KG");
             d.items = {cheese};
             nfeSumTotals(d);
             d.payments = {payment(1, 13.77)};
             return d;
         }},
        {"normal regime with CST groups", [] {
             NfeDocument d = nfeCashSale();
             d.issuer.CRT = 3;
             // Each item in this case carries a different CST, so that one document takes the
             // writer through several ICMS groups. CSOSN is cleared in each of them, or the item
             // would keep the 102 set by product().
             NfeItem taxed = product(QStringLiteral("1"), QStringLiteral("AZEITE EXTRA VIRGEM 500ML"), 1, 32.00, 32.00);
             taxed.icms.CSOSN.clear();
             taxed.icms.CST = QStringLiteral("00");
             taxed.icms.vBC = money(32.00);
             taxed.icms.pICMS = 20.00;
             taxed.icms.vICMS = money(6.40);
             // Filled by position: CST, base, percentage, quantity, value per unit and amount.
             // 32.00 at 1.65% is 0.528, rounded to 0.53, and at 7.60% is 2.432, rounded to 2.43.
             NfeContribution pis{QStringLiteral("01"), money(32.00), 1.65, 0, Currency(), money(0.53)};
             NfeContribution cofins{QStringLiteral("01"), money(32.00), 7.60, 0, Currency(), money(2.43)};
             taxed.pis = pis;
             taxed.cofins = cofins;
             NfeItem substituted = product(QStringLiteral("2"), QStringLiteral("REFRIGERANTE COLA 2L"), 2, 8.00, 16.00);
             substituted.icms.CSOSN.clear();
             substituted.icms.CST = QStringLiteral("10");
             substituted.icms.modBC = 0;
             substituted.icms.modBCST = 4;
             substituted.icms.pMVAST = 40.00;
             substituted.icms.pRedBCST = 10.00;
             substituted.icms.vBCST = money(22.40);
             substituted.icms.pICMSST = 20.00;
             // This item gives no base or amount of own ICMS, so just its substitution values
             // reach the totals, and the 1.50 here is the whole vST of the document.
             substituted.icms.vICMSST = money(1.50);
             substituted.pis = NfeContribution{QStringLiteral("07"), {}, 0, 0, {}, {}};
             substituted.cofins = NfeContribution{QStringLiteral("99"), money(16.00), 0, 0, {}, {}};
             NfeItem retained = product(QStringLiteral("3"), QStringLiteral("CERVEJA LATA 350ML"), 6, 3.50, 21.00);
             retained.icms.CSOSN.clear();
             retained.icms.CST = QStringLiteral("60");
             // Tax retained earlier in the chain is stated on the item but not summed by
             // nfeSumTotals, since it is not charged again. 18% of 25.20 is 4.536, rounded to
             // 4.54.
             retained.icms.vBCSTRet = money(25.20);
             retained.icms.pST = 18.00;
             retained.icms.vICMSSTRet = money(4.54);
             NfeItem exempt = product(QStringLiteral("4"), QStringLiteral("ALFACE CRESPA"), 1, 2.99, 2.99);
             exempt.icms.CSOSN.clear();
             exempt.icms.CST = QStringLiteral("40");
             exempt.icms.orig = 2;
             NfeItem reduced = product(QStringLiteral("5"), QStringLiteral("LEITE INTEGRAL 1L"), 4, 4.50, 18.00);
             reduced.icms.CSOSN.clear();
             reduced.icms.CST = QStringLiteral("20");
             // The reduction takes 61.11% off the 18.00 line, which leaves a base of 7.00, and 18%
             // of that is 1.26.
             reduced.icms.pRedBC = 61.11;
             reduced.icms.vBC = money(7.00);
             reduced.icms.pICMS = 18.00;
             reduced.icms.vICMS = money(1.26);
             NfeItem other = product(QStringLiteral("6"), QStringLiteral("PILHA AA"), 1, 9.90, 9.90);
             other.icms.CSOSN.clear();
             other.icms.CST = QStringLiteral("90");
             d.items = {taxed, substituted, retained, exempt, reduced, other};
             nfeSumTotals(d);
             // nfeSumTotals does not sum PIS and COFINS, so they are entered by hand. The first
             // item is the one with amounts, and a change to its values has to be repeated here.
             d.total.vPIS = money(0.53);
             d.total.vCOFINS = money(2.43);
             // The payment is read from the total and so must come after nfeSumTotals. The items
             // add up to 99.89, and the substitution tax of 1.50 makes vNF 101.39.
             d.payments = {payment(1, d.total.vNF.toDouble())};
             return d;
         }},
        {"simples nacional with CSOSN groups", [] {
             NfeDocument d = nfeCashSale();
             NfeItem credit = product(QStringLiteral("1"), QStringLiteral("CAFE TORRADO 500G"), 1, 15.00, 15.00);
             credit.icms.CSOSN = QStringLiteral("101");
             credit.icms.pCredSN = 2.56;
             // The credit is 2.56% of 15.00, which is 0.384, rounded to 0.38. It is stated for the
             // buyer and does not change any total here.
             credit.icms.vCredICMSSN = money(0.38);
             NfeItem substituted = product(QStringLiteral("2"), QStringLiteral("CHOCOLATE 90G"), 2, 5.00, 10.00);
             substituted.icms.CSOSN = QStringLiteral("202");
             substituted.icms.modBCST = 4;
             substituted.icms.pMVAST = 35.5;
             substituted.icms.vBCST = money(13.55);
             substituted.icms.pICMSST = 20.00;
             substituted.icms.vICMSST = money(1.50);
             NfeItem charged = product(QStringLiteral("3"), QStringLiteral("AGUA MINERAL 500ML"), 3, 2.00, 6.00);
             charged.icms.CSOSN = QStringLiteral("500");
             charged.icms.vBCSTRet = money(7.20);
             charged.icms.pST = 18.00;
             charged.icms.vICMSSTRet = money(0.22);
             NfeItem others = product(QStringLiteral("4"), QStringLiteral("SABAO EM PO 1KG"), 1, 11.00, 11.00);
             others.icms.CSOSN = QStringLiteral("900");
             others.icms.vBC = money(11.00);
             others.icms.pICMS = 18.00;
             // 18% of 11.00 is 1.98, yet vBC and vICMS of the document stay at zero, because
             // nfeSumTotals skips own ICMS when a CSOSN is present.
             others.icms.vICMS = money(1.98);
             NfeItem plain = product(QStringLiteral("5"), QStringLiteral("MACARRAO 500G"), 1, 4.00, 4.00);
             plain.icms.CSOSN = QStringLiteral("400");
             plain.pis = NfeContribution{QStringLiteral("49"), {}, 0, 0, {}, {}};
             // COFINS by quantity instead of percentage: 1 unit at 0.1234 gives 0.12. The unit
             // value has four decimals, so this also needs Currency to keep more than cents. The
             // 0.12 is repeated in the document total below.
             plain.cofins = NfeContribution{QStringLiteral("03"), {}, 0, 1, money(0.1234), money(0.12)};
             d.items = {credit, substituted, charged, others, plain};
             nfeSumTotals(d);
             d.total.vCOFINS = money(0.12);
             d.payments = {payment(1, d.total.vNF.toDouble())};
             return d;
         }},
        {"return of goods", [] {
             NfeDocument d = nfeCashSale();
             d.ide.tpNF = 0;
             d.ide.natOp = QStringLiteral("DEVOLUCAO DE VENDA");
             d.items[0].prod.CFOP = QStringLiteral("1.202");
             return d;
         }},
        {"offline contingency", [] {
             NfeDocument d = nfeCashSale();
             // The three contingency fields belong together: the emission type, the moment
             // contingency began and the reason. dhCont is 14:02:55, just before the emission at
             // 14:03:09.
             d.ide.tpEmis = 9;
             d.ide.dhCont = rioTime(6, 14, 2, 55);
             d.ide.xJust = QStringLiteral("Falha de conexão!");
             return d;
         }},
        {"no payment", [] {
             NfeDocument d = nfeCashSale();
             d.ide.indPag = 2;
             // Clearing the list is the point of this case, as the writer must then handle a
             // document with no payment entries at all.
             d.payments.clear();
             return d;
         }},
    };
    return cases;
}

QString nfeSign(const QByteArray& nfeXml, const QString& documentId, QString* error)
{
    const TestCertificateSet& set = TestCertificateSet::shared();
    if (!set.ok()) {
        *error = set.error;
        return {};
    }
    // The file is read and decrypted once, at the first call that gets this far, and the outcome
    // is kept for the whole run. A failed load is kept too, so later calls report the same error
    // without trying again.
    static const std::optional<Certificate> certificate = [&set]() -> std::optional<Certificate> {
        QFile file(set.modernFile);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return Certificate::fromPkcs12(file.readAll(), set.password, set.modernFile).certificate;
    }();
    if (!certificate) {
        *error = QStringLiteral("cannot open the test certificate ") + set.modernFile;
        return {};
    }
    // `error` is written on failure alone, so a caller should look at the returned text first and
    // read `error` when that text is empty, as nfeIssue does.
    const XmlSignatureResult result = XmlSignature(*certificate).sign(QString::fromUtf8(nfeXml), documentId);
    if (!result.ok)
        *error = result.message + QStringLiteral(" / ") + result.detail;
    return result.text;
}

QByteArray nfeIssue(const NfeDocument& document, NfeLayout layout, QString* failure)
{
    const NfeXmlWriter writer(layout);
    const NfeXml unsigned_ = writer.write(document);
    if (!unsigned_.ok()) {
        *failure = QStringLiteral("write: ") + unsigned_.error;
        return {};
    }
    QString error;
    // The access key is read only after the write succeeded. Its document id tells the signature
    // which element to cover.
    const QString signedText = nfeSign(unsigned_.xml, document.accessKey()->documentId(), &error);
    if (signedText.isEmpty()) {
        *failure = QStringLiteral("sign: ") + error;
        return {};
    }
    // The digest is taken from the signed text and goes into the QR code data, so the supplement
    // cannot be made before signing.
    const XmlSignatureResult digest = XmlSignature::digestValue(signedText);
    if (!digest.ok) {
        *failure = QStringLiteral("digest: ") + digest.message;
        return {};
    }
    const NfeQrCodeData data = NfeQrCodeData::fromDocument(document, digest.text, QStringLiteral("000001"),
                                                           QStringLiteral("CSC-TESTE-0123456789"));
    const auto supplement = NfeQrCode::supplement(layout, data, document.issuer.enderEmit.UF, &error);
    if (!supplement) {
        *failure = QStringLiteral("QR code: ") + error;
        return {};
    }
    // The same writer, and therefore the same layout, adds the supplement to the text that is
    // already signed. The signature is not renewed afterwards, so this step must leave the signed
    // element as it was.
    const NfeXml complete = writer.insertSupplement(signedText.toUtf8(), *supplement);
    if (!complete.ok()) {
        *failure = QStringLiteral("supplement: ") + complete.error;
        return {};
    }
    return complete.xml;
}

bool xmlsec1Verifies(const QString& signedXml, const QString& element, QString* output)
{
    // The folder is declared before the file and the process, so it is destroyed last: the process
    // has ended and the file is closed by the time the folder is removed.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("assinado.xml"));
    QFile file(path);
    const QByteArray bytes = signedXml.toUtf8();
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        *output = QStringLiteral("cannot write ") + path;
        return false;
    }
    // Closing flushes what QFile still buffers. Without it the tool could read a truncated file
    // and report a failure that has nothing to do with the signature.
    file.close();
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The document has no DTD to say which attribute is an ID, so the tool must be told that Id on
    // this element is one; otherwise the signature's reference cannot be resolved. The element is
    // named by namespace and local name, which is why callers pass a bare name such as infInut.
    process.start(QStringLiteral("xmlsec1"),
                  {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"),
                   TestCertificateSet::shared().modern.certificatePem, QStringLiteral("--id-attr:Id"),
                   QStringLiteral("http://www.portalfiscal.inf.br/nfe:") + element, path});
    // Waits for up to a minute. If the program is not installed this returns false at once, and
    // the error string added to `output` tells that apart from a bad signature. That string is
    // added on success too, so `output` is no sign of failure by itself.
    const bool finished = process.waitForFinished(60000);
    *output = QString::fromLocal8Bit(process.readAll()) + process.errorString();
    // The exit code means something only after a normal exit, so a crash or a timeout counts as
    // not verified.
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool xmllintValidates(const QByteArray& xml, const QString& rootSchema, QString* output)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("documento.xml"));
    QFile file(path);
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size()) {
        *output = QStringLiteral("cannot write ") + path;
        return false;
    }
    file.close();
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The schema is passed by its path and not as a copy, so that the files it includes by
    // relative path are found beside it. The document is the part that goes to a temporary file.
    process.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), rootSchema, path});
    const bool finished = process.waitForFinished(120000);
    *output = QString::fromLocal8Bit(process.readAll()) + process.errorString();
    // xmllint returns 0 only when the document validates, so a missing schema, unreadable XML and
    // a schema violation all end as false, with the cause in `output`.
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace pdv::test
