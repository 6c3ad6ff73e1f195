#include "platform/nfe/NfeAccessKey.h"

#include "platform/text/TaxpayerNumbers.h"

#include <QRegularExpression>

namespace pdv {

namespace {

bool allDigits(const QString& text)
{
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// The issuer's CNPJ in the key: twelve of [0-9A-Z] and two check digits
// (an issuer with a CPF: 000 + its eleven digits).
bool isKeyCnpj(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^[0-9A-Z]{12}[0-9]{2}$"));
    return form.match(text).hasMatch();
}

// 43 characters: cUF and AAMM digits, the CNPJ, then digits only.
bool isKeyBody(const QString& text)
{
    return text.size() == 43 && allDigits(text.left(6)) && isKeyCnpj(text.mid(6, 14)) && allDigits(text.mid(20));
}

QString zeroPad(qint64 value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// The first field out of range, in key order, as the operator reads it.
QString fieldError(const NfeAccessKeyFields& f)
{
    if (f.cUF < 11 || f.cUF > 53)
        return QStringLiteral("código da UF inválido (%1)").arg(f.cUF);
    if (f.year < 2000 || f.year > 2099 || f.month < 1 || f.month > 12)
        return QStringLiteral("mês de emissão inválido (%1/%2)").arg(f.month).arg(f.year);
    if (!isKeyCnpj(f.CNPJ))
        return QStringLiteral("CNPJ do emitente deve ter 14 caracteres, 12 letras ou dígitos e 2 dígitos (%1)")
            .arg(f.CNPJ);
    if (f.mod < 1 || f.mod > 99)
        return QStringLiteral("modelo inválido (%1)").arg(f.mod);
    if (f.serie < 0 || f.serie > 999)
        return QStringLiteral("série inválida (%1)").arg(f.serie);
    if (f.nNF < 1 || f.nNF > 999999999)
        return QStringLiteral("número da nota inválido (%1)").arg(f.nNF);
    if (f.tpEmis < 1 || f.tpEmis > 9)
        return QStringLiteral("tipo de emissão inválido (%1)").arg(f.tpEmis);
    if (f.cNF < 0 || f.cNF > 99999999)
        return QStringLiteral("código numérico inválido (%1)").arg(f.cNF);
    return {};
}

QString firstDigits(const NfeAccessKeyFields& f)
{
    return zeroPad(f.cUF, 2) + zeroPad(f.year % 100, 2) + zeroPad(f.month, 2) + f.CNPJ
        + zeroPad(f.mod, 2) + zeroPad(f.serie, 3) + zeroPad(f.nNF, 9) + zeroPad(f.tpEmis, 1)
        + zeroPad(f.cNF, 8);
}

} // namespace

std::optional<NfeAccessKey> NfeAccessKey::build(const NfeAccessKeyFields& fields, QString* error)
{
    const QString problem = fieldError(fields);
    if (!problem.isEmpty()) {
        if (error)
            *error = QStringLiteral("Chave de acesso: ") + problem + u'.';
        return std::nullopt;
    }
    const QString digits = firstDigits(fields);
    return NfeAccessKey(fields, digits + QString::number(checkDigit(digits)));
}

std::optional<NfeAccessKey> NfeAccessKey::parse(const QString& text)
{
    if (text.size() != 44 || !isKeyBody(text.left(43)) || !allDigits(text.right(1)))
        return std::nullopt;
    if (checkDigit(text.left(43)) != text.back().unicode() - u'0')
        return std::nullopt;
    NfeAccessKeyFields f;
    f.cUF = text.mid(0, 2).toInt();
    f.year = 2000 + text.mid(2, 2).toInt();
    f.month = text.mid(4, 2).toInt();
    f.CNPJ = text.mid(6, 14);
    f.mod = text.mid(20, 2).toInt();
    f.serie = text.mid(22, 3).toInt();
    f.nNF = text.mid(25, 9).toInt();
    f.tpEmis = text.mid(34, 1).toInt();
    f.cNF = text.mid(35, 8).toInt();
    if (!fieldError(f).isEmpty())
        return std::nullopt;
    return NfeAccessKey(f, text);
}

int NfeAccessKey::checkDigit(const QString& digits43)
{
    if (!isKeyBody(digits43))
        return -1;
    return Modulo11CheckDigit(digits43);
}

std::optional<NfeAccessKey> NfeAccessKey::withEmissionType(int tpEmis) const
{
    NfeAccessKeyFields fields = m_fields;
    fields.tpEmis = tpEmis;
    return build(fields);
}

} // namespace pdv
