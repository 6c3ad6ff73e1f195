#include "platform/report/ReportEngine.h"
#include "platform/report/ReportLayoutEditor.h"
#include "platform/report/ReportMemoryTable.h"

#include "ReportTestElements.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace pdv {
namespace {

using test::textElement;

// A sheet of labels: 4 columns of 40 mm on a 180 mm printable width,
// labels 20 mm high, a title and a summary of one line each.
ReportLayout labelSheet(int columns = 4, double columnWidth = 40)
{
    ReportLayout layout;
    layout.page.widthMm = 200;
    layout.page.heightMm = 100;
    layout.page.marginLeftMm = 10;
    layout.page.marginRightMm = 10;
    layout.page.marginTopMm = 10;
    layout.page.marginBottomMm = 10;
    layout.title.heightMm = 5;
    layout.title.elements.push_back(textElement(QStringLiteral("Etiquetas"), QRectF(0, 0, 50, 5)));
    layout.detail.heightMm = 20;
    layout.detail.columns = columns;
    layout.detail.columnWidthMm = columnWidth;
    layout.detail.elements.push_back(textElement(QStringLiteral("[NOME]"), QRectF(1, 2, 30, 5)));
    layout.summary.heightMm = 5;
    layout.summary.elements.push_back(textElement(QStringLiteral("Fim [COUNT]"), QRectF(0, 0, 50, 5)));
    return layout;
}

ReportMemoryTable rows(int count)
{
    ReportMemoryTable table({QStringLiteral("NOME")});
    for (int i = 1; i <= count; ++i)
        table.appendRow({QStringLiteral("E%1").arg(i)});
    return table;
}

// Where each text landed: "page:text@x,y" in whole millimetres.
QStringList placements(const ReportRun& run)
{
    QStringList found;
    for (size_t page = 0; page < run.pages.size(); ++page)
        for (const ReportDrawCommand& command : run.pages[page].commands)
            if (command.kind == ReportDrawCommand::Kind::Text)
                found << QStringLiteral("%1:%2@%3,%4")
                             .arg(page + 1)
                             .arg(command.text)
                             .arg(qRound(command.rectMm.x()))
                             .arg(qRound(command.rectMm.y()));
    return found;
}

TEST(ReportColumnsTest, DetailRowsFillEachLineLeftToRightAndOtherBandsStartANewLine)
{
    const struct {
        const char* name;
        int columns;
        double width;
        int rows;
        QStringList expected;
    } cases[] = {
        {"four columns of 40 mm", 4, 40, 6,
         {"1:Etiquetas@10,10", "1:E1@11,17", "1:E2@51,17", "1:E3@91,17", "1:E4@131,17", "1:E5@11,37", "1:E6@51,37",
          "1:Fim 6@10,55"}},
        // Width 0: an equal share of the 180 mm between the margins.
        {"three columns of a third", 3, 0, 4,
         {"1:Etiquetas@10,10", "1:E1@11,17", "1:E2@71,17", "1:E3@131,17", "1:E4@11,37", "1:Fim 4@10,55"}},
        // Four lines of 20 mm do not fit below the title: the fourth goes
        // to the next page, at its first column.
        {"a full page", 2, 40, 8,
         {"1:Etiquetas@10,10", "1:E1@11,17", "1:E2@51,17", "1:E3@11,37", "1:E4@51,37", "1:E5@11,57", "1:E6@51,57",
          "2:E7@11,12", "2:E8@51,12", "2:Fim 8@10,30"}},
        {"one column as before", 1, 0, 2, {"1:Etiquetas@10,10", "1:E1@11,17", "1:E2@11,37", "1:Fim 2@10,55"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReportLayout layout = labelSheet(c.columns, c.width);
        const ReportMemoryTable data = rows(c.rows);
        ReportEngine engine(layout, &data);
        EXPECT_EQ(placements(engine.run()), c.expected);
    }
}

TEST(ReportColumnsTest, AGroupStartsItsHeaderOnANewLineBelowAPartLine)
{
    ReportLayout layout = labelSheet(4, 40);
    layout.title.heightMm = 0;
    layout.summary.heightMm = 0;
    ReportGroup group;
    group.field = QStringLiteral("GRUPO");
    group.header.heightMm = 5;
    group.header.elements.push_back(textElement(QStringLiteral("G[GRUPO]"), QRectF(0, 0, 20, 5)));
    layout.groups.push_back(group);
    ReportMemoryTable data({QStringLiteral("GRUPO"), QStringLiteral("NOME")});
    data.appendRow({1, QStringLiteral("A")});
    data.appendRow({1, QStringLiteral("B")});
    data.appendRow({2, QStringLiteral("C")});
    ReportEngine engine(layout, &data);
    EXPECT_EQ(placements(engine.run()),
              (QStringList{"1:G1@10,10", "1:A@11,17", "1:B@51,17", "1:G2@10,35", "1:C@11,42"}));
}

TEST(ReportColumnsTest, LayoutsKeepTheirColumnsAndOneColumnLayoutsAreStoredAsBefore)
{
    const ReportLayout sheet = labelSheet(4, 47.75);
    ReportLayout read;
    ASSERT_TRUE(ReportLayout::fromJson(sheet.toJson(), &read).ok);
    EXPECT_EQ(read, sheet);
    EXPECT_EQ(read.detail.columns, 4);
    EXPECT_DOUBLE_EQ(read.detail.columnWidthMm, 47.75);

    // A layout stored before bands had columns reads as one column, and a
    // one-column layout writes no column keys.
    const ReportLayout single = labelSheet(1, 0);
    const QJsonObject detail = QJsonDocument::fromJson(single.toJson()).object().value("detail").toObject();
    EXPECT_FALSE(detail.contains("columns"));
    EXPECT_FALSE(detail.contains("columnWidth"));
    ASSERT_TRUE(ReportLayout::fromJson(single.toJson(), &read).ok);
    EXPECT_EQ(read.detail.columns, 1);

    QJsonObject root = QJsonDocument::fromJson(sheet.toJson()).object();
    QJsonObject broken = root.value("detail").toObject();
    broken.insert("columns", 0);
    root.insert("detail", broken);
    const ReportStatus refused = ReportLayout::fromJson(QJsonDocument(root).toJson(), &read);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, QStringLiteral("Layout de relatório inválido: colunas da faixa inválidas"));
}

TEST(ReportColumnsTest, TheDesignerSetsColumnsOnTheDetailBandOnlyAndUndoes)
{
    ReportLayoutEditor editor(labelSheet(1, 0)); // 180 mm between the margins
    const ReportBandRef detail{ReportBandRef::Kind::Detail};
    const struct {
        const char* name;
        ReportBandRef band;
        int columns;
        double width;
        bool accepted;
    } cases[] = {
        {"four of 45 mm fill the width", detail, 4, 45, true},
        {"four of 46 mm are too wide", detail, 4, 46, false},
        {"no columns", detail, 0, 0, false},
        {"negative width", detail, 2, -1, false},
        {"the title has one column", {ReportBandRef::Kind::Title}, 2, 0, false},
        {"equal shares", detail, 3, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReportBand before = editor.layout().detail;
        EXPECT_EQ(editor.setBandColumns(c.band, c.columns, c.width), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(editor.layout().detail.columns, c.columns);
            EXPECT_DOUBLE_EQ(editor.layout().detail.columnWidthMm, c.width);
        } else {
            EXPECT_EQ(editor.layout().detail, before);
        }
    }
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(editor.layout().detail.columns, 4);
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(editor.layout().detail.columns, 1);
}

} // namespace
} // namespace pdv
