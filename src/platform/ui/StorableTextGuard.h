#pragma once

#include <QObject>
#include <QString>

class QLineEdit;
class QPlainTextEdit;

namespace pdv {

// Keeps a text box to what the database can store: the connection speaks
// Windows-1252, so a character outside it (an emoji, a CJK ideograph, most
// symbols) would reach the table as "?" without a word. An edit that
// brings such a character in (typed, pasted, dropped) is refused as a
// whole: the box keeps the text it had, and the Dialogs service shows
// RefusalMessage. Text set by the program is not checked.
//
// The guard is a child of the box and lives as long as it does.
class StorableTextGuard final : public QObject {
public:
    static void install(QLineEdit* box);
    static void install(QPlainTextEdit* box);

    // The characters of `text` the database cannot store, each once, in
    // order; empty when all can be stored.
    static QString unstorableCharacters(const QString& text);
    // What the cashier is told when `text` was refused.
    static QString refusalMessage(const QString& text);

private:
    explicit StorableTextGuard(QPlainTextEdit* box);
    void plainTextChanged();

    QPlainTextEdit* m_plain = nullptr;
    QString m_accepted;
    QString m_refused; // waiting to be told
};

} // namespace pdv
