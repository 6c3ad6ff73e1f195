#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace pdv {

// Every message box, question, input box and file or folder dialog of the
// program goes through this service, so that a window runs without a human
// at the keyboard: tests install a double that answers from a script and
// records every text shown.
class Dialogs {
public:
    enum class Kind { Plain, Information, Warning, Error, Question };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~Dialogs() = default;

    // A box with the text and an OK button.
    virtual void message(const QString& text, Kind kind = Kind::Plain) = 0;
    // A box with the text and the given buttons; the answer is the button
    // chosen (closing the box counts as the last button).
    virtual Answer question(const QString& text, const QList<Answer>& buttons, Kind kind = Kind::Question) = 0;
    // An input box; nullopt when cancelled. `secret` hides what is typed.
    virtual std::optional<QString> input(const QString& caption, const QString& prompt, const QString& initial = {},
                                         bool secret = false) = 0;
    // File and folder pickers; the empty text when cancelled.
    virtual QString openFileName(const QString& caption, const QString& folder, const QString& filter) = 0;
    virtual QString saveFileName(const QString& caption, const QString& folder, const QString& filter) = 0;
    virtual QString folder(const QString& caption, const QString& start) = 0;

    // Yes/No question: true on Yes.
    bool confirm(const QString& text, Kind kind = Kind::Question)
    {
        return question(text, {Answer::Yes, Answer::No}, kind) == Answer::Yes;
    }

    // The program's instance: the Qt one unless a test set another.
    static Dialogs& instance();
    // Not owned; null restores the Qt dialogs.
    static void setInstance(Dialogs* dialogs);
};

} // namespace pdv
