#pragma once

#include <QChar>
#include <QString>

namespace pdv {

// The separators and date picture every text of the program is shown and
// read with. The defaults are the process-wide formats of the point of sale
// (Brazilian usage); a caller passes another set only for a file format that
// needs one. Formatting code takes this as an argument instead of reading a
// global, so tests and exports can choose.
struct FormatSettings {
    QString currencySymbol;             // none: amounts carry no "R$"
    QChar thousandSeparator = u'.';
    QChar decimalSeparator = u',';
    int currencyDecimals = 2;
    QChar dateSeparator = u'/';
    // Picture letters as the program's pictures write them: d, dd, m, mm,
    // yy, yyyy; "/" stands for dateSeparator.
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
    QChar timeSeparator = u':';

    // The program's standard set (the values above).
    static const FormatSettings& standard();
};

} // namespace pdv
