#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace pdv::test {

ScriptedDialogs::ScriptedDialogs()
{
    Dialogs::setInstance(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    Dialogs::setInstance(nullptr);
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const Shown& s : m_shown)
        out << s.text;
    return out;
}

void ScriptedDialogs::message(const QString& text, Kind kind)
{
    m_shown.push_back({text, kind, false});
}

Dialogs::Answer ScriptedDialogs::question(const QString& text, const QList<Answer>& buttons, Kind kind)
{
    m_shown.push_back({text, kind, true});
    if (m_answers.empty()) {
        ADD_FAILURE() << "unscripted question: " << text.toStdString();
        return buttons.isEmpty() ? Answer::Ok : buttons.last();
    }
    const Answer a = m_answers.front();
    m_answers.pop_front();
    return a;
}

std::optional<QString> ScriptedDialogs::input(const QString& caption, const QString& prompt, const QString&, bool)
{
    m_shown.push_back({prompt, Kind::Question, true});
    if (m_inputs.empty()) {
        ADD_FAILURE() << "unscripted input box: " << caption.toStdString();
        return std::nullopt;
    }
    const auto v = m_inputs.front();
    m_inputs.pop_front();
    return v;
}

QString ScriptedDialogs::nextPath(const QString& caption)
{
    m_shown.push_back({caption, Kind::Question, true});
    if (m_paths.empty()) {
        ADD_FAILURE() << "unscripted file dialog: " << caption.toStdString();
        return {};
    }
    const QString p = m_paths.front();
    m_paths.pop_front();
    return p;
}

QString ScriptedDialogs::openFileName(const QString& caption, const QString&, const QString&)
{
    return nextPath(caption);
}

QString ScriptedDialogs::saveFileName(const QString& caption, const QString&, const QString&)
{
    return nextPath(caption);
}

QString ScriptedDialogs::folder(const QString& caption, const QString&)
{
    return nextPath(caption);
}

} // namespace pdv::test
