#include "platform/text/FormatFloat.h"

#include "platform/text/DecimalNumber.h"

#include <QStringList>

#include <vector>

namespace pdv {

namespace {

struct PictureToken {
    enum class Kind { IntegerDigit, DecimalPoint, FractionDigit, Literal };
    Kind kind;
    QString literal;
};

// One section of a picture, scanned once into tokens and digit counts.
struct Picture {
    std::vector<PictureToken> tokens;
    bool grouping = false;
    int integerPlaceholders = 0;
    int minimumIntegerDigits = 0;  // from the first "0" to the point
    int maximumDecimals = 0;
    int minimumDecimals = 0;       // up to the last "0" after the point
};

QStringList splitSections(const QString& picture)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : picture) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

Picture scanSection(const QString& section)
{
    Picture picture;
    bool afterPoint = false;
    int firstZero = -1; // index among integer placeholders
    QString literal;
    auto flushLiteral = [&] {
        if (!literal.isEmpty()) {
            picture.tokens.push_back({PictureToken::Kind::Literal, literal});
            literal.clear();
        }
    };
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = section.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? section.size() : end;
            literal += section.mid(i + 1, stop - i - 1);
            i = stop;
        } else if (c == u'0' || c == u'#') {
            flushLiteral();
            if (afterPoint) {
                ++picture.maximumDecimals;
                if (c == u'0')
                    picture.minimumDecimals = picture.maximumDecimals;
                picture.tokens.push_back({PictureToken::Kind::FractionDigit, {}});
            } else {
                if (c == u'0' && firstZero < 0)
                    firstZero = picture.integerPlaceholders;
                ++picture.integerPlaceholders;
                picture.tokens.push_back({PictureToken::Kind::IntegerDigit, {}});
            }
        } else if (c == u'.' && !afterPoint) {
            flushLiteral();
            afterPoint = true;
            picture.tokens.push_back({PictureToken::Kind::DecimalPoint, {}});
        } else if (c == u',') {
            picture.grouping = true;
        } else {
            literal += c;
        }
    }
    flushLiteral();
    if (firstZero >= 0)
        picture.minimumIntegerDigits = picture.integerPlaceholders - firstZero;
    return picture;
}

QString render(const Picture& picture, const DecimalNumber& rounded, bool minus, const FormatSettings& settings)
{
    std::string fraction = rounded.fractionDigits();
    while (static_cast<int>(fraction.size()) > picture.minimumDecimals && fraction.back() == '0')
        fraction.pop_back();
    std::string digits = rounded.integerDigits();
    if (static_cast<int>(digits.size()) < picture.minimumIntegerDigits)
        digits.insert(0, static_cast<size_t>(picture.minimumIntegerDigits) - digits.size(), '0');
    const int digitCount = static_cast<int>(digits.size());

    QString out;
    if (minus)
        out += u'-';
    // `position` counts from the right: 0 is the units digit.
    auto putDigit = [&](int position) {
        out += QLatin1Char(digits[static_cast<size_t>(digitCount - 1 - position)]);
        if (picture.grouping && position > 0 && position % 3 == 0)
            out += settings.thousandSeparator;
    };
    auto putAllIntegerDigitsFrom = [&](int lowestPosition) {
        for (int position = digitCount - 1; position >= lowestPosition; --position)
            putDigit(position);
    };

    int integerSeen = 0;
    int fractionSeen = 0;
    for (const PictureToken& token : picture.tokens) {
        switch (token.kind) {
        case PictureToken::Kind::IntegerDigit: {
            const int position = picture.integerPlaceholders - 1 - integerSeen;
            if (integerSeen == 0)
                putAllIntegerDigitsFrom(position); // overflow digits go to the first placeholder
            else if (position < digitCount)
                putDigit(position);
            ++integerSeen;
            break;
        }
        case PictureToken::Kind::DecimalPoint:
            if (picture.integerPlaceholders == 0)
                putAllIntegerDigitsFrom(0);
            if (!fraction.empty())
                out += settings.decimalSeparator;
            break;
        case PictureToken::Kind::FractionDigit:
            if (fractionSeen < static_cast<int>(fraction.size()))
                out += QLatin1Char(fraction[static_cast<size_t>(fractionSeen)]);
            ++fractionSeen;
            break;
        case PictureToken::Kind::Literal:
            out += token.literal;
            break;
        }
    }
    return out;
}

QString formatDecimal(const QString& pictureText, const DecimalNumber& value, const FormatSettings& settings)
{
    if (pictureText.isEmpty()) {
        std::string fraction = value.fractionDigits();
        while (!fraction.empty() && fraction.back() == '0')
            fraction.pop_back();
        const DecimalNumber shortest = DecimalNumber::fromDigits(value.isNegative(), value.integerDigits(), fraction);
        QString plain = QString::fromStdString(shortest.toPlainText());
        plain.replace(u'.', settings.decimalSeparator);
        return plain;
    }
    const QStringList sections = splitSections(pictureText);
    auto sectionOrFirst = [&](int index) {
        return index < sections.size() && !sections[index].isEmpty() ? sections[index] : sections[0];
    };
    const bool hasNegativeSection = sections.size() > 1 && !sections[1].isEmpty();
    const bool hasZeroSection = sections.size() > 2 && !sections[2].isEmpty();

    const bool negative = value.isNegative();
    Picture picture = scanSection(negative ? sectionOrFirst(1) : sections[0]);
    DecimalNumber rounded = value.rounded(picture.maximumDecimals);
    if (rounded.isZero()) {
        // Zero, or a value too small to show: the zero section, else the
        // positive one, and never a minus sign.
        picture = scanSection(hasZeroSection ? sections[2] : sections[0]);
        return render(picture, DecimalNumber().rounded(picture.maximumDecimals), false, settings);
    }
    return render(picture, rounded, negative && !hasNegativeSection, settings);
}

} // namespace

QString FormatFloat(const QString& picture, double value, const FormatSettings& settings)
{
    const auto decimal = DecimalNumber::fromDouble(value);
    if (!decimal) {
        if (value != value)
            return QStringLiteral("NAN");
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    }
    return formatDecimal(picture, *decimal, settings);
}

QString FormatFloat(const QString& picture, Currency value, const FormatSettings& settings)
{
    return formatDecimal(picture, DecimalNumber::fromScaled(value.units(), 4), settings);
}

} // namespace pdv
