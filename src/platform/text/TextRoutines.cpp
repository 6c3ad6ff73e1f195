#include "platform/text/TextRoutines.h"

#include "platform/text/DecimalNumber.h"

namespace pdv {

namespace {

bool isBlankOrControl(QChar c)
{
    return c.unicode() <= 0x20;
}

QString trimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlankOrControl(text[begin]))
        ++begin;
    while (end > begin && isBlankOrControl(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

QChar withoutAccent(QChar c)
{
    switch (c.unicode()) {
    case 0xC0: case 0xC1: case 0xC2: case 0xC3: case 0xC4: return u'A';
    case 0xC7: return u'C';
    case 0xC8: case 0xC9: case 0xCA: case 0xCB: return u'E';
    case 0xCC: case 0xCD: case 0xCE: case 0xCF: return u'I';
    case 0xD2: case 0xD3: case 0xD4: case 0xD5: case 0xD6: return u'O';
    case 0xD9: case 0xDA: case 0xDB: case 0xDC: return u'U';
    case 0xE0: case 0xE1: case 0xE2: case 0xE3: case 0xE4: return u'a';
    case 0xE7: return u'c';
    case 0xE8: case 0xE9: case 0xEA: case 0xEB: return u'e';
    case 0xEC: case 0xED: case 0xEE: case 0xEF: return u'i';
    case 0xF2: case 0xF3: case 0xF4: case 0xF5: case 0xF6: return u'o';
    case 0xF9: case 0xFA: case 0xFB: case 0xFC: return u'u';
    default: return c;
    }
}

} // namespace

QString PadRight(const QString& text, int width)
{
    if (width < 1)
        return QString();
    return trimBlanks(text).leftJustified(width, u' ', true);
}

QString PadLeft(const QString& text, int width)
{
    return trimBlanks(text).rightJustified(width < 0 ? 0 : width, u' ', false);
}

QString ZeroPad(const QString& text, int width)
{
    if (width < 1)
        return QString();
    return (QString(width, u'0') + text).right(width);
}

QString ZeroPad(qint64 number, int width)
{
    return ZeroPad(QString::number(number), width);
}

QString RepeatText(const QString& text, int count)
{
    return count < 1 ? QString() : text.repeated(count);
}

QString RemoveAccents(const QString& text)
{
    QString result = text;
    for (QChar& c : result)
        c = withoutAccent(c);
    return result;
}

QString DigitsOnly(const QString& text)
{
    QString digits;
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    return digits;
}

double DigitsToNumber(const QString& text)
{
    const QString digits = DigitsOnly(text);
    if (digits.isEmpty())
        return 0;
    return DecimalNumber::fromDigits(false, digits.toStdString(), {}).toDouble();
}

QString ReplaceChar(const QString& text, QChar from, QChar to)
{
    QString result = text;
    return result.replace(from, to);
}

QString ReplaceFirst(const QString& text, const QString& from, const QString& to)
{
    if (from.isEmpty())
        return text;
    const qsizetype at = text.indexOf(from);
    if (at < 0)
        return text;
    QString result = text;
    return result.replace(at, from.size(), to);
}

} // namespace pdv
