#include "ConsoleDialogs.h"

#include <QTextStream>

#include <cstdio>

namespace pdv {

namespace {

void printToStderr(const QString& text)
{
    // The program's texts use "\r" as the line break of a message box.
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QTextStream err(stderr);
    err << lines << '\n';
    err.flush();
}

} // namespace

void ConsoleDialogs::show(const QString& text)
{
    printToStderr(text);
    if (shown)
        shown(text);
}

void ConsoleDialogs::message(const QString& text, Kind)
{
    show(text);
}

Dialogs::Answer ConsoleDialogs::question(const QString& text, const QList<Answer>& buttons, Kind)
{
    show(text);
    return buttons.isEmpty() ? Answer::Cancel : buttons.last();
}

std::optional<QString> ConsoleDialogs::input(const QString&, const QString& prompt, const QString&, bool)
{
    show(prompt);
    return std::nullopt;
}

QString ConsoleDialogs::openFileName(const QString&, const QString&, const QString&)
{
    return {};
}

QString ConsoleDialogs::saveFileName(const QString&, const QString&, const QString&)
{
    return {};
}

QString ConsoleDialogs::folder(const QString&, const QString&)
{
    return {};
}

} // namespace pdv
