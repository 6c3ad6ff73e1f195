#pragma once

#include "platform/db/ColumnInfo.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace pdv {

class BiffWorksheetWriter;

// How one value travels in the head office's data files, both ways.
//
// Written: a null value, a number equal to zero and the zero date (30
// December 1899) are empty fields or BLANK cells. Numbers use "," as
// decimal separator and no thousands separator. A date-time whose time is
// 00:00:00 is a date ("dd/mm/yyyy"; an INTEGER cell holding the day number
// from 30 December 1899, as spreadsheets count), any other date-time is
// "dd/mm/yyyy hh:mm:ss" (a NUMBER cell: days and the fraction of the day).
// Texts go as they are in text files; a worksheet cell holds at most 255
// characters.
//
// Read: an empty field or cell stores null; everything else is converted to
// the kind of the target column, and a value that does not convert is an
// error naming the value.
class ExchangeValue {
public:
    static QString text(const QVariant& value);
    static void cell(BiffWorksheetWriter& sheet, int row, int column, const QVariant& value, const ColumnInfo& info);

    // `received` is a QString (text files, LABEL cells), a double (number
    // cells) or null.
    static std::optional<QVariant> parse(const QVariant& received, const ColumnInfo& target, QString* error);

    // The day numbers of worksheets.
    static QDate dayZero() { return QDate(1899, 12, 30); }
};

} // namespace pdv
