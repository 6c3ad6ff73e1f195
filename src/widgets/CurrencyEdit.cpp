#include "widgets/CurrencyEdit.h"

#include "platform/text/FormatFloat.h"
#include "platform/text/NumberParsing.h"

#include "platform/ui/Dialogs.h"

#include <QKeyEvent>
#include <QValidator>

namespace pdv {

namespace {

// Digits with the decimal comma and the thousands point, and a minus in
// front: a text on its way to an amount. A half-typed amount is accepted
// as the box always did (it reads as zero until it is one).
class MoneyValidator final : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int&) const override
    {
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            if (!c.isDigit() && c != u',' && c != u'.' && !(c == u'-' && i == 0))
                return Invalid;
            if (c.isDigit() && c.unicode() > u'9')
                return Invalid; // other scripts' digits
        }
        return Acceptable;
    }
};

} // namespace

CurrencyEdit::CurrencyEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new MoneyValidator(this));
    // Queued: the refused key press ends before the message box opens; keys
    // refused before it opens are told once.
    connect(this, &QLineEdit::inputRejected, this, [this] {
        if (m_refusalPending)
            return;
        m_refusalPending = true;
        QMetaObject::invokeMethod(this, [this] {
            m_refusalPending = false;
            Dialogs::instance().message(RefusalMessage(), Dialogs::Kind::Warning);
        }, Qt::QueuedConnection);
    });
    setValue(Currency());
}

QString CurrencyEdit::RefusalMessage()
{
    return QStringLiteral("Informe apenas o valor: números e a vírgula dos centavos.");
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
