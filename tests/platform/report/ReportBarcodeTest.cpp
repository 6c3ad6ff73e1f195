#include "platform/report/ReportBarcode.h"

#include <gtest/gtest.h>

namespace pdv {
namespace {

bool hasDarkAndLightPixels(const QImage& image)
{
    bool dark = false;
    bool light = false;
    const int y = image.height() / 3; // across the bars, above the digits
    for (int x = 0; x < image.width(); ++x) {
        const int grey = qGray(image.pixel(x, y));
        dark = dark || grey < 64;
        light = light || grey > 192;
    }
    return dark && light;
}

TEST(ReportBarcodeTest, RendersValidCodesAsWideImagesWithBars)
{
    const struct {
        ReportElement::BarcodeType type;
        const char* data;
    } cases[] = {
        {ReportElement::BarcodeType::Ean13, "4006381333931"},
        {ReportElement::BarcodeType::Ean13, "400638133393"}, // check digit added
        {ReportElement::BarcodeType::Code128, "PDV-000123"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.data);
        const ReportBarcodeImage barcode = ReportBarcode::render(testCase.type, QString::fromLatin1(testCase.data));
        ASSERT_TRUE(barcode.ok()) << barcode.error.toStdString();
        ASSERT_FALSE(barcode.image.isNull());
        const double aspect = double(barcode.image.width()) / barcode.image.height();
        EXPECT_GT(aspect, 1.0);
        EXPECT_LT(aspect, 4.0);
        EXPECT_TRUE(hasDarkAndLightPixels(barcode.image));
    }
}

TEST(ReportBarcodeTest, TwelveDigitsAndTheirFullCodeDrawTheSameSymbol)
{
    const ReportBarcodeImage twelve = ReportBarcode::render(ReportElement::BarcodeType::Ean13, QStringLiteral("400638133393"));
    const ReportBarcodeImage full = ReportBarcode::render(ReportElement::BarcodeType::Ean13, QStringLiteral("4006381333931"));
    EXPECT_EQ(twelve.image, full.image);
}

TEST(ReportBarcodeTest, RefusesInvalidCodesWithAClearError)
{
    const struct {
        ReportElement::BarcodeType type;
        const char* data;
        const char* error;
    } cases[] = {
        {ReportElement::BarcodeType::Ean13, "4006381333932", "Código de barras EAN-13 inválido: \"4006381333932\""},
        {ReportElement::BarcodeType::Ean13, "12345", "Código de barras EAN-13 inválido: \"12345\""},
        {ReportElement::BarcodeType::Ean13, "40063813339A1", "Código de barras EAN-13 inválido: \"40063813339A1\""},
        {ReportElement::BarcodeType::Ean13, "40063813339311", "Código de barras EAN-13 inválido: \"40063813339311\""},
        {ReportElement::BarcodeType::Ean13, "", "Código de barras vazio"},
        {ReportElement::BarcodeType::Code128, "", "Código de barras vazio"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.data);
        const ReportBarcodeImage barcode = ReportBarcode::render(testCase.type, QString::fromUtf8(testCase.data));
        EXPECT_FALSE(barcode.ok());
        EXPECT_TRUE(barcode.image.isNull());
        EXPECT_EQ(barcode.error, QString::fromUtf8(testCase.error));
    }
}

} // namespace
} // namespace pdv
