#include "platform/text/TaxpayerNumbers.h"

#include <optional>

namespace pdv {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isCnpjCharacter(QChar c)
{
    return isDigit(c) || (c >= u'A' && c <= u'Z');
}

// The bare characters of `text` when it is either `size` bare characters
// or the punctuated form `mask` ("9" a digit, "X" a character `accepted`
// takes, anything else literal); upper-cased.
std::optional<QString> bareForm(const QString& text, const QString& mask, bool (*accepted)(QChar))
{
    const qsizetype size = mask.count(u'9') + mask.count(u'X');
    const bool bare = text.size() == size;
    if (!bare && text.size() != mask.size())
        return std::nullopt;
    QString characters;
    qsizetype place = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i].toUpper();
        const QChar kind = bare ? QChar() : mask[i];
        if (!bare && kind != u'9' && kind != u'X') {
            if (c != kind)
                return std::nullopt;
            continue;
        }
        // In the bare form the place's kind comes from the mask's own order.
        const bool digitPlace = bare ? place >= size - 2 : kind == u'9';
        if (digitPlace ? !isDigit(c) : !accepted(c))
            return std::nullopt;
        characters += c;
        ++place;
    }
    return characters;
}

int cpfCheckDigit(const QString& digits, int count)
{
    int sum = 0;
    for (int i = 0; i < count; ++i)
        sum += (digits[i].unicode() - u'0') * (count + 1 - i);
    const int remainder = sum % 11;
    return remainder < 2 ? 0 : 11 - remainder;
}

int digitAt(const QString& text, qsizetype i)
{
    return text[i].unicode() - u'0';
}

} // namespace

int Modulo11CheckDigit(QStringView text)
{
    if (text.isEmpty())
        return -1;
    int sum = 0;
    int weight = 2;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (!isCnpjCharacter(text[i]))
            return -1;
        sum += (text[i].unicode() - 48) * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    const int remainder = sum % 11;
    return remainder < 2 ? 0 : 11 - remainder;
}

bool IsValidCpf(const QString& text)
{
    const auto digits = bareForm(text, QStringLiteral("999.999.999-99"), isDigit);
    if (!digits)
        return false;
    return cpfCheckDigit(*digits, 9) == digitAt(*digits, 9) && cpfCheckDigit(*digits, 10) == digitAt(*digits, 10);
}

bool IsValidCnpj(const QString& text)
{
    const auto characters = bareForm(text, QStringLiteral("XX.XXX.XXX/XXXX-99"), isCnpjCharacter);
    if (!characters)
        return false;
    const QStringView cnpj(*characters);
    return Modulo11CheckDigit(cnpj.first(12)) == digitAt(*characters, 12)
        && Modulo11CheckDigit(cnpj.first(13)) == digitAt(*characters, 13);
}

QString CnpjCharacters(const QString& text)
{
    QString characters;
    for (const QChar c : text) {
        const QChar upper = c.toUpper();
        if (isCnpjCharacter(upper) && c.unicode() < 128)
            characters += upper;
    }
    return characters;
}

QString FormatCnpj(const QString& text)
{
    const QString c = CnpjCharacters(text);
    if (c.size() != 14)
        return text.trimmed();
    return c.mid(0, 2) + u'.' + c.mid(2, 3) + u'.' + c.mid(5, 3) + u'/' + c.mid(8, 4) + u'-' + c.mid(12, 2);
}

} // namespace pdv
