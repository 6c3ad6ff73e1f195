#include "platform/report/ReportLayout.h"

#include "ReportTestElements.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace pdv {
namespace {

QByteArray smallPng()
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Every kind of element and band, with values that a lossy number or text
// conversion would change.
ReportLayout everythingLayout()
{
    ReportLayout layout;
    layout.name = QStringLiteral("Carnê de Crediário");
    layout.page.widthMm = 80;
    layout.page.heightMm = 123.45;
    layout.page.orientation = ReportPageSetup::Orientation::Landscape;
    layout.page.marginLeftMm = 0.1 + 0.2;
    layout.page.marginTopMm = 3;
    layout.page.marginRightMm = 1.0 / 3.0;
    layout.page.marginBottomMm = 0;

    ReportElement title = test::textElement(QStringLiteral("Relação \"de\" [TX_NOME] [[x]"), QRectF(1.5, 2.25, 77.7, 6));
    title.alignment = ReportElement::Alignment::Center;
    title.fontFamily = QStringLiteral("DejaVu Serif");
    title.fontSize = 12.5;
    title.bold = true;
    title.wordWrap = true;
    layout.title.heightMm = 10;
    layout.title.elements.push_back(title);

    ReportElement line;
    line.kind = ReportElement::Kind::Line;
    line.rect = QRectF(0, 4, 190, 0);
    line.penWidthMm = 0.35;
    layout.pageHeader.heightMm = 5;
    layout.pageHeader.elements.push_back(line);

    ReportElement box;
    box.kind = ReportElement::Kind::Box;
    box.rect = QRectF(0, 0, 50, 10);
    box.fillColor = QColor(200, 210, 220, 128);
    ReportElement image;
    image.kind = ReportElement::Kind::Image;
    image.rect = QRectF(60, 0, 20, 10);
    image.imageData = smallPng();
    ReportGroup group;
    group.field = QStringLiteral("CD_CLIENTE");
    group.header.heightMm = 10;
    group.header.elements = {box, image};
    group.footer.heightMm = 6;
    group.footer.elements.push_back(
        test::textElement(QStringLiteral("[SUM(VL_DOCUMENTO)]"), QRectF(0, 0, 30, 5), QStringLiteral("#,##0.00")));
    layout.groups.push_back(group);

    layout.detail.heightMm = 22;
    layout.detail.elements.push_back(test::barcodeElement(QStringLiteral("[CD_BARRAS]"), ReportElement::BarcodeType::Code128));
    layout.summary.heightMm = 7;
    layout.pageFooter.heightMm = 5;
    ReportElement pages = test::textElement(QStringLiteral("[PAGE] de [PAGES]"));
    pages.alignment = ReportElement::Alignment::Right;
    layout.pageFooter.elements.push_back(pages);
    return layout;
}

TEST(ReportLayoutTest, JsonRoundTripGivesAnEqualLayout)
{
    const ReportLayout original = everythingLayout();
    const QByteArray json = original.toJson();

    ReportLayout read;
    const ReportStatus status = ReportLayout::fromJson(json, &read);

    ASSERT_TRUE(status.ok) << status.message.toStdString();
    EXPECT_EQ(read, original);
    EXPECT_EQ(read.toJson(), json);
}

TEST(ReportLayoutTest, DefaultLayoutRoundTrips)
{
    ReportLayout read;
    read.name = QStringLiteral("previous");
    ASSERT_TRUE(ReportLayout::fromJson(ReportLayout().toJson(), &read).ok);
    EXPECT_EQ(read, ReportLayout());
}

TEST(ReportLayoutTest, RefusesTextsThatAreNotLayouts)
{
    const QByteArray valid = everythingLayout().toJson();
    QByteArray unknownKind = valid;
    unknownKind.replace("\"barcode\"", "\"chart\"");
    QByteArray badColour = valid;
    badColour.replace("\"#80c8d2dc\"", "\"sky\"");
    QByteArray noPageWidth = valid;
    noPageWidth.replace("\"width\": 80", "\"width\": 0");

    const struct {
        const char* what;
        QByteArray json;
        const char* reason;
    } cases[] = {
        {"not JSON", "{ nope", ""},
        {"array", "[]", "não é um objeto"},
        {"no format", "{\"name\": \"x\"}", "formato desconhecido"},
        {"unknown element kind", unknownKind, "\"chart\""},
        {"bad colour", badColour, "\"sky\""},
        {"empty page", noPageWidth, "tamanho de página"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        ReportLayout layout = everythingLayout();
        const ReportStatus status = ReportLayout::fromJson(testCase.json, &layout);
        EXPECT_FALSE(status.ok);
        EXPECT_TRUE(status.message.startsWith(QStringLiteral("Layout de relatório inválido: "))) << status.message.toStdString();
        EXPECT_TRUE(status.message.contains(QString::fromUtf8(testCase.reason))) << status.message.toStdString();
        EXPECT_EQ(layout, everythingLayout()) << "a refused text must leave the layout untouched";
    }
}

} // namespace
} // namespace pdv
