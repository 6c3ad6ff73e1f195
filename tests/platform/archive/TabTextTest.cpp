#include "platform/archive/TabText.h"

#include <gtest/gtest.h>

namespace pdv {
namespace {

TEST(TabTextTest, LinesAreWindows1252WithTabsAndCrLf)
{
    EXPECT_EQ(TabText::line({QStringLiteral("ID"), QStringLiteral("AÇÃO"), QString(), QStringLiteral("a\tb\r\nc")}),
              QByteArray("ID\tA\xC7\xC3O\t\ta b  c\r\n"));
}

TEST(TabTextTest, ReadsQuotedFieldsSkipsEmptyLinesAndKeepsShortRows)
{
    const QByteArray bytes = "ID_PRODUTO\tTX_DESCRICAO\tVL_VENDA_A\r\n"
                             "1\t\"CAMISA \"\"GOLA\"\"\"\t10,5\r\n"
                             "\r\n"
                             "2\tCAL\xC7\x41\t\n"
                             "3\tSEM PREÇO\r\n";
    const TabText::Table table = TabText::read(bytes);
    EXPECT_EQ(table.columns, (QStringList{"ID_PRODUTO", "TX_DESCRICAO", "VL_VENDA_A"}));
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.rows[0], (QStringList{"1", "CAMISA \"GOLA\"", "10,5"}));
    EXPECT_EQ(table.rows[1], (QStringList{"2", QStringLiteral("CALÇA"), ""}));
    EXPECT_EQ(table.rows[2].size(), 2); // the reader of the table decides
    EXPECT_EQ(table.lineNumbers, (std::vector<int>{2, 4, 5}));
}

} // namespace
} // namespace pdv
