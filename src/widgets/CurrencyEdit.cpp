#include "widgets/CurrencyEdit.h"

#include "platform/text/FormatFloat.h"
#include "platform/text/NumberParsing.h"

#include <QKeyEvent>

namespace pdv {

CurrencyEdit::CurrencyEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValue(Currency());
}

Currency CurrencyEdit::value() const
{
    return ParseCurrency(text()).value_or(Currency());
}

void CurrencyEdit::setValue(Currency amount)
{
    setText(FormatFloat(QStringLiteral("0.00"), amount));
}

void CurrencyEdit::keyPressEvent(QKeyEvent* event)
{
    if (!isReadOnly() && event->text() == QLatin1String(".")) {
        insert(QStringLiteral(","));
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CurrencyEdit::focusOutEvent(QFocusEvent* event)
{
    // Leaving the box shows what will be stored.
    if (!isReadOnly())
        setValue(value());
    QLineEdit::focusOutEvent(event);
}

} // namespace pdv
