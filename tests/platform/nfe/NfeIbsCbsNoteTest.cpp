#include "NfeTestSupport.h"
#include "platform/nfe/NfeIbsCbsRules.h"
#include "platform/nfe/NfeSchemaValidator.h"

#include <QMap>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <functional>

namespace pdv {
namespace {

Currency money(double value)
{
    return Currency::fromDouble(value);
}

NfeItem line(const QString& code, double quantity, double price, double total)
{
    NfeItem item;
    item.prod.cProd = code;
    item.prod.xProd = QStringLiteral("PRODUTO ") + code;
    item.prod.NCM = QStringLiteral("10063021");
    item.prod.CFOP = QStringLiteral("5102");
    item.prod.uCom = item.prod.uTrib = QStringLiteral("UN");
    item.prod.qCom = item.prod.qTrib = quantity;
    item.prod.vUnCom = item.prod.vUnTrib = money(price);
    item.prod.vProd = money(total);
    item.prod.indTot = 1;
    // Regular regime, ICMS not levied: the line's base is its value.
    item.icms.CST = QStringLiteral("41");
    return item;
}

// The totals of the lines and one cash payment of the note's value.
void sumIcmsTotals(NfeDocument& d)
{
    test::nfeSumTotals(d);
    d.payments = {NfePayment{}};
    d.payments[0].tPag = 1;
    d.payments[0].vPag = d.total.vNF;
}

const NfeDocument& namedCase(const char* name)
{
    static std::map<std::string, NfeDocument> made;
    auto it = made.find(name);
    if (it == made.end()) {
        for (const auto& c : test::nfeDocumentCases()) {
            if (qstrcmp(c.name, name) == 0)
                it = made.emplace(name, c.make()).first;
        }
    }
    return it->second;
}

// A shop in the regular regime selling `items`.
NfeDocument regularSale(const QList<NfeItem>& items)
{
    NfeDocument d = test::nfeCashSale();
    d.issuer.CRT = 3;
    d.items = items;
    sumIcmsTotals(d);
    return d;
}

// Classification by line position; lines not named take full taxation.
using Classifications = QMap<int, IbsCbsClassification>;

// What the program's mapping does once a document's lines are final: each
// line gets its group by its classification (issuers the rules cover
// only), the totals follow the lines.
NfeDocument withIbsCbs(NfeDocument d, const Classifications& classifications = {})
{
    if (!NfeIbsCbsRules::appliesTo(d.issuer.CRT))
        return d;
    for (int i = 0; i < d.items.size(); ++i)
        d.items[i].ibsCbs = NfeIbsCbsRules::group(d.items[i], classifications.value(i), IbsCbsRates{});
    d.total.ibsCbs = NfeIbsCbsRules::totals(d.items);
    return d;
}

// The tax reform's values of a written note, read back from the XML: per
// line (in document order) and the totals group.
struct ReformValues {
    QStringList lineCst;
    QMap<QString, QList<qint64>> lines;    // "vBC", "vIBSUF", "vIBSMun", "vIBS", "vCBS" -> cents per taxed line
    QMap<QString, qint64> totals;          // "vBCIBSCBS", "vIBSUF", ... -> cents
    bool hasTotals = false;

    static ReformValues of(const QByteArray& xml)
    {
        ReformValues values;
        QXmlStreamReader reader(xml);
        QStringList path;
        while (!reader.atEnd()) {
            const auto token = reader.readNext();
            if (token == QXmlStreamReader::StartElement) {
                path << reader.name().toString();
                const QString joined = path.join(u'/');
                if (joined.endsWith(QLatin1String("total/IBSCBSTot")))
                    values.hasTotals = true;
            } else if (token == QXmlStreamReader::EndElement) {
                path.removeLast();
            } else if (token == QXmlStreamReader::Characters && !reader.isWhitespace() && !path.isEmpty()) {
                const QString joined = path.join(u'/');
                const QString name = path.last();
                const qint64 cents = std::llround(reader.text().toDouble() * 100.0);
                if (joined.contains(QLatin1String("/det/imposto/IBSCBS/"))) {
                    if (name == QLatin1String("CST"))
                        values.lineCst << reader.text().toString();
                    else if (joined.contains(QLatin1String("/gIBSCBS/")) && name.startsWith(u'v'))
                        values.lines[name] << cents;
                } else if (joined.contains(QLatin1String("/total/IBSCBSTot/"))) {
                    values.totals[name] += cents;
                }
            }
        }
        return values;
    }

    qint64 lineSum(const QString& name) const
    {
        qint64 sum = 0;
        for (qint64 v : lines.value(name))
            sum += v;
        return sum;
    }
};

struct ReformCase {
    const char* name;
    std::function<NfeDocument()> make;
    // Line CSTs the note must carry (empty: no IBSCBS group at all).
    QStringList cst;
    // Expected cents of the first taxed line: vBC, vIBSUF, vCBS (none
    // when the case does not pin them).
    std::optional<std::array<qint64, 3>> firstTaxedLine;
};

// Every kind of sale of a shop in 2026, written for package PL_010: valid for
// its nfe_v4.00.xsd (our validator and xmllint), the signature checked by
// the xmlsec1 command, and the IBS/CBS totals equal to the sums of the
// lines as written.
class NfeIbsCbsNoteTest : public test::NfeSchemaTest {
protected:
    static QString package() { return test::nfeSchemasRoot() + QStringLiteral("/PL_010_V1.30"); }
};

TEST_F(NfeIbsCbsNoteTest, EverySaleOfTheTaxReformIsValidSignedAndAddsUp)
{
    const ReformCase cases[] = {
        {"regular regime, full taxation with ICMS, PIS and COFINS out of the base",
         [] { return withIbsCbs(namedCase("normal regime with CST groups")); },
         {"000", "000", "000", "000", "000", "000"},
         // 32.00 - ICMS 6.40 - PIS 0.53 - COFINS 2.43 = 22.64; CBS 0.9 % = 0.20376, IBS 0.1 % = 0.02264.
         std::array<qint64, 3>{2264, 2, 20}},
        {"simples nacional keeps its note", [] { return withIbsCbs(namedCase("simples nacional with CSOSN groups")); },
         {}, std::nullopt},
        {"zero rate (reduced by 100 %) and an exempt item",
         [] {
             return withIbsCbs(regularSale({line("1", 1, 12.00, 12.00), line("2", 2, 3.00, 6.00), line("3", 1, 4.00, 4.00)}),
                               {{0, {QStringLiteral("200"), QStringLiteral("200003"), 100.0}},
                                {1, {QStringLiteral("410"), QStringLiteral("410999"), 0.0}}});
         },
         {"200", "410", "000"}, std::array<qint64, 3>{1200, 0, 0}},
        {"several items with rounding on each line",
         [] {
             return withIbsCbs(regularSale({line("1", 1, 10.05, 10.05), line("2", 1, 0.55, 0.55), line("3", 1, 0.55, 0.55),
                                            line("4", 0.345, 39.90, 13.77)}));
         },
         {"000", "000", "000", "000"},
         // 10.05 x 0.9 % = 0.09045 and x 0.1 % = 0.01005; 0.55 gives 0.00495 and 0.00055: nothing.
         std::array<qint64, 3>{1005, 1, 9}},
        {"a return of goods",
         [] {
             NfeDocument d = regularSale({line("1", 1, 51.80, 51.80)});
             d.ide.tpNF = 0;
             d.ide.natOp = QStringLiteral("DEVOLUCAO DE VENDA");
             d.items[0].prod.CFOP = QStringLiteral("1202");
             return withIbsCbs(d);
         },
         {"000"}, std::array<qint64, 3>{5180, 5, 47}},
        {"a discount of the sale spread across the items",
         [] {
             NfeDocument d = regularSale({line("1", 2, 25.90, 51.80), line("2", 1, 9.99, 9.99), line("3", 3, 1.00, 3.00)});
             // 5.00 off 64.79 in proportion: 4.00, 0.77, and the remainder 0.23 on the last.
             d.items[0].prod.vDesc = money(4.00);
             d.items[1].prod.vDesc = money(0.77);
             d.items[2].prod.vDesc = money(0.23);
             sumIcmsTotals(d);
             return withIbsCbs(d);
         },
         {"000", "000", "000"}, std::array<qint64, 3>{4780, 5, 43}},
    };
    const NfeSchemaValidator validator(package());
    const QString root = package() + u'/' + NfeSchemaValidator::rootFileName(NfeSchemaKind::Nfe, NfeLayout::V400);
    for (const ReformCase& c : cases) {
        SCOPED_TRACE(c.name);
        const NfeDocument document = c.make();
        QString failure;
        const QByteArray xml = test::nfeIssue(document, NfeLayout::V400, &failure);
        ASSERT_FALSE(xml.isEmpty()) << failure.toStdString();

        const NfeValidation ours = validator.validate(xml, NfeSchemaKind::Nfe, NfeLayout::V400);
        EXPECT_TRUE(ours.valid) << ours.messages.join(u'\n').toStdString();
        QString output;
        EXPECT_TRUE(test::xmllintValidates(xml, root, &output)) << output.toStdString();
        EXPECT_TRUE(test::xmlsec1Verifies(QString::fromUtf8(xml), QStringLiteral("infNFe"), &output))
            << output.toStdString();

        const ReformValues values = ReformValues::of(xml);
        EXPECT_EQ(values.lineCst, c.cst);
        EXPECT_EQ(values.hasTotals, !c.cst.isEmpty());
        if (c.cst.isEmpty())
            continue;
        EXPECT_EQ(values.totals.value(QStringLiteral("vBCIBSCBS")), values.lineSum(QStringLiteral("vBC")));
        for (const char* name : {"vIBSUF", "vIBSMun", "vIBS", "vCBS"})
            EXPECT_EQ(values.totals.value(QLatin1String(name)), values.lineSum(QLatin1String(name))) << name;
        // vIBS of the totals is the state's and the municipality's shares.
        EXPECT_EQ(values.totals.value(QStringLiteral("vIBS")),
                  values.totals.value(QStringLiteral("vIBSUF")) + values.totals.value(QStringLiteral("vIBSMun")));
        if (c.firstTaxedLine) {
            EXPECT_EQ(values.lines.value(QStringLiteral("vBC")).value(0), (*c.firstTaxedLine)[0]);
            EXPECT_EQ(values.lines.value(QStringLiteral("vIBSUF")).value(0), (*c.firstTaxedLine)[1]);
            EXPECT_EQ(values.lines.value(QStringLiteral("vCBS")).value(0), (*c.firstTaxedLine)[2]);
        }
    }
}

TEST_F(NfeIbsCbsNoteTest, ANoteWithoutTheReformGroupsStaysValidForTheOlderPackage)
{
    // A workstation on PL_009 gets no group; PL_010 accepts that same note.
    const NfeDocument document = namedCase("normal regime with CST groups");
    QString failure;
    const QByteArray xml = test::nfeIssue(document, NfeLayout::V400, &failure);
    ASSERT_FALSE(xml.isEmpty()) << failure.toStdString();
    EXPECT_FALSE(xml.contains("IBSCBS"));
    for (const QString& folder : {test::nfeSchemaPackage(NfeLayout::V400), package()}) {
        SCOPED_TRACE(folder.toStdString());
        const NfeValidation result = NfeSchemaValidator(folder).validate(xml, NfeSchemaKind::Nfe, NfeLayout::V400);
        EXPECT_TRUE(result.valid) << result.messages.join(u'\n').toStdString();
    }
}

} // namespace
} // namespace pdv
