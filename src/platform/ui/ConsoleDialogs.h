#pragma once

#include "platform/ui/Dialogs.h"

#include <functional>

namespace pdv {

// The program's dialogs where nobody sits at a screen (the installation
// tool, benchmarks): every message goes to stderr, one line per "\r" of the
// text, and nobody is there to answer, so a question takes the answer of
// closing its box (the last button) and input and file boxes are cancelled.
// `shown`, when set, also receives every text.
class ConsoleDialogs final : public Dialogs {
public:
    void message(const QString& text, Kind kind = Kind::Plain) override;
    Answer question(const QString& text, const QList<Answer>& buttons, Kind kind = Kind::Question) override;
    std::optional<QString> input(const QString& caption, const QString& prompt, const QString& initial = {},
                                 bool secret = false) override;
    QString openFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QString folder(const QString& caption, const QString& start) override;

    std::function<void(const QString&)> shown;

private:
    void show(const QString& text);
};

} // namespace pdv
