#include "NfeTestSupport.h"
#include "platform/nfe/NfeXmlWriter.h"

#include <QMultiMap>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>

namespace pdv {
namespace {

// Every element's text by its path from the root ("NFe/infNFe/ide/cUF"),
// in document order; groups have an empty text.
class Elements {
public:
    explicit Elements(const QByteArray& xml)
    {
        QXmlStreamReader reader(xml);
        QStringList path;
        QString text;
        while (!reader.atEnd()) {
            switch (reader.readNext()) {
            case QXmlStreamReader::StartElement:
                path.append(reader.name().toString());
                text.clear();
                m_order.append(path.join(u'/'));
                break;
            case QXmlStreamReader::Characters:
                text += reader.text();
                break;
            case QXmlStreamReader::EndElement:
                m_values.insert(path.join(u'/'), text);
                text.clear();
                path.removeLast();
                break;
            default:
                break;
            }
        }
        m_error = reader.hasError() ? reader.errorString() : QString();
    }

    QStringList values(const QString& path) const
    {
        QStringList result = m_values.values(path);
        std::reverse(result.begin(), result.end());
        return result;
    }
    QString value(const QString& path) const { return values(path).value(0); }
    bool has(const QString& path) const { return m_values.contains(path); }
    bool hasAnywhere(const QString& name) const
    {
        for (const QString& p : m_order) {
            if (p == name || p.endsWith(u'/' + name))
                return true;
        }
        return false;
    }
    // Paths of the children of `parent`, in order, without the parent part.
    QStringList children(const QString& parent) const
    {
        QStringList result;
        const QString prefix = parent + u'/';
        for (const QString& p : m_order) {
            if (p.startsWith(prefix) && !p.mid(prefix.size()).contains(u'/') && !result.contains(p.mid(prefix.size())))
                result.append(p.mid(prefix.size()));
        }
        return result;
    }
    const QString& error() const { return m_error; }

private:
    QMultiMap<QString, QString> m_values;
    QStringList m_order;
    QString m_error;
};

const QString kInf = QStringLiteral("NFe/infNFe/");

QByteArray written(const NfeDocument& document, NfeLayout layout)
{
    const NfeXml xml = NfeXmlWriter(layout).write(document);
    EXPECT_TRUE(xml.ok()) << xml.error.toStdString();
    return xml.xml;
}

NfeDocument documentCase(const char* name)
{
    for (const auto& c : test::nfeDocumentCases()) {
        if (qstrcmp(c.name, name) == 0)
            return c.make();
    }
    ADD_FAILURE() << "no document case " << name;
    return test::nfeCashSale();
}

TEST(NfeXmlWriterTest, WritesCompactUtf8WithTheKeyAsId)
{
    for (const NfeLayout layout : {NfeLayout::V310, NfeLayout::V400}) {
        const QString version = nfeLayoutVersion(layout);
        SCOPED_TRACE(version.toStdString());
        NfeDocument document = test::nfeCashSale();
        document.items[0].prod.xProd = QStringLiteral("PÃO DE AÇÚCAR & CIA <ESPECIAL>");
        const QByteArray xml = written(document, layout);
        EXPECT_TRUE(xml.startsWith(QByteArrayLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"")
            + version.toLatin1() + "\" Id=\"NFe33240511222333000181650010000001231000001230\"><ide><cUF>33</cUF>"))
            << xml.left(200).toStdString();
        EXPECT_FALSE(xml.contains('\n'));
        EXPECT_FALSE(QRegularExpression(QStringLiteral(">\\s+<")).match(QString::fromUtf8(xml)).hasMatch());
        EXPECT_TRUE(xml.contains("P\xC3\x83O DE A\xC3\x87\xC3\x9A" "CAR &amp; CIA &lt;ESPECIAL&gt;"));
        EXPECT_TRUE(xml.endsWith("</infNFe></NFe>"));
        const Elements e(xml);
        EXPECT_TRUE(e.error().isEmpty()) << e.error().toStdString();
        EXPECT_EQ(e.value(kInf + "ide/cDV"), QStringLiteral("0"));
        EXPECT_EQ(e.value(kInf + "ide/cNF"), QStringLiteral("00000123"));
        EXPECT_EQ(e.value(kInf + "det/prod/xProd"), QStringLiteral("PÃO DE AÇÚCAR & CIA <ESPECIAL>"));
    }
}

TEST(NfeXmlWriterTest, FieldsTakeTheStandardsFormats)
{
    NfeDocument document = documentCase("freight with carrier, vehicle and retention");
    document.items[0].prod.qCom = document.items[0].prod.qTrib = 0.345;
    document.items[0].prod.vUnCom = document.items[0].prod.vUnTrib = Currency::fromDouble(39.9);
    document.items[0].prod.uCom = QStringLiteral("  KG ");
    document.dest = NfeRecipient{};
    document.dest->CPF = QStringLiteral("529.982.247-25");
    const Elements e(written(document, NfeLayout::V400));
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"ide/dhEmi", "2024-05-06T14:03:09-03:00"},
        {"ide/cMunFG", "3304557"},
        {"emit/CNPJ", "11222333000181"},
        {"emit/IE", "12345678"},
        {"emit/enderEmit/CEP", "20040000"},
        {"emit/enderEmit/fone", "2122223333"},
        {"emit/enderEmit/cPais", "1058"},
        {"emit/enderEmit/xPais", "BRASIL"},
        {"dest/CPF", "52998224725"},
        {"det/prod/NCM", "10063021"},
        {"det/prod/CFOP", "5102"},
        {"det/prod/uCom", "KG"},
        {"det/prod/qCom", "0.3450"},
        {"det/prod/vUnCom", "39.9000000000"},
        {"det/prod/vProd", "51.80"},
        {"det/prod/vFrete", "20.00"},
        {"det/imposto/vTotTrib", "16.29"},
        {"transp/transporta/IE", "76543210"},
        {"transp/retTransp/pICMSRet", "19.00"},
        {"transp/retTransp/vICMSRet", "3.80"},
        {"transp/veicTransp/placa", "ABC1234"},
        {"transp/vol/qVol", "2"},
        {"transp/vol/pesoL", "10.500"},
        {"transp/vol/pesoB", "11.250"},
        {"total/ICMSTot/vFrete", "20.00"},
        {"total/ICMSTot/vNF", "71.80"},
        {"infAdic/infCpl", "Não permite aproveitamento de crédito de ICMS|PROCON - RUA DA AJUDA 5 - RJ - (21)151|"
                           "ALERJ - RUA 1 DE MARCO S/N - RJ - (21)2588-1418"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(e.value(kInf + QLatin1String(c.path)), QString::fromUtf8(c.expected));
    }
    // Optional fields without a value are left out, not written empty.
    for (const char* absent : {"emit/enderEmit/xCpl", "det/prod/vDesc", "det/prod/vSeg", "det/prod/CEST",
                               "transp/vol/marca", "transp/veicTransp/RNTC", "dest/xNome", "dest/enderDest", "dest/IE"}) {
        SCOPED_TRACE(absent);
        EXPECT_FALSE(e.has(kInf + QLatin1String(absent)));
    }
}

// Each value the layouts keep in different places, for both layouts: the
// place it must be in and the place it must not be.
TEST(NfeXmlWriterTest, PlacesEachValueWhereItsLayoutKeepsIt)
{
    const struct {
        const char* name;
        const char* documentCase;
        void (*change)(NfeDocument&);
        NfeLayout layout;
        QStringList present;   // "path=value"
        QStringList absent;    // element names, anywhere
    } cases[] = {
        {"indPag in ide", "cash", nullptr, NfeLayout::V310,
         {"ide/indPag=0", "pag/tPag=01", "pag/vPag=51.80"}, {"detPag", "indIntermed", "vTroco"}},
        {"indPag in every detPag", "several payments with change", nullptr, NfeLayout::V400,
         {"pag/detPag/indPag=0", "pag/detPag/tPag=01", "pag/detPag/vPag=38.20", "pag/vTroco=8.20"}, {"ide/indPag"}},
        {"indPag 2 has no place in detPag", "no payment", [](NfeDocument& d) { d.payments = {NfePayment{}}; },
         NfeLayout::V400, {"pag/detPag/tPag=01"}, {"indPag"}},
        {"3.10 change has no place", "several payments with change", nullptr, NfeLayout::V310,
         {"ide/indPag=0", "pag/tPag=99"}, {"vTroco", "xPag", "card"}},
        {"no payment in 3.10: no pag", "no payment", nullptr, NfeLayout::V310, {"ide/indPag=2"}, {"pag"}},
        {"no payment in 4.00: sem pagamento", "no payment", nullptr, NfeLayout::V400,
         {"pag/detPag/tPag=90", "pag/detPag/vPag=0.00"}, {"indPag", "vTroco"}},
        {"card group only in 4.00", "credit card", nullptr, NfeLayout::V400,
         {"pag/detPag/tPag=03", "pag/detPag/card/tpIntegra=2"}, {"card/CNPJ", "card/tBand"}},
        {"card details when given", "credit card",
         [](NfeDocument& d) { d.payments[0].card = NfeCard{1, QStringLiteral("12.345.678/0001-95"), QStringLiteral("02"), QStringLiteral("A1B2")}; },
         NfeLayout::V310, {"pag/card/tpIntegra=1", "pag/card/CNPJ=12345678000195", "pag/card/tBand=02", "pag/card/cAut=A1B2"}, {}},
        {"no card without details in 3.10", "credit card", nullptr, NfeLayout::V310, {"pag/tPag=03"}, {"card"}},
        {"other means described in 4.00", "several payments with change", nullptr, NfeLayout::V400,
         {"pag/detPag/xPag=Outros"}, {}},
        {"empty GTIN in 3.10", "cash", nullptr, NfeLayout::V310, {"det/prod/cEAN=", "det/prod/cEANTrib="}, {}},
        {"SEM GTIN in 4.00", "cash", nullptr, NfeLayout::V400,
         {"det/prod/cEAN=SEM GTIN", "det/prod/cEANTrib=SEM GTIN"}, {}},
        {"GTIN kept", "cash", [](NfeDocument& d) { d.items[0].prod.cEAN = d.items[0].prod.cEANTrib = QStringLiteral("7891234567895"); },
         NfeLayout::V400, {"det/prod/cEAN=7891234567895", "det/prod/cEANTrib=7891234567895"}, {}},
        {"indIntermed for a sale at the counter", "cash", nullptr, NfeLayout::V400, {"ide/indIntermed=0"}, {}},
        {"indIntermed through a marketplace", "cash", [](NfeDocument& d) { d.ide.intermediary = true; },
         NfeLayout::V400, {"ide/indIntermed=1"}, {}},
        {"no indIntermed when presence does not apply", "freight with carrier, vehicle and retention", nullptr,
         NfeLayout::V400, {"ide/indPres=0"}, {"indIntermed"}},
        {"4.00 totals", "cash", nullptr, NfeLayout::V400,
         {"total/ICMSTot/vFCP=0.00", "total/ICMSTot/vFCPST=0.00", "total/ICMSTot/vFCPSTRet=0.00", "total/ICMSTot/vIPIDevol=0.00"}, {}},
        {"no 4.00 totals in 3.10", "cash", nullptr, NfeLayout::V310, {"total/ICMSTot/vNF=51.80"},
         {"vFCP", "vFCPST", "vFCPSTRet", "vIPIDevol"}},
        {"contingency entry", "offline contingency", nullptr, NfeLayout::V310,
         {"ide/tpEmis=9", "ide/dhCont=2024-05-06T14:02:55-03:00", "ide/xJust=Falha de conexão!"}, {}},
        {"no contingency entry when normal", "offline contingency", [](NfeDocument& d) { d.ide.tpEmis = 1; },
         NfeLayout::V400, {"ide/tpEmis=1"}, {"dhCont", "xJust"}},
        {"never IPI in an NFC-e", "cash", [](NfeDocument& d) { d.items[0].ipi = NfeIpi{}; }, NfeLayout::V400, {}, {"IPI"}},
        {"IPI in an NF-e", "cash", [](NfeDocument& d) {
             d.ide.mod = 55;
             NfeIpi ipi;
             ipi.CST = QStringLiteral("50");
             ipi.vBC = Currency::fromDouble(51.8);
             ipi.pIPI = 5;
             ipi.vIPI = Currency::fromDouble(2.59);
             d.items[0].ipi = ipi;
         },
         NfeLayout::V310, {"det/imposto/IPI/cEnq=999", "det/imposto/IPI/IPITrib/CST=50", "det/imposto/IPI/IPITrib/vIPI=2.59"}, {}},
        {"technical responsible only in 4.00", "cash", [](NfeDocument& d) {
             d.infRespTec = NfeTechnicalResponsible{QStringLiteral("11444777000161"), QStringLiteral("SUPORTE"),
                                                    QStringLiteral("suporte@example.com"), QStringLiteral("(21) 3333-4444")};
         },
         NfeLayout::V400, {"infRespTec/fone=2133334444"}, {}},
        {"no technical responsible in 3.10", "cash", [](NfeDocument& d) { d.infRespTec = NfeTechnicalResponsible{}; },
         NfeLayout::V310, {}, {"infRespTec"}},
        {"foreign recipient without document", "foreign recipient", nullptr, NfeLayout::V310,
         {"dest/idEstrangeiro=", "dest/enderDest/UF=EX", "dest/enderDest/cMun=9999999", "dest/enderDest/cPais=2496"},
         {"dest/CPF", "dest/CNPJ", "enderDest/CEP"}},
        {"domestic recipient without a number", "recipient without address",
         [](NfeDocument& d) { d.dest->CPF.clear(); }, NfeLayout::V400, {"dest/CPF="}, {"idEstrangeiro"}},
        {"foreigner with a passport", "foreign recipient",
         [](NfeDocument& d) { d.dest->idEstrangeiro = QStringLiteral("P1234567"); }, NfeLayout::V400,
         {"dest/idEstrangeiro=P1234567"}, {"dest/CPF"}},
        {"company recipient", "recipient company with CNPJ and IE", nullptr, NfeLayout::V400,
         {"dest/CNPJ=11444777000161", "dest/indIEDest=1", "dest/IE=86543210", "dest/enderDest/CEP=20511170"}, {"dest/CPF"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NfeDocument document = documentCase(c.documentCase);
        if (c.change)
            c.change(document);
        const Elements e(written(document, c.layout));
        for (const QString& expectation : c.present) {
            const QString path = expectation.section(u'=', 0, 0);
            EXPECT_TRUE(e.values(kInf + path).contains(expectation.section(u'=', 1)))
                << expectation.toStdString() << " among " << e.values(kInf + path).join(u',').toStdString();
        }
        for (const QString& name : c.absent)
            EXPECT_FALSE(e.hasAnywhere(name)) << name.toStdString();
    }
}

TEST(NfeXmlWriterTest, IdeFollowsTheOrderOfEachLayout)
{
    NfeDocument document = documentCase("offline contingency");
    EXPECT_EQ(Elements(written(document, NfeLayout::V310)).children(kInf + "ide"),
              QStringList({"cUF", "cNF", "natOp", "indPag", "mod", "serie", "nNF", "dhEmi", "tpNF", "idDest", "cMunFG",
                           "tpImp", "tpEmis", "cDV", "tpAmb", "finNFe", "indFinal", "indPres", "procEmi", "verProc",
                           "dhCont", "xJust"}));
    EXPECT_EQ(Elements(written(document, NfeLayout::V400)).children(kInf + "ide"),
              QStringList({"cUF", "cNF", "natOp", "mod", "serie", "nNF", "dhEmi", "tpNF", "idDest", "cMunFG", "tpImp",
                           "tpEmis", "cDV", "tpAmb", "finNFe", "indFinal", "indPres", "indIntermed", "procEmi",
                           "verProc", "dhCont", "xJust"}));
}

TEST(NfeXmlWriterTest, IcmsGroupFollowsTheItemsSituationCode)
{
    const struct {
        const char* CSOSN;
        const char* CST;
        const char* group;
        QStringList fields;
    } cases[] = {
        {"101", "", "ICMSSN101", {"orig", "CSOSN", "pCredSN", "vCredICMSSN"}},
        {"102", "", "ICMSSN102", {"orig", "CSOSN"}},
        {"103", "", "ICMSSN102", {"orig", "CSOSN"}},
        {"300", "", "ICMSSN102", {"orig", "CSOSN"}},
        {"400", "", "ICMSSN102", {"orig", "CSOSN"}},
        {"201", "", "ICMSSN201", {"orig", "CSOSN", "modBCST", "vBCST", "pICMSST", "vICMSST", "pCredSN", "vCredICMSSN"}},
        {"202", "", "ICMSSN202", {"orig", "CSOSN", "modBCST", "vBCST", "pICMSST", "vICMSST"}},
        {"203", "", "ICMSSN202", {"orig", "CSOSN", "modBCST", "vBCST", "pICMSST", "vICMSST"}},
        {"500", "", "ICMSSN500", {"orig", "CSOSN"}},
        {"900", "", "ICMSSN900", {"orig", "CSOSN"}},
        {"", "00", "ICMS00", {"orig", "CST", "modBC", "vBC", "pICMS", "vICMS"}},
        {"", "10", "ICMS10", {"orig", "CST", "modBC", "vBC", "pICMS", "vICMS", "modBCST", "vBCST", "pICMSST", "vICMSST"}},
        {"", "20", "ICMS20", {"orig", "CST", "modBC", "pRedBC", "vBC", "pICMS", "vICMS"}},
        {"", "30", "ICMS30", {"orig", "CST", "modBCST", "vBCST", "pICMSST", "vICMSST"}},
        {"", "40", "ICMS40", {"orig", "CST"}},
        {"", "41", "ICMS40", {"orig", "CST"}},
        {"", "45", "ICMS40", {"orig", "CST"}},
        {"", "50", "ICMS40", {"orig", "CST"}},
        {"", "51", "ICMS51", {"orig", "CST"}},
        {"", "60", "ICMS60", {"orig", "CST"}},
        {"", "70", "ICMS70", {"orig", "CST", "modBC", "pRedBC", "vBC", "pICMS", "vICMS", "modBCST", "vBCST", "pICMSST", "vICMSST"}},
        {"", "90", "ICMS90", {"orig", "CST"}},
        {"", "81", "ICMS90", {"orig", "CST"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.CSOSN) + c.CST);
        NfeDocument document = test::nfeCashSale();
        document.items[0].icms.CSOSN = QString::fromLatin1(c.CSOSN);
        document.items[0].icms.CST = QString::fromLatin1(c.CST);
        for (const NfeLayout layout : {NfeLayout::V310, NfeLayout::V400}) {
            const Elements e(written(document, layout));
            const QString icms = kInf + "det/imposto/ICMS";
            EXPECT_EQ(e.children(icms), QStringList{QString::fromLatin1(c.group)});
            EXPECT_EQ(e.children(icms + u'/' + QLatin1String(c.group)), c.fields);
        }
    }
}

TEST(NfeXmlWriterTest, SubstitutionAndRetainedValuesGoWithTheirGroups)
{
    const NfeDocument document = documentCase("normal regime with CST groups");
    const Elements v3(written(document, NfeLayout::V310));
    const Elements v4(written(document, NfeLayout::V400));
    const QString st = kInf + "det/imposto/ICMS/ICMS10/";
    EXPECT_EQ(v3.value(st + "pMVAST"), QStringLiteral("40.00"));
    EXPECT_EQ(v3.value(st + "pRedBCST"), QStringLiteral("10.00"));
    EXPECT_EQ(v3.value(st + "modBC"), QStringLiteral("0"));
    EXPECT_EQ(v3.value(st + "vICMSST"), QStringLiteral("1.50"));
    EXPECT_EQ(v3.children(kInf + "det/imposto/ICMS/ICMS60"), QStringList({"orig", "CST", "vBCSTRet", "vICMSSTRet"}));
    EXPECT_EQ(v4.children(kInf + "det/imposto/ICMS/ICMS60"), QStringList({"orig", "CST", "vBCSTRet", "pST", "vICMSSTRet"}));
    EXPECT_EQ(v4.value(kInf + "det/imposto/ICMS/ICMS60/pST"), QStringLiteral("18.00"));

    // 4.00 cannot carry the retained values without the consumer's rate.
    NfeDocument withoutRate = document;
    withoutRate.items[2].icms.pST = 0;
    EXPECT_EQ(Elements(written(withoutRate, NfeLayout::V400)).children(kInf + "det/imposto/ICMS/ICMS60"),
              QStringList({"orig", "CST"}));
    EXPECT_EQ(Elements(written(withoutRate, NfeLayout::V310)).children(kInf + "det/imposto/ICMS/ICMS60"),
              QStringList({"orig", "CST", "vBCSTRet", "vICMSSTRet"}));

    EXPECT_EQ(v3.values(kInf + "det/imposto/PIS/PISAliq/pPIS"), QStringList{"1.65"});
    EXPECT_EQ(v3.values(kInf + "det/imposto/PIS/PISNT/CST"), QStringList{"07"});
    EXPECT_EQ(v3.values(kInf + "det/imposto/COFINS/COFINSOutr/pCOFINS"), QStringList{"0.00"});
    const Elements sn(written(documentCase("simples nacional with CSOSN groups"), NfeLayout::V400));
    EXPECT_EQ(sn.children(kInf + "det/imposto/COFINS/COFINSQtde"), QStringList({"CST", "qBCProd", "vAliqProd", "vCOFINS"}));
    EXPECT_EQ(sn.value(kInf + "det/imposto/COFINS/COFINSQtde/vAliqProd"), QStringLiteral("0.1234"));
    EXPECT_EQ(sn.children(kInf + "det/imposto/ICMS/ICMSSN900"), QStringList({"orig", "CSOSN", "modBC", "vBC", "pICMS", "vICMS"}));
}

TEST(NfeXmlWriterTest, RefusesADocumentWithoutAnAccessKey)
{
    NfeDocument document = test::nfeCashSale();
    document.issuer.CNPJ = QStringLiteral("11.222.333/0001");
    const NfeXml xml = NfeXmlWriter(NfeLayout::V400).write(document);
    EXPECT_FALSE(xml.ok());
    EXPECT_TRUE(xml.xml.isEmpty());
    EXPECT_EQ(xml.error, QStringLiteral("Chave de acesso: CNPJ do emitente deve ter 14 caracteres, 12 letras ou dígitos e 2 dígitos (112223330001)."));
}

TEST(NfeXmlWriterTest, SupplementGoesBetweenTheSignedPartAndTheSignature)
{
    const QByteArray signedXml = QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
        "<infNFe versao=\"4.00\" Id=\"NFe1\"><ide/></infNFe>"
        "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo/></Signature></NFe>");
    const NfeSupplement supplement{QStringLiteral("http://x/qrcode?chNFe=1&nVersao=100"), QStringLiteral("www.x/consulta")};

    const NfeXml v4 = NfeXmlWriter(NfeLayout::V400).insertSupplement(signedXml, supplement);
    ASSERT_TRUE(v4.ok()) << v4.error.toStdString();
    EXPECT_EQ(v4.xml, QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
        "<infNFe versao=\"4.00\" Id=\"NFe1\"><ide/></infNFe>"
        "<infNFeSupl><qrCode>http://x/qrcode?chNFe=1&amp;nVersao=100</qrCode><urlChave>www.x/consulta</urlChave></infNFeSupl>"
        "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo/></Signature></NFe>"));

    const NfeXml v3 = NfeXmlWriter(NfeLayout::V310).insertSupplement(signedXml, supplement);
    ASSERT_TRUE(v3.ok());
    EXPECT_TRUE(v3.xml.contains("<infNFeSupl><qrCode>http://x/qrcode?chNFe=1&amp;nVersao=100</qrCode></infNFeSupl><Signature"));

    const NfeXml twice = NfeXmlWriter(NfeLayout::V400).insertSupplement(v4.xml, supplement);
    EXPECT_EQ(twice.error, QStringLiteral("O XML da NFC-e já contém o grupo infNFeSupl."));
    const NfeXml none = NfeXmlWriter(NfeLayout::V400).insertSupplement("<NFe/>", supplement);
    EXPECT_EQ(none.error, QStringLiteral("O XML da NFC-e deve conter um único grupo infNFe."));
}

TEST(NfeXmlWriterTest, BatchCarriesTheNotesByteForByte)
{
    const QByteArray first = QByteArrayLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe1\"/></NFe>");
    const QByteArray second = QByteArrayLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe2\"/></NFe>");
    const QByteArray batch = NfeXmlWriter(NfeLayout::V400).writeBatch(
        {QByteArrayLiteral("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + first, second}, 42, true);
    EXPECT_EQ(batch, QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                       "<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                       "<idLote>42</idLote><indSinc>1</indSinc>") + first + second + "</enviNFe>");
    EXPECT_TRUE(NfeXmlWriter(NfeLayout::V310).writeBatch({first}, 0, false)
                    .contains("versao=\"3.10\"><idLote>0</idLote><indSinc>0</indSinc><NFe"));
}

} // namespace
} // namespace pdv
