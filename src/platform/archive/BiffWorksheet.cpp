/*
 * Writes and reads one worksheet as a flat stream of BIFF records. The writer's cell methods
 * append finished records to m_cells while note() tracks the extent and remembers a cell out of
 * range; finish() then puts the header records before those cells and the end record after them.
 * The reader walks the stream record by record, collects cells in a sparse map, and builds rows of
 * equal width once the closing EOF has been seen.
 */
#include "BiffWorksheet.h"

#include "platform/text/Win1252.h"

#include <QtEndian>
#include <cstring>
#include <map>

namespace pdv {

namespace {

// The cell layouts differ by generation. After row and column, Blank2, Integer2, Number2 and
// Label2 have three attribute bytes, so what follows starts at offset 7; Blank, Number, Label and
// Rk have a two-byte index, so it starts at offset 6.
enum : quint16 {
    BofBiff2 = 0x0009,
    BofBiff3 = 0x0209,
    BofBiff4 = 0x0409,
    BofBiff5 = 0x0809,
    Eof = 0x000A,
    Dimensions = 0x0200,
    Format4 = 0x041E,
    Blank2 = 0x0001,
    Integer2 = 0x0002,
    Number2 = 0x0003,
    Label2 = 0x0004,
    Blank = 0x0201,
    Number = 0x0203,
    Label = 0x0204,
    Rk = 0x027E,
};

void put16(QByteArray& out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void putRecord(QByteArray& out, quint16 id, const QByteArray& data)
{
    put16(out, id);
    put16(out, static_cast<quint16>(data.size()));
    out += data;
}

// The order must match the Format enum, since a cell refers to its picture by position: Money is
// 4, the fifth entry.
const char* const FormatPictures[] = {"General", "dd/mm/yyyy", "hh:mm:ss", "dd/mm/yyyy hh:mm:ss", "#,##0.00"};

quint16 get16(const char* p) { return qFromLittleEndian<quint16>(p); }

// Bit 1 selects a signed 30-bit integer, otherwise the upper 30 bits are the top of a double whose
// other bits are zero; bit 0 divides by 100. For example, 49383 is 12345 * 4 + 3, so it gives
// 12345 / 100 = 123.45, while 0x3FF00000 gives 1.0.
double rkValue(quint32 rk)
{
    double value;
    if (rk & 2) {
        value = static_cast<double>(static_cast<qint32>(rk) >> 2);
    } else {
        const quint64 bits = static_cast<quint64>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 1) ? value / 100.0 : value;
}

} // namespace

// The extent is kept as one past the highest index. A bad position is only remembered here, so the
// cell methods need no error result; finish() refuses the whole sheet, and coordinates narrowed to
// 16 bits never leave the writer.
void BiffWorksheetWriter::note(int row, int column)
{
    if (row < 0 || row >= MaxRows || column < 0 || column >= MaxColumns)
        m_outOfRange = true;
    m_rows = std::max(m_rows, row + 1);
    m_columns = std::max(m_columns, column + 1);
}

// The length counts the four bytes of row and column written here, so the caller must append
// exactly length - 4 more. For number() that is 14 - 4 = 10: two for the format and eight for the
// double.
void BiffWorksheetWriter::cellHeader(quint16 id, quint16 length, int row, int column)
{
    note(row, column);
    put16(m_cells, id);
    put16(m_cells, length);
    put16(m_cells, static_cast<quint16>(row));
    put16(m_cells, static_cast<quint16>(column));
}

void BiffWorksheetWriter::blank(int row, int column)
{
    cellHeader(Blank, 6, row, column);
    put16(m_cells, General);
}

void BiffWorksheetWriter::integer(int row, int column, quint16 value, Format format)
{
    cellHeader(Integer2, 9, row, column);
    // Cell attributes of the old record: XF index, then the format index
    // in the low six bits of the second byte.
    m_cells.append(char(0));
    m_cells.append(char(format & 0x3F));
    m_cells.append(char(0));
    put16(m_cells, value);
}

void BiffWorksheetWriter::number(int row, int column, double value, Format format)
{
    cellHeader(Number, 14, row, column);
    put16(m_cells, static_cast<quint16>(format));
    char b[8];
    qToLittleEndian(value, b);
    m_cells.append(b, 8);
}

void BiffWorksheetWriter::label(int row, int column, const QString& text)
{
    // The first cut limits the text to be encoded, the second the bytes, because the record's
    // length field counts bytes.
    const QByteArray bytes = Win1252::encode(text.left(MaxLabel)).left(MaxLabel);
    cellHeader(Label, static_cast<quint16>(8 + bytes.size()), row, column);
    put16(m_cells, General);
    put16(m_cells, static_cast<quint16>(bytes.size()));
    m_cells += bytes;
}

std::optional<QByteArray> BiffWorksheetWriter::finish(QString* error) const
{
    if (m_outOfRange) {
        if (error)
            *error = QStringLiteral("a planilha passa de %1 linhas ou %2 colunas").arg(MaxRows).arg(MaxColumns);
        return std::nullopt;
    }
    QByteArray out;
    QByteArray bof;
    put16(bof, 0);      // version field, unused in BIFF4
    put16(bof, 0x0010); // worksheet
    put16(bof, 0);
    putRecord(out, BofBiff4, bof);
    for (const char* picture : FormatPictures) {
        QByteArray format;
        put16(format, 0);
        const QByteArray text(picture);
        // The picture's length takes a single byte, so a picture may not exceed 255 characters.
        format.append(char(text.size()));
        format += text;
        putRecord(out, Format4, format);
    }
    QByteArray dimensions;
    put16(dimensions, 0);
    // Bounds are the first index and one past the last: ten rows by three columns are written as
    // 0, 10, 0, 3, then a reserved zero. MaxRows keeps the row bound within 16 bits.
    put16(dimensions, static_cast<quint16>(m_rows));
    put16(dimensions, 0);
    put16(dimensions, static_cast<quint16>(m_columns));
    put16(dimensions, 0);
    putRecord(out, Dimensions, dimensions);
    out += m_cells;
    putRecord(out, Eof, {});
    return out;
}

std::optional<BiffWorksheetReader::Sheet> BiffWorksheetReader::read(const QByteArray& bytes, QString* error)
{
    const auto fail = [&](const QString& why) -> std::optional<Sheet> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    if (size < 4)
        return fail(QStringLiteral("a planilha está vazia ou cortada"));
    const quint16 firstId = get16(data);
    if (firstId != BofBiff2 && firstId != BofBiff3 && firstId != BofBiff4 && firstId != BofBiff5)
        return fail(QStringLiteral("o arquivo não começa como uma planilha (embaralhado com outra chave?)"));

    // Ordered maps let cells arrive in any order and still come out sorted; a repeated position
    // keeps the last value.
    std::map<int, std::map<int, QVariant>> cells;
    int width = 0;
    bool closed = false;
    qsizetype pos = 0;
    int depth = 0;
    while (pos + 4 <= size) {
        const quint16 id = get16(data + pos);
        const quint16 length = get16(data + pos + 2);
        const qsizetype body = pos + 4;
        // Checked before the body is touched, so the cases below need only compare their offsets
        // with the record's own length.
        if (body + length > size)
            return fail(QStringLiteral("um registro da planilha (posição %1) passa do fim do arquivo").arg(pos));
        const char* r = data + body;
        pos = body + length;
        const auto put = [&](const QVariant& value) -> bool {
            if (length < 4)
                return false;
            const int row = get16(r);
            const int column = get16(r + 2);
            if (column >= BiffWorksheetWriter::MaxColumns)
                return false;
            cells[row][column] = value;
            width = std::max(width, column + 1);
            return true;
        };
        bool ok = true;
        switch (id) {
        case BofBiff2:
        case BofBiff3:
        case BofBiff4:
        case BofBiff5:
            ++depth;
            break;
        case Eof:
            // Nested BOF and EOF pairs are counted: for BOF, BOF, EOF, EOF the depth goes 1, 2, 1,
            // 0, and only the last EOF closes the sheet.
            closed = --depth <= 0;
            break;
        case Blank2:
            // A blank cell is stored as a null value, so it still makes its row exist and counts
            // towards the width.
            ok = length >= 7 && put(QVariant());
            break;
        case Blank:
            ok = length >= 6 && put(QVariant());
            break;
        case Integer2:
            ok = length >= 9 && put(double(get16(r + 7)));
            break;
        case Number2:
            ok = length >= 15 && put(qFromLittleEndian<double>(r + 7));
            break;
        case Number:
            ok = length >= 14 && put(qFromLittleEndian<double>(r + 6));
            break;
        case Rk:
            ok = length >= 10 && put(rkValue(qFromLittleEndian<quint32>(r + 6)));
            break;
        case Label2: {
            // The length test must come before put(), whose argument reads as many bytes as the
            // text claims to have.
            ok = length >= 8 && 8 + static_cast<quint8>(r[7]) <= length
                 && put(Win1252::decode(QByteArray(r + 8, static_cast<quint8>(r[7]))));
            break;
        }
        case Label: {
            ok = length >= 8 && 8 + get16(r + 6) <= length && put(Win1252::decode(QByteArray(r + 8, get16(r + 6))));
            break;
        }
        // Records that carry no cell, such as FORMAT and DIMENSIONS, are passed over; the width
        // comes from the cells themselves.
        default:
            break;
        }
        if (!ok)
            return fail(QStringLiteral("registro 0x%1 da planilha malformado (posição %2)")
                            .arg(id, 4, 16, QLatin1Char('0'))
                            .arg(body - 4));
        if (closed)
            break;
    }
    if (!closed)
        return fail(QStringLiteral("a planilha está cortada: falta o registro de fim"));

    Sheet sheet;
    // Rows without a cell are empty rows, which every reader of the sheet
    // skips: they are left out rather than stored.
    for (const auto& [row, columns] : cells) {
        // Built only now because the width is final after the last record. With width 5 and cells
        // in columns 0 and 3, columns 1, 2 and 4 stay null.
        std::vector<QVariant> values(static_cast<size_t>(width));
        for (const auto& [column, value] : columns)
            values[static_cast<size_t>(column)] = value;
        sheet.rows.push_back(std::move(values));
    }
    return sheet;
}

} // namespace pdv
