#include "NamedParameters.h"

namespace pdv {

namespace {

bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isNamePart(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

} // namespace

NamedParameters NamedParameters::parse(const QString& statement)
{
    NamedParameters out;
    out.sql.reserve(statement.size());
    const qsizetype n = statement.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = statement.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Copy the quoted part whole; a doubled quote stays inside it.
            qsizetype j = i + 1;
            while (j < n) {
                if (statement.at(j) == c) {
                    if (j + 1 < n && statement.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out.sql += statement.mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char('-') && i + 1 < n && statement.at(i + 1) == QLatin1Char('-')) {
            qsizetype j = statement.indexOf(QLatin1Char('\n'), i);
            if (j < 0)
                j = n - 1;
            out.sql += statement.mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && statement.at(i + 1) == QLatin1Char('*')) {
            qsizetype j = statement.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n - 1 : j + 1;
            out.sql += statement.mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameStart(statement.at(i + 1))) {
            qsizetype j = i + 1;
            while (j < n && isNamePart(statement.at(j)))
                ++j;
            out.names << statement.mid(i + 1, j - i - 1).toUpper();
            out.sql += QLatin1Char('?');
            i = j - 1;
        } else {
            out.sql += c;
        }
    }
    return out;
}

} // namespace pdv
