/*
 * Brings tab-separated text and worksheets into one shape, a header plus rows with their source
 * numbers, so that TableMerge needn't know the format. Text fields stay strings, while worksheet
 * cells keep the types their reader gave them.
 */
#include "ReceivedTable.h"

#include "platform/archive/BiffWorksheet.h"
#include "platform/archive/TabText.h"

namespace pdv {

namespace {

// Null cells and strings of nothing but blanks count as empty; a number does not, even 0.
bool isEmptyRow(const std::vector<QVariant>& row)
{
    for (const QVariant& value : row)
        if (!value.isNull() && !(value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()))
            return false;
    return true;
}

} // namespace

std::optional<ReceivedTable> ReceivedTable::read(const QByteArray& bytes, Format format, QString* error)
{
    ReceivedTable table;
    if (format == Format::Text) {
        TabText::Table text = TabText::read(bytes);
        table.columns = text.columns;
        for (size_t i = 0; i < text.rows.size(); ++i) {
            std::vector<QVariant> row;
            row.reserve(static_cast<size_t>(text.rows[i].size()));
            for (const QString& field : text.rows[i])
                row.emplace_back(field);
            table.rows.push_back(std::move(row));
            table.rowNumbers.push_back(text.lineNumbers[i]);
        }
    } else {
        std::optional<BiffWorksheetReader::Sheet> sheet = BiffWorksheetReader::read(bytes, error);
        if (!sheet)
            return std::nullopt;
        bool header = true;
        int number = 0;
        for (std::vector<QVariant>& row : sheet->rows) {
            // Counted before blank rows are skipped, so numbers match the sheet: with the header
            // in row 1 and row 2 blank, the first data row is reported as 3.
            ++number;
            if (isEmptyRow(row))
                continue;
            if (header) {
                for (const QVariant& name : row)
                    table.columns << name.toString().trimmed();
                header = false;
                continue;
            }
            table.rows.push_back(std::move(row));
            table.rowNumbers.push_back(number);
        }
    }
    // Also reached by a worksheet whose rows are all blank, since no header was found.
    if (table.columns.isEmpty()) {
        if (error)
            *error = QStringLiteral("o arquivo está vazio");
        return std::nullopt;
    }
    return table;
}

} // namespace pdv
