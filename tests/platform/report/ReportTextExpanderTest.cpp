#include "platform/report/ReportMemoryTable.h"
#include "platform/report/ReportTextExpander.h"

#include <gtest/gtest.h>

namespace pdv {
namespace {

TEST(ReportTextExpanderTest, ExpandsFieldsAndFormatsThemByThePicture)
{
    ReportMemoryTable table({QStringLiteral("TX_NOME"), QStringLiteral("VL_TOTAL"), QStringLiteral("NR_ITENS"),
                             QStringLiteral("DT_EMISSAO"), QStringLiteral("DT_VENDA")});
    table.appendRow({QStringLiteral("Loja Centro"), 1234567.891, 3, QDate(2024, 1, 2),
                     QDateTime(QDate(2024, 12, 31), QTime(0, 0))});
    table.appendRow({QStringLiteral("Loja Sul"), -0.004, QVariant(), QDate(), QDateTime(QDate(2024, 2, 29), QTime(8, 30))});
    const ReportDataPipeline data(&table, {});
    const ReportTextExpander expander;

    const struct {
        int row;
        const char* text;
        const char* picture;
        const char* expected;
    } cases[] = {
        {0, "Loja: [TX_NOME]", "", "Loja: Loja Centro"},
        {0, "[VL_TOTAL]", "#,##0.00", "1.234.567,89"},
        {0, "[VL_TOTAL]", "", "1234567,891"},
        {1, "[VL_TOTAL]", "#,##0.00", "0,00"},
        {0, "[NR_ITENS] itens", "", "3 itens"},
        {0, "[NR_ITENS]", "000", "003"},
        {1, "<[NR_ITENS]>", "", "<>"},
        {0, "[DT_EMISSAO]", "", "02/01/2024"},
        {0, "[DT_EMISSAO]", "MM/yyyy", "01/2024"},
        {1, "<[DT_EMISSAO]>", "", "<>"},
        {0, "[DT_VENDA]", "", "31/12/2024"},
        {1, "[DT_VENDA]", "", "29/02/2024 08:30:00"},
        {0, "[ TX_NOME ]", "", "Loja Centro"},
        {0, "[[TX_NOME]", "", "[TX_NOME]"},
        {0, "a [TX_NOME", "", "a [TX_NOME"},
        {0, "[NAO_EXISTE]", "", ""},
        {0, "[SUM(VL_TOTAL)]", "#,##0.00", "1.234.567,89"},
        {0, "[COUNT] [PAGE]/[PAGES] [DATE] [TIME]", "", "2 3/7 05/03/2024 14:07:09"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        ReportExpressionContext context;
        context.data = &data;
        context.row = testCase.row;
        context.firstRow = 0;
        context.lastRow = 1;
        context.page = 3;
        context.pages = 7;
        context.printedAt = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
        EXPECT_EQ(expander.expand(QString::fromUtf8(testCase.text), QString::fromUtf8(testCase.picture), context),
                  QString::fromUtf8(testCase.expected));
    }
}

TEST(ReportTextExpanderTest, FieldsOutsideARowPrintEmptyAndEmptyRangesSumToZero)
{
    ReportMemoryTable table({QStringLiteral("VL")});
    table.appendRow({10.0});
    const ReportDataPipeline data(&table, {});
    ReportExpressionContext context;
    context.data = &data;
    context.row = -1;
    context.firstRow = 0;
    context.lastRow = -1;

    EXPECT_EQ(ReportTextExpander().expand(QStringLiteral("[VL]|[SUM(VL)]|[COUNT]"), QStringLiteral("0.00"), context),
              QStringLiteral("|0,00|0"));
}

} // namespace
} // namespace pdv
