/*
 * Converts between lists of fields and tab-separated Windows-1252 lines. Reading cuts the bytes at
 * line feeds, splits at tabs, then decodes and unquotes each field; the first line that is not
 * blank becomes the column names and later ones become rows.
 */
#include "TabText.h"

#include "platform/text/Win1252.h"

namespace pdv {

namespace {

// A lone quote mark is left as it is, hence the minimum of two characters. "a""b" in quotes comes
// out as a"b.
QString unquoted(const QString& field)
{
    if (field.size() >= 2 && field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"'))) {
        QString inner = field.mid(1, field.size() - 2);
        inner.replace(QLatin1String("\"\""), QLatin1String("\""));
        return inner;
    }
    return field;
}

} // namespace

QByteArray TabText::line(const QStringList& fields)
{
    QByteArray out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += '\t';
        QString field = fields[i];
        for (QChar& c : field)
            if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
                c = QLatin1Char(' ');
        out += Win1252::encode(field);
    }
    out += "\r\n";
    return out;
}

TabText::Table TabText::read(const QByteArray& bytes)
{
    Table table;
    bool header = true;
    int number = 0;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        // Counted before blank lines are skipped, so the numbers kept with the rows match the
        // file.
        ++number;
        QByteArray raw = bytes.mid(start, end - start);
        start = end + 1;
        if (raw.endsWith('\r'))
            raw.chop(1);
        // Tabs count as blanks here, so a line holding nothing but tabs is skipped as well.
        if (raw.trimmed().isEmpty())
            continue;
        QStringList fields;
        for (const QByteArray& part : raw.split('\t'))
            fields << unquoted(Win1252::decode(part));
        if (header) {
            for (QString& name : fields)
                name = name.trimmed();
            table.columns = fields;
            header = false;
        } else {
            table.rows.push_back(fields);
            table.lineNumbers.push_back(number);
        }
    }
    return table;
}

} // namespace pdv
