#include "platform/ui/StorableTextGuard.h"

#include "platform/text/Win1252.h"
#include "platform/ui/Dialogs.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QValidator>

#include <utility>

namespace pdv {

namespace {

// What the user typed or pasted into a line box reaches the validator
// before the box takes it; an Invalid answer leaves the box as it was and
// makes it emit inputRejected.
class StorableTextValidator final : public QValidator {
public:
    explicit StorableTextValidator(QLineEdit* box)
        : QValidator(box)
    {
    }

    State validate(QString& input, int&) const override
    {
        if (Win1252::canEncode(input))
            return Acceptable;
        m_refused = input;
        return Invalid;
    }

    // Once for the refusals queued while the message was not yet shown.
    void tell() const
    {
        const QString refused = std::exchange(m_refused, QString());
        if (!refused.isEmpty())
            Dialogs::instance().message(StorableTextGuard::refusalMessage(refused), Dialogs::Kind::Warning);
    }

private:
    mutable QString m_refused;
};

} // namespace

void StorableTextGuard::install(QLineEdit* box)
{
    auto* validator = new StorableTextValidator(box);
    box->setValidator(validator);
    // Queued: the box finishes the refused key press before the message box
    // takes the focus.
    QObject::connect(box, &QLineEdit::inputRejected, validator, [validator] { validator->tell(); },
                     Qt::QueuedConnection);
}

void StorableTextGuard::install(QPlainTextEdit* box)
{
    new StorableTextGuard(box);
}

StorableTextGuard::StorableTextGuard(QPlainTextEdit* box)
    : QObject(box)
    , m_plain(box)
    , m_accepted(box->toPlainText())
{
    connect(box, &QPlainTextEdit::textChanged, this, &StorableTextGuard::plainTextChanged);
}

void StorableTextGuard::plainTextChanged()
{
    const QString text = m_plain->toPlainText();
    if (Win1252::canEncode(text)) {
        m_accepted = text;
        return;
    }
    // The edit is undone whole, the cursor where the edit began.
    const int position = qMin(m_plain->textCursor().position(), int(m_accepted.size()));
    {
        const QSignalBlocker blocker(m_plain);
        m_plain->setPlainText(m_accepted);
        QTextCursor cursor = m_plain->textCursor();
        cursor.setPosition(qMax(0, qMin(position, int(m_accepted.size()))));
        m_plain->setTextCursor(cursor);
    }
    // Told once the edit has ended, not inside the box's own change.
    if (m_refused.isEmpty())
        QMetaObject::invokeMethod(this, [this] {
            const QString refused = std::exchange(m_refused, QString());
            Dialogs::instance().message(refusalMessage(refused), Dialogs::Kind::Warning);
        }, Qt::QueuedConnection);
    m_refused = text;
}

QString StorableTextGuard::unstorableCharacters(const QString& text)
{
    QString found;
    for (qsizetype i = 0; i < text.size();) {
        // A character outside the basic plane is two UTF-16 units.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        if (!Win1252::canEncode(character) && !found.contains(character))
            found += character;
        i += length;
    }
    return found;
}

QString StorableTextGuard::refusalMessage(const QString& text)
{
    return QStringLiteral("Este campo não aceita os caracteres %1: eles não podem ser gravados.")
        .arg(unstorableCharacters(text));
}

} // namespace pdv
