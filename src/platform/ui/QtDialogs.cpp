#include "QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace pdv {

namespace {

Dialogs* g_instance = nullptr;

QString shown(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

QMessageBox::Icon iconOf(Dialogs::Kind kind)
{
    switch (kind) {
    case Dialogs::Kind::Information:
        return QMessageBox::Information;
    case Dialogs::Kind::Warning:
        return QMessageBox::Warning;
    case Dialogs::Kind::Error:
        return QMessageBox::Critical;
    case Dialogs::Kind::Question:
        return QMessageBox::Question;
    default:
        return QMessageBox::NoIcon;
    }
}

QString titleOf(Dialogs::Kind kind)
{
    switch (kind) {
    case Dialogs::Kind::Warning:
        return QStringLiteral("Aviso");
    case Dialogs::Kind::Error:
        return QStringLiteral("Erro");
    case Dialogs::Kind::Question:
        return QStringLiteral("Confirmação");
    default:
        return QApplication::applicationDisplayName();
    }
}

QString captionOf(Dialogs::Answer a)
{
    switch (a) {
    case Dialogs::Answer::Yes:
        return QStringLiteral("&Sim");
    case Dialogs::Answer::No:
        return QStringLiteral("&Não");
    case Dialogs::Answer::Cancel:
        return QStringLiteral("Cancelar");
    default:
        return QStringLiteral("OK");
    }
}

} // namespace

Dialogs& Dialogs::instance()
{
    static QtDialogs qt;
    return g_instance ? *g_instance : qt;
}

void Dialogs::setInstance(Dialogs* dialogs)
{
    g_instance = dialogs;
}

void QtDialogs::message(const QString& text, Kind kind)
{
    QMessageBox box(iconOf(kind), titleOf(kind), shown(text), QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

Dialogs::Answer QtDialogs::question(const QString& text, const QList<Answer>& buttons, Kind kind)
{
    QMessageBox box(iconOf(kind), titleOf(kind), shown(text), QMessageBox::NoButton, QApplication::activeWindow());
    QList<QPair<QAbstractButton*, Answer>> made;
    for (Answer a : buttons) {
        const QMessageBox::ButtonRole role = a == Answer::Yes || a == Answer::Ok ? QMessageBox::YesRole
                                             : a == Answer::No                   ? QMessageBox::NoRole
                                                                                 : QMessageBox::RejectRole;
        made << qMakePair(static_cast<QAbstractButton*>(box.addButton(captionOf(a), role)), a);
    }
    if (!made.isEmpty())
        box.setEscapeButton(made.last().first);
    box.exec();
    for (const auto& m : made)
        if (box.clickedButton() == m.first)
            return m.second;
    return buttons.isEmpty() ? Answer::Ok : buttons.last();
}

std::optional<QString> QtDialogs::input(const QString& caption, const QString& prompt, const QString& initial,
                                        bool secret)
{
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), caption, shown(prompt),
                                               secret ? QLineEdit::Password : QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QString QtDialogs::openFileName(const QString& caption, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, folder, filter);
}

QString QtDialogs::saveFileName(const QString& caption, const QString& folder, const QString& filter)
{
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, folder, filter);
}

QString QtDialogs::folder(const QString& caption, const QString& start)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, start);
}

} // namespace pdv
