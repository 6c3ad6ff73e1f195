#include "AmountInWordsText.h"

#include "platform/text/Extenso.h"
#include "platform/text/FormatFloat.h"

namespace pdv {

QString AmountInWordsText(Currency amount)
{
    const bool negative = amount < Currency();
    const QString figure = FormatFloat(QStringLiteral("0.00"), negative ? -amount : amount);
    TExtenso extenso;
    extenso.setNumero(figure);
    // An amount that rounds to 0,00 has no words and no sign.
    if (negative && !extenso.extenso().isEmpty())
        return QLatin1Char('(') + extenso.extenso() + QStringLiteral(" negativo)");
    return QLatin1Char('(') + extenso.extenso() + QLatin1Char(')');
}

} // namespace pdv
