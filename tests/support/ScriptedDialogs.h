#pragma once

#include "platform/ui/Dialogs.h"

#include <QStringList>
#include <deque>
#include <vector>

namespace pdv::test {

// Answers the program's dialogs from a script and records what was shown.
// Installs itself as the program's Dialogs while it lives. A question or
// input box without a scripted answer fails the test.
class ScriptedDialogs final : public Dialogs {
public:
    struct Shown {
        QString text;
        Kind kind;
        bool wasQuestion;
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    void answer(Answer a) { m_answers.push_back(a); }
    void type(const std::optional<QString>& text) { m_inputs.push_back(text); }
    void pick(const QString& path) { m_paths.push_back(path); }

    const std::vector<Shown>& shown() const { return m_shown; }
    QStringList texts() const;
    QString lastText() const { return m_shown.empty() ? QString() : m_shown.back().text; }
    void clear() { m_shown.clear(); }

    void message(const QString& text, Kind kind) override;
    Answer question(const QString& text, const QList<Answer>& buttons, Kind kind) override;
    std::optional<QString> input(const QString& caption, const QString& prompt, const QString& initial,
                                 bool secret) override;
    QString openFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QString folder(const QString& caption, const QString& start) override;

private:
    QString nextPath(const QString& caption);

    std::vector<Shown> m_shown;
    std::deque<Answer> m_answers;
    std::deque<std::optional<QString>> m_inputs;
    std::deque<QString> m_paths;
};

} // namespace pdv::test
