#pragma once

// Small builders for the layouts of the report tests.

#include "platform/report/ReportElement.h"

#include <QStringList>
#include <ostream>

// Readable texts in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* out)
{
    *out << '[' << texts.join(QStringLiteral("|")).toStdString() << ']';
}
QT_END_NAMESPACE

namespace pdv::test {

inline ReportElement textElement(const QString& text, const QRectF& rect = QRectF(0, 0, 100, 5),
                                 const QString& picture = {})
{
    ReportElement element;
    element.kind = ReportElement::Kind::Text;
    element.text = text;
    element.rect = rect;
    element.picture = picture;
    return element;
}

inline ReportElement barcodeElement(const QString& text, ReportElement::BarcodeType type,
                                    const QRectF& rect = QRectF(0, 0, 40, 20))
{
    ReportElement element;
    element.kind = ReportElement::Kind::Barcode;
    element.text = text;
    element.barcodeType = type;
    element.rect = rect;
    return element;
}

} // namespace pdv::test
