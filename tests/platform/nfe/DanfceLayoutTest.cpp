#include "platform/nfe/DanfceLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace pdv {
namespace {

TEST(DanfceLayoutTest, BreaksLinesAtBlanksAndKeepsTheValueRight)
{
    struct Case {
        const char* name;
        QString text;
        QString right;
        int width;
        QList<DanfceLayout::Line> lines;
    };
    const std::vector<Case> cases{
        {"fits", "Valor total R$", "51,80", 20, {{"Valor total R$", "51,80"}}},
        {"value on its own line", "Valor total R$", "51,80", 18, {{"Valor total R$", ""}, {"", "51,80"}}},
        {"words wrap", "ARROZ TIPO 1 PACOTE DE 5KG", "", 12, {{"ARROZ TIPO 1", ""}, {"PACOTE DE", ""}, {"5KG", ""}}},
        {"long word is cut", "3324051122233300", "", 6, {{"332405", ""}, {"112223", ""}, {"3300", ""}}},
        {"blanks collapse", "  a   b  ", "", 10, {{"a b", ""}}},
        {"empty", "", "", 10, {{"", ""}}},
        {"value alone", "", "1,00", 10, {{"", "1,00"}}},
    };
    const auto columns = [](const QString& t) { return qreal(t.size()); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<DanfceLayout::Line> lines = DanfceLayout::breakLines(c.text, c.right, c.width, 1, columns);
        ASSERT_EQ(lines.size(), c.lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].left, c.lines[i].left) << i;
            EXPECT_EQ(lines[i].right, c.lines[i].right) << i;
        }
    }
}

} // namespace
} // namespace pdv
