#pragma once

#include "platform/text/Currency.h"

#include <QDateTime>
#include <QString>

namespace pdv {

// The text forms the NF-e/NFC-e layout gives its fields: a decimal point,
// never grouping, and a fixed count of decimals by kind of field. The XML
// writer and the QR code both use them, because the QR code hash is taken
// over the very texts the document carries.
namespace NfeFieldFormat {

// Money (TDec_1302): two decimals, "0.00", "1234.50". The four-place amount
// is rounded to cents halves upward, as every fiscal total is.
QString money(Currency amount);
// Quantities (TDec_1104v): four decimals, "1.0000", "0.3450".
QString quantity(double value);
// Unit values (TDec_1110v): ten decimals, "12.3400000000".
QString unitValue(Currency amount);
// Percentages (TDec_0302a04): two to four decimals, "19.00", "4.615".
QString rate(double percent);
// Weights (TDec_1203): three decimals, "12.500".
QString weight(double kilograms);
// Whole numbers zero-padded to `width` digits ("00001234"); a negative
// number keeps its sign and fails the layout's patterns, as it should.
QString padded(qint64 number, int width);
// Date and time with the offset from UTC (TDateTimeUTC):
// "2024-05-06T14:03:09-03:00". The offset is the one `moment` carries.
QString dateTime(const QDateTime& moment);
// Free text (TString): no blanks at either end, no control characters.
// A line break becomes `lineBreak` (the receipt prints it as a new line),
// other control characters a blank.
QString text(const QString& value, const QString& lineBreak = QStringLiteral("|"));
// Only the decimal digits of `value`: CPF, IE, phone, CFOP, NCM.
QString digits(const QString& value);
// A CNPJ as the layout's TCnpj takes it: its letters (upper case) and
// digits, without punctuation (CnpjCharacters). A numeric CNPJ gives the
// same as digits().
QString cnpj(const QString& value);

} // namespace NfeFieldFormat

} // namespace pdv
