/*
 * Converts single values between the database and the exchange files: text() makes a field of a
 * text file, cell() writes a worksheet cell, and parse() turns a received string or double into
 * the kind of the target column. Both writers leave zero numbers empty and parse() reads empty as
 * null, so a zero sent is received as null. serialDays() and fromSerial() are opposite conversions
 * around dayZero(), and numberText() and parseNumber() share the decimal comma.
 */
#include "ExchangeValue.h"

#include "platform/archive/BiffWorksheet.h"

#include <QDateTime>
#include <cmath>

namespace pdv {

namespace {

bool isZeroDate(const QDateTime& value)
{
    // An invalid date-time counts as zero too, but day zero with a time, such as 08:00, does not
    // and is written.
    return !value.isValid() || (value.date() == ExchangeValue::dayZero() && value.time() == QTime(0, 0));
}

bool isDateOnly(const QDateTime& value)
{
    return value.time() == QTime(0, 0);
}

QString numberText(double value)
{
    // Up to 15 significant digits, the precision a double keeps; integral
    // values without decimals.
    QString text = QString::number(value, 'f', 10);
    // The zeros go first, then a point left bare: 12.5 is printed as "12.5000000000" and ends as
    // "12,5", while 100 ends as "100" because the loop stops at the point.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

double serialDays(const QDateTime& value)
{
    // Whole days plus the elapsed share of the day: 1 January 1900 at 12:00 gives 2.5.
    const qint64 days = ExchangeValue::dayZero().daysTo(value.date());
    return double(days) + value.time().msecsSinceStartOfDay() / 86400000.0;
}

std::optional<double> parseNumber(QString text)
{
    text = text.trimmed();
    // A comma shows that points are thousands separators, so "1.234,56" becomes 1234.56. Without a
    // comma the point is the decimal mark, and "1.234" stays a little over one.
    if (text.contains(QLatin1Char(','))) {
        text.remove(QLatin1Char('.'));
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<QDateTime> parseDateTime(const QString& raw)
{
    const QString text = raw.trimmed();
    static const char* const formats[] = {"dd/MM/yyyy", "d/M/yyyy", "dd/MM/yyyy HH:mm:ss", "d/M/yyyy H:mm:ss",
                                          "dd/MM/yyyy HH:mm", "d/M/yyyy H:mm"};
    // Each pattern must fit the whole text, so "5/3/2024" fails the first and matches the second,
    // as midnight.
    for (const char* format : formats) {
        const QDateTime value = QDateTime::fromString(text, QLatin1String(format));
        if (value.isValid())
            return value;
        // Where the clock jumps forward at midnight that moment does not exist; the plain date can
        // still be read, and startOfDay() gives its first real moment.
        const QDate date = QDate::fromString(text, QLatin1String(format));
        if (date.isValid())
            return date.startOfDay();
    }
    return std::nullopt;
}

QDateTime fromSerial(double days)
{
    // Rounding down keeps the fraction positive before day zero: -0.25 is day -1 plus 0.75, which
    // is 29 December 1899 at 18:00. Rounding to milliseconds removes the binary error of the
    // fraction.
    const qint64 whole = static_cast<qint64>(std::floor(days));
    const qint64 ms = std::llround((days - double(whole)) * 86400000.0);
    return QDateTime(ExchangeValue::dayZero().addDays(whole), QTime(0, 0)).addMSecs(ms);
}

} // namespace

QString ExchangeValue::text(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong() == 0 ? QString() : QString::number(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble() == 0.0 ? QString() : numberText(value.toDouble());
    case QMetaType::QDateTime: {
        const QDateTime when = value.toDateTime();
        if (isZeroDate(when))
            return {};
        return when.toString(isDateOnly(when) ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::QDate: {
        const QDate day = value.toDate();
        return !day.isValid() || day == dayZero() ? QString() : day.toString(QStringLiteral("dd/MM/yyyy"));
    }
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    default:
        return value.toString();
    }
}

void ExchangeValue::cell(BiffWorksheetWriter& sheet, int row, int column, const QVariant& value,
                         const ColumnInfo& info)
{
    if (value.isNull() || !value.isValid()) {
        sheet.blank(row, column);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const qint64 number = value.toLongLong();
        // Negative numbers must take the NUMBER branch, as the cast to quint16 would turn -1 into
        // 65535.
        if (number == 0)
            sheet.blank(row, column);
        else if (number > 0 && number <= 255)
            sheet.integer(row, column, static_cast<quint16>(number));
        else
            sheet.number(row, column, double(number));
        return;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // The money style needs both a VL_ name and a negative scale; a quantity with decimals
        // stays General.
        if (number == 0.0)
            sheet.blank(row, column);
        else
            sheet.number(row, column, number,
                         info.scale < 0 && info.name.startsWith(QLatin1String("VL_")) ? BiffWorksheetWriter::Money
                                                                                    : BiffWorksheetWriter::General);
        return;
    }
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        const QDateTime when =
            value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
        if (isZeroDate(when)) {
            sheet.blank(row, column);
            return;
        }
        const double days = serialDays(when);
        // The cell holds 16 unsigned bits, so day 65535, 4 June 2079, is the last that fits; dates
        // outside the range keep the Date style in a NUMBER cell.
        if (isDateOnly(when) && days >= 0 && days <= 65535)
            sheet.integer(row, column, static_cast<quint16>(days), BiffWorksheetWriter::Date);
        else
            sheet.number(row, column, days, isDateOnly(when) ? BiffWorksheetWriter::Date : BiffWorksheetWriter::DateTime);
        return;
    }
    // Midnight is written as 0 and not left blank, unlike a zero number; 06:00 is 0.25.
    case QMetaType::QTime:
        sheet.number(row, column, value.toTime().msecsSinceStartOfDay() / 86400000.0, BiffWorksheetWriter::Time);
        return;
    default: {
        const QString text = value.toString();
        if (text.isEmpty())
            sheet.blank(row, column);
        else
            sheet.label(row, column, text);
        return;
    }
    }
}

// An empty optional means failure, while an optional holding a null QVariant means a null to
// store, so callers must test the optional first. `error` may be null and is set only on failure.
std::optional<QVariant> ExchangeValue::parse(const QVariant& received, const ColumnInfo& target, QString* error)
{
    if (received.isNull() || !received.isValid())
        return QVariant();
    const bool isNumber = received.typeId() == QMetaType::Double;
    const QString text = isNumber ? QString() : received.toString();
    // A text of blanks alone becomes null even for a text column; other texts keep their outer
    // blanks.
    if (!isNumber && text.trimmed().isEmpty())
        return QVariant();
    // `what` completes a sentence ending in "não é", so the binary case passes "aceito".
    const auto fail = [&](const char* what) -> std::optional<QVariant> {
        if (error)
            *error = QStringLiteral("o valor \"%1\" da coluna %2 não é %3")
                         .arg(isNumber ? numberText(received.toDouble()) : text, target.name, QLatin1String(what));
        return std::nullopt;
    };
    switch (target.kind) {
    case ColumnInfo::Kind::Integer:
    case ColumnInfo::Kind::BigInt:
    case ColumnInfo::Kind::Boolean: {
        const std::optional<double> number = isNumber ? std::optional<double>(received.toDouble()) : parseNumber(text);
        // "12,0" passes as 12 and "12,5" fails. The limit lies just under 2^53, up to which a
        // double holds every whole number exactly, so the cast below loses nothing.
        if (!number || *number != std::floor(*number) || std::fabs(*number) > 9.0e15)
            return fail("um número inteiro");
        if (target.kind == ColumnInfo::Kind::Integer && std::fabs(*number) > 2147483647.0)
            return fail("um número inteiro");
        return QVariant(static_cast<qlonglong>(*number));
    }
    case ColumnInfo::Kind::Float: {
        const std::optional<double> number = isNumber ? std::optional<double>(received.toDouble()) : parseNumber(text);
        if (!number)
            return fail("um número");
        return QVariant(*number);
    }
    case ColumnInfo::Kind::DateTime:
    case ColumnInfo::Kind::Date: {
        if (isNumber)
            return QVariant(fromSerial(received.toDouble()));
        const std::optional<QDateTime> when = parseDateTime(text);
        if (!when)
            return fail("uma data");
        return QVariant(*when);
    }
    case ColumnInfo::Kind::Time: {
        // The whole days are dropped: 2.25 gives 06:00.
        if (isNumber)
            return QVariant(fromSerial(received.toDouble()).time());
        const QTime time = QTime::fromString(text.trimmed(), QStringLiteral("HH:mm:ss"));
        if (!time.isValid())
            return fail("uma hora");
        return QVariant(time);
    }
    case ColumnInfo::Kind::BinaryBlob:
        return fail("aceito (coluna binária)");
    case ColumnInfo::Kind::Text:
    case ColumnInfo::Kind::TextBlob:
        break;
    }
    // A number cell meant for a text column is stored as its digits, 1234.5 as "1234,5".
    if (isNumber)
        return QVariant(numberText(received.toDouble()));
    return QVariant(text);
}

} // namespace pdv
