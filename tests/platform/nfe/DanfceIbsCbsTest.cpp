#include "DanfceTestNotes.h"
#include "platform/nfe/DanfceLayout.h"

#include <gtest/gtest.h>

namespace pdv {
namespace {

// The receipt prints the tax reform's amounts of a note that carries them,
// under the approximate taxes, and nothing of the kind for a note without
// them (whose golden receipts stay as they were).
TEST(DanfceIbsCbsTest, TheReformsAmountsArePrintedOnlyWhenTheNoteCarriesThem)
{
    const auto lines = [](const NfeDocument& note) {
        QStringList printed;
        const std::optional<DanfceModel> model = DanfceModel::build(note, test::danfceStatus(false));
        EXPECT_TRUE(model.has_value());
        if (model) {
            for (const DanfceBlock& block : DanfceLayout::blocks(*model, DanfceSettings{}))
                printed << block.text + u'|' + block.right;
        }
        return printed;
    };
    NfeDocument withReform = test::danfceNote(false);
    NfeIbsCbsTotals totals;
    totals.taxed = true;
    totals.vBCIBSCBS = Currency::fromDouble(51.80);
    totals.vIBSUF = totals.vIBS = Currency::fromDouble(0.05);
    totals.vCBS = Currency::fromDouble(0.47);
    withReform.total.ibsCbs = totals;
    NfeDocument exemptOnly = withReform;
    exemptOnly.total.ibsCbs->taxed = false;

    const struct {
        const char* name;
        NfeDocument note;
        QStringList expected;
    } cases[] = {
        {"note with IBS/CBS", withReform, {"Valor da CBS R$|0,47", "Valor do IBS R$|0,05"}},
        {"note without the groups", test::danfceNote(false), {}},
        {"note whose lines are all exempt", exemptOnly, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList reform;
        for (const QString& line : lines(c.note)) {
            if (line.contains(QLatin1String("CBS")) || line.contains(QLatin1String("IBS")))
                reform << line;
        }
        EXPECT_EQ(reform, c.expected);
    }
}

} // namespace
} // namespace pdv
