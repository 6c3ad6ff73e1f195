/*
 * Builds NFC-e notes from sales rung up in a test shop and compares their IBS/CBS groups with the
 * rows put into PDV_IBSCBS_CLASSIFICACAO. Each case replaces that table and rings up its sale
 * before NfceNoteBuilder is handed the modules, so the shop's state must be complete by then. The
 * finished XML is judged from outside, by the schema, by xmlsec1 and by NfceNoteChecks, instead of
 * by the builder's own figures. Contradictory rows must stop the note, and an issued note must
 * give its amounts back when read from its XML.
 */
#include "NfceNoteChecks.h"
#include "NfceSaleFixture.h"

#include "fiscal/NfceNoteBuilder.h"
#include "fiscal/NfceStoredNote.h"
#include "platform/nfe/NfeSchemaValidator.h"

namespace pdv::test {
namespace {

// A shop rings up sales and issues them for package PL_010: each line takes
// its IBS/CBS classification from the point of sale's own table (the
// operation's row, else the product's, else the store's, else full
// taxation), the note passes PL_010's schema and xmlsec1, and its totals
// are the sums of its lines.
class NfceIbsCbsSaleTest : public NfceNoteFixture {
protected:
    // With neither product nor cfop the row is the store's default. Setting one of them narrows it
    // to that product or operation, and setting both is refused by the builder.
    struct Row {
        int id;
        std::optional<int> product;
        std::optional<int> cfop;
        const char* cst;
        const char* classTrib;
        double reduction = 0;
    };

    // Replaces the whole table, so rows of the case before cannot reach this one. An absent
    // product or cfop is passed as a null QVariant, which keeps it apart from an id of 0. A
    // failing ASSERT leaves only this helper: the caller runs on, with the failure recorded.
    void classify(const QList<Row>& rows)
    {
        ASSERT_TRUE(sql(QStringLiteral("DELETE FROM PDV_IBSCBS_CLASSIFICACAO")));
        for (const Row& r : rows)
            ASSERT_TRUE(insert(QStringLiteral("PDV_IBSCBS_CLASSIFICACAO"),
                               {{"ID_CLASSIFICACAO", r.id},
                                {"ID_PRODUTO", r.product ? QVariant(*r.product) : QVariant()},
                                {"ID_CFOP", r.cfop ? QVariant(*r.cfop) : QVariant()},
                                {"CD_CST", QString::fromLatin1(r.cst)},
                                {"CD_CLASSTRIB", QString::fromLatin1(r.classTrib)},
                                {"PC_REDUCAO", r.reduction}}));
    }

    // Package and folder are changed together, because the tests validate against the schema in
    // the same folder that the builder is given.
    static NfceNoteSettings reformSettings()
    {
        NfceNoteSettings s = settings(NfeLayout::V400);
        s.schemaPackage = NfeSchemaPackage::PL010;
        s.schemasFolder = nfeSchemasRoot() + QStringLiteral("/PL_010_V1.30");
        return s;
    }
};

// Two products let a case tell a row that reaches both lines from one that reaches beans alone:
// the beans row gives 000 and 410, and adding the operation's row turns both into 200.
TEST_F(NfceIbsCbsSaleTest, EachLineIsClassifiedAndTheNoteAddsUp)
{
    const struct {
        const char* name;
        const char* regime;
        QList<Row> rows;
        QStringList cst;  // per line; empty: no group at all
        bool olderPackage = false;
    } cases[] = {
        {"no classification: full taxation", "3", {}, {"000", "000"}},
        {"the store's default", "3", {{1, {}, {}, "200", "200003", 60.0}}, {"200", "200"}},
        {"a product's own classification over the store's",
         "3",
         {{1, {}, {}, "000", "000001"}, {2, beans, {}, "410", "410999"}},
         {"000", "410"}},
        {"the operation's classification over the product's",
         "3",
         {{1, {}, {}, "000", "000001"}, {2, beans, {}, "410", "410999"}, {3, {}, SaleCfop, "200", "200003", 100.0}},
         {"200", "200"}},
        {"an issuer of the Simples Nacional keeps its note", "1", {{1, {}, {}, "000", "000001"}}, {}},
        {"a workstation on the older package keeps its note", "3", {{1, {}, {}, "000", "000001"}}, {}, true},
    };
    // Pinned before the first note is built, so that whatever depends on the date comes out the
    // same on every run.
    clock.setNow(QDateTime(QDate(2026, 12, 15), QTime(13, 30), Qt::UTC));
    const QString trustedPem = TestCertificateSet::shared().modern.certificatePem;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        classify(c.rows);
        setRegime(QString::fromLatin1(c.regime));
        ringUp({}, {{rice, 2, 25.90, 51.80}, {beans, 3, 3.33, 9.99}}, {{Cash, 61.79}});
        NfceNoteSettings issue = reformSettings();
        if (c.olderPackage) {
            issue.schemaPackage = NfeSchemaPackage::PL009;
            issue.schemasFolder = nfeSchemaPackage(NfeLayout::V400);
        }
        const NfceNote note = NfceNoteBuilder(issue).build(modules, NfceEmissionMode::Normal);
        ASSERT_TRUE(note.ok()) << note.message.toStdString() << "\n" << note.detail.toStdString();
        const NfceNoteChecks xml(note.xml);

        QString output;
        EXPECT_TRUE(xmllintValidates(note.xml, issue.schemasFolder + QStringLiteral("/nfe_v4.00.xsd"), &output))
            << output.toStdString();
        EXPECT_TRUE(xml.xmlsec1Verifies(trustedPem, &output)) << output.toStdString();
        EXPECT_EQ(xml.ruleProblems(), QStringList());
        // The whole list is compared, so the number and order of the lines count as much as their
        // codes. Where no group is expected, a single CST under IBSCBS is enough to fail.
        EXPECT_EQ(xml.texts(QStringLiteral("imposto/IBSCBS/CST")), c.cst);
        if (c.cst.isEmpty()) {
            EXPECT_FALSE(note.xml.contains("IBSCBSTot"));
            continue;
        }
        // Pairs of a line's element and its total, both as path endings. The parent's name keeps
        // them apart: gIBSCBS/vIBS does not match the total's gIBS/vIBS.
        const std::pair<const char*, const char*> sums[] = {
            {"gIBSCBS/vBC", "IBSCBSTot/vBCIBSCBS"},
            {"gIBSCBS/gIBSUF/vIBSUF", "IBSCBSTot/gIBS/gIBSUF/vIBSUF"},
            {"gIBSCBS/gIBSMun/vIBSMun", "IBSCBSTot/gIBS/gIBSMun/vIBSMun"},
            {"gIBSCBS/vIBS", "IBSCBSTot/gIBS/vIBS"},
            {"gIBSCBS/gCBS/vCBS", "IBSCBSTot/gCBS/vCBS"},
        };
        for (const auto& [line, total] : sums) {
            qint64 ofLines = 0;
            // Rounding each amount to whole cents before adding keeps the sum exact: 0.47 counts
            // as 47, and no binary fraction builds up over the lines.
            for (const QString& v : xml.texts(QLatin1String(line)))
                ofLines += std::llround(v.toDouble() * 100);
            // A total that is absent reads as an empty text and so as 0, which differs from the
            // lines as soon as they carry an amount.
            EXPECT_EQ(std::llround(xml.text(QLatin1String(total)).toDouble() * 100), ofLines) << total;
        }
    }
}

// The sale is one that the builder accepts with an empty table, so a refusal here comes from the
// rows. Ids 7 and 8 return in the expected messages, which shows that the message points at the
// offending row.
TEST_F(NfceIbsCbsSaleTest, AClassificationThatCannotBeRightStopsTheNoteBeforeItIsSigned)
{
    const struct {
        const char* name;
        QList<Row> rows;
        const char* message;
    } cases[] = {
        {"a CST of two digits", {{7, {}, {}, "00", "000001"}}, "A classificação 7 do IBS/CBS é inválida"},
        {"a class code with a letter", {{8, {}, {}, "000", "00000A"}}, "A classificação 8 do IBS/CBS é inválida"},
        {"two rows for one product",
         {{1, rice, {}, "000", "000001"}, {2, rice, {}, "410", "410999"}},
         "Há mais de uma classificação do IBS/CBS para o produto"},
        {"product and operation in one row", {{3, rice, SaleCfop, "000", "000001"}}, "indica produto e CFOP"},
    };
    setRegime(QStringLiteral("3"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        classify(c.rows);
        ringUp({}, {{rice, 2, 25.90, 51.80}}, {{Cash, 51.80}});
        const NfceNote note = NfceNoteBuilder(reformSettings()).build(modules, NfceEmissionMode::Normal);
        EXPECT_FALSE(note.ok());
        EXPECT_TRUE(note.xml.isEmpty());
        // The literals hold accented letters in UTF-8, which fromLatin1 would turn into other
        // characters and so never match.
        EXPECT_TRUE(note.message.contains(QString::fromUtf8(c.message))) << note.message.toStdString();
    }
}

TEST_F(NfceIbsCbsSaleTest, AStoredNoteReprintsTheReformsAmounts)
{
    setRegime(QStringLiteral("3"));
    // An empty table means full taxation, so the note has amounts to reprint. The check that CBS
    // is above zero keeps the comparison at the end from matching two zeros.
    classify({});
    ringUp({}, {{rice, 2, 25.90, 51.80}}, {{Cash, 51.80}});
    const NfceNote note = NfceNoteBuilder(reformSettings()).build(modules, NfceEmissionMode::Normal);
    ASSERT_TRUE(note.ok()) << note.message.toStdString() << "\n" << note.detail.toStdString();
    const NfeIbsCbsTotals& issued = *note.document.total.ibsCbs;
    EXPECT_TRUE(issued.taxed);
    EXPECT_GT(issued.vCBS, Currency());

    QString error;
    const std::optional<NfceStoredNote> stored = NfceStoredNote::read(note.xml, &error);
    ASSERT_TRUE(stored.has_value()) << error.toStdString();
    const std::optional<DanfceModel> receipt = stored->receipt(&error);
    ASSERT_TRUE(receipt.has_value()) << error.toStdString();
    // Comparing with a filled optional also fails when the receipt has no amount at all.
    EXPECT_EQ(receipt->cbs, std::optional<Currency>(issued.vCBS));
    EXPECT_EQ(receipt->ibs, std::optional<Currency>(issued.vIBS));
}

} // namespace
} // namespace pdv::test
