#include "ReportBarcode.h"

#include <zint.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace pdv {

namespace {

struct SymbolDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

// The EAN check digit of the first 12 digits: weights 1 and 3 alternating.
int ean13CheckDigit(const QString& digits)
{
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += digits.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
    return (10 - sum % 10) % 10;
}

QString validateEan13(const QString& data)
{
    const QString invalid = QStringLiteral("Código de barras EAN-13 inválido: \"%1\"").arg(data);
    if ((data.size() != 12 && data.size() != 13) || !std::all_of(data.begin(), data.end(), [](QChar c) {
            return c >= u'0' && c <= u'9';
        }))
        return invalid;
    if (data.size() == 13 && data.at(12).digitValue() != ean13CheckDigit(data))
        return invalid;
    return {};
}

int symbologyOf(ReportElement::BarcodeType type)
{
    switch (type) {
    case ReportElement::BarcodeType::Ean13:
        return BARCODE_EANX;
    case ReportElement::BarcodeType::Code39:
        return BARCODE_CODE39;
    case ReportElement::BarcodeType::Code128:
        break;
    }
    return BARCODE_CODE128;
}

} // namespace

ReportBarcodeImage ReportBarcode::render(ReportElement::BarcodeType type, const QString& data)
{
    if (data.isEmpty())
        return {{}, QStringLiteral("Código de barras vazio")};
    if (type == ReportElement::BarcodeType::Ean13) {
        const QString error = validateEan13(data);
        if (!error.isEmpty())
            return {{}, error};
    }

    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol)
        return {{}, QStringLiteral("Sem memória para o código de barras")};
    symbol->symbology = symbologyOf(type);
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 1;
    // Zint checks the digit itself when given 13; we give it 12 so that our
    // check above is the one rule.
    const QByteArray source = (type == ReportElement::BarcodeType::Ean13 ? data.left(12) : data).toUtf8();
    const int result = ZBarcode_Encode_and_Buffer(symbol.get(), reinterpret_cast<const unsigned char*>(source.constData()),
                                                  static_cast<int>(source.size()), 0);
    if (result >= ZINT_ERROR || !symbol->bitmap)
        return {{}, QStringLiteral("Código de barras inválido: \"%1\" (%2)")
                        .arg(data, QString::fromLatin1(symbol->errtxt))};

    const int width = symbol->bitmap_width;
    const int height = symbol->bitmap_height;
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), symbol->bitmap + static_cast<size_t>(y) * width * 3, static_cast<size_t>(width) * 3);
    return {image, {}};
}

} // namespace pdv
