#include "platform/text/Extenso.h"

#include <QStringList>
#include <optional>

namespace pdv {

namespace {

// Index 0 of each table is the empty word; every word ends in one blank.
const QStringList& unitWords()
{
    static const QStringList words{QString(), QStringLiteral("um "), QStringLiteral("dois "),
        QStringLiteral("três "), QStringLiteral("quatro "), QStringLiteral("cinco "), QStringLiteral("seis "),
        QStringLiteral("sete "), QStringLiteral("oito "), QStringLiteral("nove ")};
    return words;
}

const QStringList& tenWords()
{
    static const QStringList words{QString(), QStringLiteral("dez "), QStringLiteral("vinte "),
        QStringLiteral("trinta "), QStringLiteral("quarenta "), QStringLiteral("cinqüenta "),
        QStringLiteral("sessenta "), QStringLiteral("setenta "), QStringLiteral("oitenta "),
        QStringLiteral("noventa ")};
    return words;
}

const QStringList& hundredWords()
{
    static const QStringList words{QString(), QStringLiteral("cem "), QStringLiteral("duzentos "),
        QStringLiteral("trezentos "), QStringLiteral("quatrocentos "), QStringLiteral("quinhentos "),
        QStringLiteral("seiscentos "), QStringLiteral("setecentos "), QStringLiteral("oitocentos "),
        QStringLiteral("novecentos ")};
    return words;
}

const QStringList& teenWords()
{
    static const QStringList words{QStringLiteral("dez "), QStringLiteral("onze "), QStringLiteral("doze "),
        QStringLiteral("treze "), QStringLiteral("quatorze "), QStringLiteral("quinze "),
        QStringLiteral("dezesseis "), QStringLiteral("dezessete "), QStringLiteral("dezoito "),
        QStringLiteral("dezenove ")};
    return words;
}

int digitAt(const QString& text, qsizetype index)
{
    return text[index].unicode() - u'0';
}

QString pair(const QString& digits)
{
    const int tens = digitAt(digits, 0);
    const int units = digitAt(digits, 1);
    if (tens == 1)
        return teenWords()[units];
    if (units == 0)
        return tenWords()[tens];
    if (tens == 0)
        return unitWords()[units];
    return tenWords()[tens] + QStringLiteral("e ") + unitWords()[units];
}

// One to three digits.
QString group(const QString& digits)
{
    if (digits.size() == 1)
        return unitWords()[digitAt(digits, 0)];
    if (digits.size() == 2)
        return pair(digits);
    const int hundreds = digitAt(digits, 0);
    const QString rest = digits.mid(1);
    if (rest == QLatin1String("00"))
        return hundredWords()[hundreds];
    if (hundreds == 1)
        return QStringLiteral("cento e ") + pair(rest);
    // A leading zero leaves "e " + the pair: "1025" reads "um mil e vinte e
    // cinco".
    return hundredWords()[hundreds] + QStringLiteral("e ") + pair(rest);
}

// Four to six digits.
QString thousands(const QString& digits)
{
    const QString leading = digits.left(digits.size() - 3);
    const QString last = digits.right(3);
    bool allZeros = true;
    for (QChar c : leading)
        allZeros = allZeros && c == u'0';
    if (allZeros)
        return group(last);
    return group(leading) + QStringLiteral("mil ") + group(last);
}

// The amount with exactly two decimals after the comma, or nullopt when the
// text is not digits with at most one comma and a digit before it.
std::optional<QString> normalised(const QString& text)
{
    int commas = 0;
    for (QChar c : text) {
        if (c == u',')
            ++commas;
        else if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    const qsizetype comma = text.indexOf(u',');
    if (commas > 1 || comma == 0 || text.isEmpty())
        return std::nullopt;
    if (comma < 0)
        return text + QStringLiteral(",00");
    const qsizetype decimals = text.size() - comma - 1;
    if (decimals == 0)
        return text + QStringLiteral("00");
    if (decimals == 1)
        return text + u'0';
    return text.left(comma + 3);
}

// Compares digit text with a small number without converting, so that any
// length of digits works.
bool digitsEqual(const QString& digits, char value)
{
    qsizetype i = 0;
    while (i < digits.size() - 1 && digits[i] == u'0')
        ++i;
    return digits.size() - i == 1 && digits[i] == QLatin1Char(value);
}

} // namespace

TExtenso::TExtenso()
    : m_numero(QStringLiteral("0,00"))
    , m_moeda(QStringLiteral("Real"))
    , m_pluralMoeda(QStringLiteral("Reais"))
    , m_fracao(QStringLiteral("centavo"))
    , m_pluralFracao(QStringLiteral("centavos"))
{
}

bool TExtenso::setNumero(const QString& numero)
{
    const auto number = normalised(numero);
    if (!number)
        return false;
    m_numero = *number;
    recompute();
    return true;
}

void TExtenso::setMoeda(const QString& moeda)
{
    m_moeda = moeda;
    recompute();
}

void TExtenso::setPluralMoeda(const QString& pluralMoeda)
{
    m_pluralMoeda = pluralMoeda;
    recompute();
}

void TExtenso::setFracao(const QString& fracao)
{
    m_fracao = fracao;
    recompute();
}

void TExtenso::setPluralFracao(const QString& pluralFracao)
{
    m_pluralFracao = pluralFracao;
    recompute();
}

void TExtenso::recompute()
{
    if (m_numero == QLatin1String("0,00")) {
        m_extenso.clear();
        return;
    }
    const qsizetype comma = m_numero.indexOf(u',');
    const QString integer = m_numero.left(comma);
    const QString cents = m_numero.mid(comma + 1);

    QString words;
    if (integer.size() <= 3)
        words = group(integer);
    else if (integer.size() <= 6)
        words = thousands(integer);
    else
        words = m_numero;

    const bool integerIsZero = digitsEqual(integer, '0');
    const bool singular = integerIsZero || digitsEqual(integer, '1');
    words += (singular ? m_moeda : m_pluralMoeda) + u' ';

    if (cents != QLatin1String("00")) {
        const bool oneCent = cents == QLatin1String("01");
        if (!integerIsZero)
            words += oneCent ? QStringLiteral("e um ") + m_fracao : QStringLiteral("e ") + group(cents) + m_pluralFracao;
        else
            words = oneCent ? QStringLiteral("um ") + m_fracao : group(cents) + m_pluralFracao;
    }
    m_extenso = words;
}

} // namespace pdv
