#include "platform/report/ReportEngine.h"
#include "platform/report/ReportLayoutEditor.h"
#include "platform/report/ReportMemoryTable.h"
#include "platform/report/ReportSourceWithDetails.h"

#include "ReportTestElements.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace pdv {
namespace {

using test::textElement;

QStringList allTexts(const ReportRun& run)
{
    QStringList texts;
    for (const ReportPage& page : run.pages)
        texts += page.texts();
    return texts;
}

ReportRun runReport(const ReportLayout& layout, const ReportDataSource* source)
{
    ReportEngine engine(layout, source);
    engine.setPrintedAt(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    return engine.run();
}

ReportBand band(double height, std::vector<ReportElement> elements)
{
    ReportBand made;
    made.heightMm = height;
    made.elements = std::move(elements);
    return made;
}

// Customers held as integers in memory; their payments come as a select
// gives them, keys as doubles, in no customer order.
ReportMemoryTable customers()
{
    ReportMemoryTable table({QStringLiteral("ID_CLIENTE"), QStringLiteral("TX_NOME")});
    table.appendRow({1, QStringLiteral("Ana")});
    table.appendRow({2, QStringLiteral("Bruno")});
    table.appendRow({3, QStringLiteral("Célia")});
    return table;
}

ReportMemoryTable payments()
{
    ReportMemoryTable table({QStringLiteral("ID_CLIENTE"), QStringLiteral("VL_PAGO")});
    table.appendRow({3.0, 7.5});
    table.appendRow({1.0, 10.0});
    table.appendRow({1.0, 0.25});
    table.appendRow({QVariant(), 99.0}); // a payment of nobody
    return table;
}

ReportMemoryTable notes()
{
    ReportMemoryTable table({QStringLiteral("TX_NOTA")});
    table.appendRow({QStringLiteral("nota geral")});
    return table;
}

// The customers with both their lists.
struct CustomerSources {
    CustomerSources(const CustomerSources&) = delete;
    CustomerSources()
    {
        source.addDetail(QStringLiteral("PAGAMENTOS"), &paid);
        source.addDetail(QStringLiteral("NOTAS"), &general);
    }
    ReportMemoryTable master = customers();
    ReportMemoryTable paid = payments();
    ReportMemoryTable general = notes();
    ReportSourceWithDetails source{&master};
};

ReportSubReport paymentList()
{
    ReportSubReport list;
    list.source = QStringLiteral("PAGAMENTOS");
    list.masterField = QStringLiteral("ID_CLIENTE");
    list.detailField = QStringLiteral("ID_CLIENTE");
    list.header = band(5, {textElement(QStringLiteral("Pagamentos"))});
    list.detail = band(5, {textElement(QStringLiteral("[VL_PAGO]"), QRectF(0, 0, 40, 5), QStringLiteral("#,0.00"))});
    list.summary = band(5, {textElement(QStringLiteral("Total [SUM(VL_PAGO)] em [COUNT]"), QRectF(0, 0, 80, 5),
                                        QStringLiteral("#,0.00"))});
    return list;
}

ReportSubReport noteList()
{
    ReportSubReport list;
    list.source = QStringLiteral("NOTAS");
    list.detail = band(5, {textElement(QStringLiteral("[TX_NOTA]"))});
    return list;
}

ReportLayout customerLayout()
{
    ReportLayout layout;
    layout.name = QStringLiteral("Clientes e pagamentos");
    layout.detail = band(6, {textElement(QStringLiteral("Cliente [TX_NOME]"))});
    layout.subReports = {paymentList(), noteList()};
    layout.summary = band(6, {textElement(QStringLiteral("Clientes: [COUNT]"))});
    return layout;
}

TEST(ReportSubReportTest, EachRowPrintsItsOwnDetailListsWithTheirTotals)
{
    const CustomerSources sources;
    const ReportRun run = runReport(customerLayout(), &sources.source);

    ASSERT_TRUE(run.status.ok);
    // Bruno has no payment: the list keeps its heading and a zero total.
    // The report's own summary still counts the report's own rows.
    EXPECT_EQ(allTexts(run), QStringList({
                                 "Cliente Ana", "Pagamentos", "10,00", "0,25", "Total 10,25 em 2", "nota geral",
                                 "Cliente Bruno", "Pagamentos", "Total 0,00 em 0", "nota geral",
                                 "Cliente Célia", "Pagamentos", "7,50", "Total 7,50 em 1", "nota geral",
                                 "Clientes: 3",
                             }));
}

TEST(ReportSubReportTest, AListTheSourceDoesNotHavePrintsEmpty)
{
    const ReportMemoryTable master = customers();
    // A plain source has no detail lists at all; a composite one may lack one.
    ReportSourceWithDetails withoutPayments(&master);
    for (const ReportDataSource* source : {static_cast<const ReportDataSource*>(&master),
                                           static_cast<const ReportDataSource*>(&withoutPayments)}) {
        ReportLayout layout = customerLayout();
        layout.subReports.pop_back();
        const QStringList texts = allTexts(runReport(layout, source));
        EXPECT_EQ(texts.count(QStringLiteral("Total 0,00 em 0")), 3);
        EXPECT_FALSE(texts.contains(QStringLiteral("10,00")));
    }
}

TEST(ReportSubReportTest, DetailRowsGoOnToTheNextPageUnderThePageHeader)
{
    ReportMemoryTable master({QStringLiteral("ID")});
    master.appendRow({7});
    ReportMemoryTable many({QStringLiteral("ID"), QStringLiteral("NR")});
    for (int nr = 1; nr <= 80; ++nr)
        many.appendRow({7, nr});
    ReportSourceWithDetails source(&master);
    source.addDetail(QStringLiteral("LINHAS"), &many);

    ReportLayout layout;
    layout.pageHeader = band(10, {textElement(QStringLiteral("Página [PAGE]"))});
    layout.detail = band(5, {textElement(QStringLiteral("Registro [ID]"))});
    ReportSubReport lines;
    lines.source = QStringLiteral("LINHAS");
    lines.masterField = lines.detailField = QStringLiteral("ID");
    lines.detail = band(5, {textElement(QStringLiteral("Linha [NR]"))});
    lines.summary = band(5, {textElement(QStringLiteral("Soma [SUM(NR)]"), QRectF(0, 0, 50, 5), QStringLiteral("0"))});
    layout.subReports = {lines};

    const ReportRun run = runReport(layout, &source);

    // 277 mm between the margins: the header and the record, then 52 rows;
    // the second page holds the header, the other 28 rows and the sum.
    ASSERT_EQ(run.pages.size(), 2u);
    const QStringList second = run.pages[1].texts();
    EXPECT_EQ(second.front(), QStringLiteral("Página 2"));
    EXPECT_EQ(second.at(1), QStringLiteral("Linha 53"));
    EXPECT_EQ(second.back(), QStringLiteral("Soma 3240"));
}

TEST(ReportSubReportTest, LayoutsKeepTheirSubReportsInJson)
{
    const ReportLayout layout = customerLayout();
    ReportLayout read;
    ASSERT_TRUE(ReportLayout::fromJson(layout.toJson(), &read).ok);
    EXPECT_EQ(read, layout);

    // A layout without sub-reports is stored as before they existed.
    ReportLayout plain = layout;
    plain.subReports.clear();
    EXPECT_FALSE(QJsonDocument::fromJson(plain.toJson()).object().contains(QStringLiteral("subReports")));
}

TEST(ReportSubReportTest, RefusesSubReportsWithoutSourceOrWithHalfALink)
{
    struct Case {
        const char* name;
        QString source;
        QString masterField;
        QString detailField;
    };
    const Case cases[] = {
        {"sem fonte", {}, {}, {}},
        {"só o campo do registro", QStringLiteral("X"), QStringLiteral("ID"), {}},
        {"só o campo do detalhe", QStringLiteral("X"), {}, QStringLiteral("ID")},
    };
    for (const Case& broken : cases) {
        SCOPED_TRACE(broken.name);
        ReportLayout layout;
        ReportSubReport subReport;
        subReport.source = broken.source;
        subReport.masterField = broken.masterField;
        subReport.detailField = broken.detailField;
        layout.subReports = {subReport};
        ReportLayout read;
        read.name = QStringLiteral("intocado");
        const ReportStatus status = ReportLayout::fromJson(layout.toJson(), &read);
        EXPECT_FALSE(status.ok);
        EXPECT_TRUE(status.message.startsWith(QStringLiteral("Layout de relatório inválido: ")));
        EXPECT_EQ(read.name, QStringLiteral("intocado"));
    }
}

TEST(ReportSubReportTest, TheDesignerEditsTheSubReportBands)
{
    ReportLayoutEditor editor(customerLayout());
    using Kind = ReportBandRef::Kind;
    QStringList captions;
    for (const ReportBandRef& ref : editor.bands())
        captions.append(editor.bandCaption(ref));
    EXPECT_EQ(captions, QStringList({"Cabeçalho da Página", "Título", "Detalhe",
                                     "Sub-relatório PAGAMENTOS: Cabeçalho", "Sub-relatório PAGAMENTOS: Detalhe",
                                     "Sub-relatório PAGAMENTOS: Resumo", "Sub-relatório NOTAS: Cabeçalho",
                                     "Sub-relatório NOTAS: Detalhe", "Sub-relatório NOTAS: Resumo", "Resumo",
                                     "Rodapé da Página"}));

    const ReportBandRef notesSummary{Kind::SubReportSummary, 1};
    ASSERT_TRUE(editor.setBandHeight(notesSummary, 4));
    const ReportElementRef added = editor.addElement(ReportNewElement::Text, notesSummary, QRectF(0, 0, 30, 4));
    ASSERT_TRUE(added.isValid());
    EXPECT_EQ(editor.layout().subReports[1].summary.elements.size(), 1u);
    EXPECT_EQ(editor.band({Kind::SubReportDetail, 2}), nullptr);

    // What the designer saves reads back with the same sub-reports.
    ReportLayout read;
    ASSERT_TRUE(ReportLayout::fromJson(editor.layout().toJson(), &read).ok);
    EXPECT_EQ(read, editor.layout());
    EXPECT_EQ(read.subReports[0], paymentList());
}

TEST(ReportSubReportTest, TheDesignerIsOfferedTheFieldsOfEveryList)
{
    const CustomerSources sources;
    EXPECT_EQ(sources.source.fieldNames(), QStringList({"ID_CLIENTE", "TX_NOME", "TX_NOTA", "VL_PAGO"}));
}

} // namespace
} // namespace pdv
