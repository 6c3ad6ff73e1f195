#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace pdv {

// A worksheet file in the BIFF record stream of the head office's
// spreadsheet exchange: no compound-document container, the records of one
// BIFF4 worksheet from BOF to EOF. Each record is a 16-bit identifier, a
// 16-bit length and that many bytes, little-endian.
//
// Written records, in order:
//   BOF (0x0409, BIFF4 worksheet), FORMAT (0x041E) for the formats below,
//   DIMENSIONS (0x0200), then one cell per value row by row: BLANK
//   (0x0201), INTEGER (0x0002, the small unsigned integer record whose cell
//   attributes carry the format), NUMBER (0x0203, an 8-byte IEEE double),
//   LABEL (0x0204, at most 255 Windows-1252 characters), and EOF (0x000A).
// The cells' format index is the FORMAT record's position, there being no
// XF records in so small a file.
//
// These numbers are the file format shared with the head office and with
// spreadsheet programs: never change them.
class BiffWorksheetWriter {
public:
    enum Format { General = 0, Date = 1, Time = 2, DateTime = 3, Money = 4 };

    // Cells must come row by row, left to right; row 0 holds the names.
    void blank(int row, int column);
    // 0 to 65535; with Date the value is a day number from 30 December 1899.
    void integer(int row, int column, quint16 value, Format format = General);
    void number(int row, int column, double value, Format format = General);
    // Cut to 255 characters; characters without a Windows-1252 byte become "?".
    void label(int row, int column, const QString& text);

    // The complete stream. Fails (nullopt, `error` set) when a row or column
    // lies beyond what the format can address (65 535 rows, 256 columns).
    std::optional<QByteArray> finish(QString* error = nullptr) const;

    static constexpr int MaxLabel = 255;
    static constexpr int MaxRows = 65535;
    static constexpr int MaxColumns = 256;

private:
    void cellHeader(quint16 id, quint16 length, int row, int column);
    void note(int row, int column);

    QByteArray m_cells;
    int m_rows = 0;
    int m_columns = 0;
    bool m_outOfRange = false;
};

// Reads a worksheet stream: the BIFF2 to BIFF5 cell records (BLANK,
// INTEGER, NUMBER, RK, LABEL in their old and new forms) between the first
// BOF and its EOF. A cell is a null QVariant (blank or absent), a double or
// a QString (Windows-1252 decoded).
class BiffWorksheetReader {
public:
    struct Sheet {
        // The rows holding at least one cell, in order (the first holds the
        // names); every row as wide as the widest.
        std::vector<std::vector<QVariant>> rows;
    };
    // Fails (nullopt, `error` in Portuguese) when the bytes do not start
    // with a BOF, a record runs past the end of the bytes, a cell lies out of
    // the format's range or no EOF closes the sheet.
    static std::optional<Sheet> read(const QByteArray& bytes, QString* error = nullptr);
};

} // namespace pdv
