#include "NfceAuthorityRulesFixture.h"
#include "NfceNoteChecks.h"

#include "sefaz/SefazBusinessRules.h"

#include <functional>

namespace pdv::test {
namespace {

// The local authority against the tax reform's notes of a shop in the
// regular regime: the program's note is authorised; the same note with its
// IBS/CBS totals or rates changed by hand is refused with the code and text
// of NT 2025.002-RTC; a note without the groups is still authorised, as
// the authorities postponed rejection 1115.
using NfceIbsCbsAuthorityTest = NfceAuthorityRulesTest;

TEST_F(NfceIbsCbsAuthorityTest, TheReformsTotalsAndRatesAreCheckedWithTheirCodes)
{
    NfceNoteSettings& s = service->settings().note;
    s.schemaPackage = NfeSchemaPackage::PL010;
    s.schemasFolder = nfeSchemasRoot() + QStringLiteral("/PL_010_V1.30");
    setRegime(QStringLiteral("3"));
    ringUp({}, {{rice, 2, 25.90, 51.80}, {beans, 3, 3.33, 9.99}}, {{Cash, 61.79}});
    const NfceNote note = programNote();
    ASSERT_TRUE(note.ok()) << note.message.toStdString() << note.detail.toStdString();
    ASSERT_TRUE(note.document.total.ibsCbs.has_value());
    const NfeWebServiceResult authorised = send(note.xml);
    ASSERT_TRUE(authorised.accepted) << authorised.message.toStdString();
    EXPECT_EQ(authorised.cStat, 100);

    const Currency cent = Currency::fromCents(1);
    const struct {
        const char* name;
        int code;  // 100: authorised
        std::function<void(NfeDocument&)> change;
    } cases[] = {
        {"state IBS in the total a cent above its lines", 1080,
         [cent](NfeDocument& d) {
             d.total.ibsCbs->vIBSUF += cent;
             d.total.ibsCbs->vIBS += cent;
         }},
        {"CBS in the total a cent below its lines", 1091, [cent](NfeDocument& d) { d.total.ibsCbs->vCBS -= cent; }},
        {"municipal IBS at the rate of 2027", 1036, [](NfeDocument& d) { d.items[1].ibsCbs->pIBSMun = 0.05; }},
        {"CBS at a rate the law does not give", 1037, [](NfeDocument& d) { d.items[0].ibsCbs->pCBS = 1.0; }},
        {"no group at all (rejection 1115 is postponed)", 100,
         [](NfeDocument& d) {
             for (NfeItem& item : d.items)
                 item.ibsCbs.reset();
             d.total.ibsCbs.reset();
         }},
    };
    int number = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NfeDocument document = note.document;
        document.ide.nNF = ++number;
        c.change(document);
        const QByteArray xml = signedByHand(document);
        ASSERT_FALSE(xml.isEmpty());
        const NfeWebServiceResult result = send(xml);
        EXPECT_EQ(result.cStat, c.code) << result.message.toStdString();
        EXPECT_EQ(result.accepted, c.code == 100);
        if (c.code != 100)
            EXPECT_EQ(result.xMotivo, SefazBusinessRules::rule(c.code).text);
    }
}

} // namespace
} // namespace pdv::test
