#pragma once

#include "Dialogs.h"

namespace pdv {

// The dialogs shown on screen, with Qt's standard boxes. Texts use "\r" as
// line breaks, as the program's messages are written; they are shown as
// line breaks.
class QtDialogs final : public Dialogs {
public:
    void message(const QString& text, Kind kind) override;
    Answer question(const QString& text, const QList<Answer>& buttons, Kind kind) override;
    std::optional<QString> input(const QString& caption, const QString& prompt, const QString& initial,
                                 bool secret) override;
    QString openFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QString folder(const QString& caption, const QString& start) override;
};

} // namespace pdv
