#include "platform/report/ReportEngine.h"
#include "platform/report/ReportMemoryTable.h"

#include "ReportTestElements.h"

#include <gtest/gtest.h>

namespace pdv {
namespace {

using test::textElement;

const QDateTime kPrintedAt(QDate(2024, 3, 5), QTime(14, 7, 9));

ReportRun runReport(const ReportLayout& layout, const ReportDataSource* source)
{
    ReportEngine engine(layout, source);
    engine.setPrintedAt(kPrintedAt);
    return engine.run();
}

QStringList allTexts(const ReportRun& run)
{
    QStringList texts;
    for (const ReportPage& page : run.pages)
        texts += page.texts();
    return texts;
}

// Instalments of three customers, in customer order as a report's select
// returns them.
ReportMemoryTable instalments()
{
    ReportMemoryTable table({QStringLiteral("CD_CLIENTE"), QStringLiteral("TX_NOME"), QStringLiteral("NR_PARCELA"),
                             QStringLiteral("VL_DOCUMENTO"), QStringLiteral("DT_VENCIMENTO")});
    table.appendRow({"000001", QStringLiteral("Ana Araújo"), 1, 1000.10, QDate(2024, 4, 5)});
    table.appendRow({"000001", QStringLiteral("Ana Araújo"), 2, 234.45, QDate(2024, 5, 5)});
    table.appendRow({"000001", QStringLiteral("Ana Araújo"), 3, 0.01, QDate(2024, 6, 5)});
    table.appendRow({"000002", QStringLiteral("Bruno Dias"), 1, 99.99, QDate(2024, 4, 10)});
    table.appendRow({"000003", QStringLiteral("Célia Reis"), 1, 50.5, QDate(2024, 4, 15)});
    table.appendRow({"000003", QStringLiteral("Célia Reis"), 2, 49.5, QDate(2024, 5, 15)});
    return table;
}

ReportLayout groupedLayout()
{
    ReportLayout layout;
    layout.title.heightMm = 8;
    layout.title.elements.push_back(textElement(QStringLiteral("Carnês em [DATE] [TIME]")));
    ReportGroup customer;
    customer.field = QStringLiteral("CD_CLIENTE");
    customer.header.heightMm = 6;
    customer.header.elements.push_back(textElement(QStringLiteral("Cliente [CD_CLIENTE] - [TX_NOME]")));
    customer.footer.heightMm = 6;
    customer.footer.elements.push_back(
        textElement(QStringLiteral("Total [SUM(VL_DOCUMENTO)]"), QRectF(0, 0, 50, 5), QStringLiteral("#,##0.00")));
    customer.footer.elements.push_back(textElement(QStringLiteral("Parcelas: [COUNT]"), QRectF(60, 0, 50, 5)));
    layout.groups.push_back(customer);
    layout.detail.heightMm = 5;
    layout.detail.elements.push_back(textElement(QStringLiteral("[NR_PARCELA]")));
    layout.detail.elements.push_back(textElement(QStringLiteral("[DT_VENCIMENTO]"), QRectF(20, 0, 30, 5)));
    layout.detail.elements.push_back(
        textElement(QStringLiteral("[VL_DOCUMENTO]"), QRectF(60, 0, 30, 5), QStringLiteral("#,##0.00")));
    layout.summary.heightMm = 6;
    layout.summary.elements.push_back(textElement(QStringLiteral("Total geral [SUM(VL_DOCUMENTO)] em [COUNT] parcelas"),
                                                  QRectF(0, 0, 150, 5), QStringLiteral("#,##0.00")));
    return layout;
}

TEST(ReportEngineTest, GroupsPrintHeadersFootersAndTheirTotalsInOrder)
{
    const ReportMemoryTable table = instalments();
    const ReportRun run = runReport(groupedLayout(), &table);

    ASSERT_TRUE(run.status.ok);
    ASSERT_EQ(run.pages.size(), 1u);
    const QStringList expected = {
        QStringLiteral("Carnês em 05/03/2024 14:07:09"),
        QStringLiteral("Cliente 000001 - Ana Araújo"),
        "1", "05/04/2024", "1.000,10",
        "2", "05/05/2024", "234,45",
        "3", "05/06/2024", "0,01",
        QStringLiteral("Total 1.234,56"), QStringLiteral("Parcelas: 3"),
        QStringLiteral("Cliente 000002 - Bruno Dias"),
        "1", "10/04/2024", "99,99",
        QStringLiteral("Total 99,99"), QStringLiteral("Parcelas: 1"),
        QStringLiteral("Cliente 000003 - Célia Reis"),
        "1", "15/04/2024", "50,50",
        "2", "15/05/2024", "49,50",
        QStringLiteral("Total 100,00"), QStringLiteral("Parcelas: 2"),
        QStringLiteral("Total geral 1.434,55 em 6 parcelas"),
    };
    EXPECT_EQ(run.pages.front().texts(), expected);
}

TEST(ReportEngineTest, AnOuterGroupChangeRestartsTheInnerGroup)
{
    // Both customers have an instalment 1: the inner group must still break
    // when the customer changes.
    ReportMemoryTable table({QStringLiteral("CD_CLIENTE"), QStringLiteral("NR_PARCELA"), QStringLiteral("VL")});
    table.appendRow({"A", 1, 10.0});
    table.appendRow({"A", 1, 5.0});
    table.appendRow({"B", 1, 7.0});
    ReportLayout layout;
    for (const char* field : {"CD_CLIENTE", "NR_PARCELA"}) {
        ReportGroup group;
        group.field = QString::fromLatin1(field);
        group.footer.heightMm = 5;
        group.footer.elements.push_back(textElement(QStringLiteral("%1=[SUM(VL)]").arg(group.field)));
        layout.groups.push_back(group);
    }

    const ReportRun run = runReport(layout, &table);

    EXPECT_EQ(allTexts(run), QStringList({"NR_PARCELA=15", "CD_CLIENTE=15", "NR_PARCELA=7", "CD_CLIENTE=7"}));
}

ReportLayout listLayout()
{
    ReportLayout layout; // A4 portrait, 10 mm margins: the body runs from 10 to 277 mm
    layout.pageHeader.heightMm = 10;
    layout.pageHeader.elements.push_back(textElement(QStringLiteral("Linhas [SUM(NR)] de [COUNT]")));
    layout.title.heightMm = 12;
    layout.title.elements.push_back(textElement(QStringLiteral("Lista")));
    layout.detail.heightMm = 5;
    layout.detail.elements.push_back(textElement(QStringLiteral("Linha [NR]")));
    layout.summary.heightMm = 10;
    layout.summary.elements.push_back(textElement(QStringLiteral("Fim: [COUNT] linhas")));
    layout.pageFooter.heightMm = 10;
    layout.pageFooter.elements.push_back(textElement(QStringLiteral("Página [PAGE] de [PAGES]")));
    return layout;
}

ReportMemoryTable numberedRows(int count)
{
    ReportMemoryTable table({QStringLiteral("NR")});
    for (int row = 1; row <= count; ++row)
        table.appendRow({row});
    return table;
}

TEST(ReportEngineTest, TwoHundredRowsFillFourA4PagesWithTheTotalPagesOnEach)
{
    const ReportMemoryTable table = numberedRows(200);
    const ReportRun run = runReport(listLayout(), &table);

    // Below a 10 mm header the 5 mm rows fill 255 of the 257 mm left above
    // the footer: 51 rows a page, 49 on the first under its 12 mm title.
    // The last page takes the remaining 49 rows and the summary.
    ASSERT_EQ(run.pages.size(), 4u);
    const struct {
        int first;
        int last;
    } rows[] = {{1, 49}, {50, 100}, {101, 151}, {152, 200}};
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(page + 1);
        const QStringList texts = run.pages[static_cast<size_t>(page)].texts();
        const int count = rows[page].last - rows[page].first + 1;
        int sum = 0;
        for (int nr = rows[page].first; nr <= rows[page].last; ++nr)
            sum += nr;
        EXPECT_EQ(texts.front(), QStringLiteral("Linhas %1 de %2").arg(sum).arg(count));
        EXPECT_EQ(texts.filter(QStringLiteral("Linha ")).size(), count);
        EXPECT_TRUE(texts.contains(QStringLiteral("Linha %1").arg(rows[page].first)));
        EXPECT_TRUE(texts.contains(QStringLiteral("Linha %1").arg(rows[page].last)));
        EXPECT_EQ(texts.back(), QStringLiteral("Página %1 de 4").arg(page + 1));
        EXPECT_EQ(texts.contains(QStringLiteral("Lista")), page == 0);
        EXPECT_EQ(texts.contains(QStringLiteral("Fim: 200 linhas")), page == 3);
    }
}

TEST(ReportEngineTest, BandsKeepTheirPlaceOnThePage)
{
    const ReportMemoryTable table = numberedRows(60);
    ReportLayout layout = listLayout();
    const ReportRun run = runReport(layout, &table);

    ASSERT_EQ(run.pages.size(), 2u);
    const ReportPage& second = run.pages[1];
    EXPECT_EQ(second.sizeMm, QSizeF(210, 297));
    // Page header at the top margin, first row below it, footer above the
    // bottom margin.
    EXPECT_DOUBLE_EQ(second.commands.front().rectMm.y(), 10);
    EXPECT_EQ(second.commands[1].text, QStringLiteral("Linha 50"));
    EXPECT_DOUBLE_EQ(second.commands[1].rectMm.y(), 20);
    EXPECT_DOUBLE_EQ(second.commands.back().rectMm.y(), 277);
    EXPECT_DOUBLE_EQ(second.commands.back().rectMm.x(), 10);
}

TEST(ReportEngineTest, ANoRowReportPrintsItsFixedBandsOnOnePage)
{
    const ReportMemoryTable empty = numberedRows(0);
    const ReportRun run = runReport(listLayout(), &empty);

    ASSERT_EQ(run.pages.size(), 1u);
    EXPECT_EQ(run.pages.front().texts(), QStringList({"Linhas 0 de 0", "Lista", "Fim: 0 linhas", "Página 1 de 1"}));
}

TEST(ReportEngineTest, ABandTallerThanThePageIsPrintedOnceNotPushedForEver)
{
    const ReportMemoryTable table = numberedRows(2);
    ReportLayout layout;
    layout.detail.heightMm = 400;
    layout.detail.elements.push_back(textElement(QStringLiteral("[NR]")));

    const ReportRun run = runReport(layout, &table);

    ASSERT_EQ(run.pages.size(), 2u);
    EXPECT_EQ(allTexts(run), QStringList({"1", "2"}));
}

TEST(ReportEngineTest, LandscapeSwapsThePageSize)
{
    ReportLayout layout = listLayout();
    layout.page.orientation = ReportPageSetup::Orientation::Landscape;
    const ReportMemoryTable table = numberedRows(60);

    const ReportRun run = runReport(layout, &table);

    ASSERT_FALSE(run.pages.empty());
    EXPECT_EQ(run.pages.front().sizeMm, QSizeF(297, 210));
    EXPECT_EQ(run.pages.back().texts().back(), QStringLiteral("Página %1 de %1").arg(run.pages.size()));
}

TEST(ReportEngineTest, CancellingFromTheProgressHandlerStopsGeneration)
{
    const ReportMemoryTable table = numberedRows(1000);
    ReportEngine engine(listLayout(), &table);
    int lastRowSeen = -1;
    bool drew = false;
    engine.setProgressHandler([&](const ReportProgress& progress) {
        if (progress.phase == ReportProgress::Phase::Drawing)
            drew = true;
        lastRowSeen = progress.done;
        if (progress.done == 10)
            engine.cancel();
    });

    const ReportRun run = engine.run();

    EXPECT_TRUE(run.cancelled);
    EXPECT_FALSE(run.status.ok);
    EXPECT_EQ(run.status.message, QStringLiteral("Relatório cancelado."));
    EXPECT_TRUE(run.pages.empty());
    EXPECT_EQ(lastRowSeen, 10);
    EXPECT_FALSE(drew);
}

TEST(ReportEngineTest, AnInvalidBarCodeShowsItsErrorOnThePage)
{
    ReportMemoryTable table({QStringLiteral("CD_BARRAS")});
    table.appendRow({"4006381333931"});
    table.appendRow({"4006381333932"});
    ReportLayout layout;
    layout.detail.heightMm = 25;
    layout.detail.elements.push_back(test::barcodeElement(QStringLiteral("[CD_BARRAS]"), ReportElement::BarcodeType::Ean13));

    const ReportRun run = runReport(layout, &table);

    ASSERT_EQ(run.pages.size(), 1u);
    const auto& commands = run.pages.front().commands;
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].kind, ReportDrawCommand::Kind::Image);
    EXPECT_FALSE(commands[0].image.isNull());
    EXPECT_EQ(commands[1].kind, ReportDrawCommand::Kind::Text);
    EXPECT_EQ(commands[1].text, QStringLiteral("Código de barras EAN-13 inválido: \"4006381333932\""));
}

} // namespace
} // namespace pdv
