/*
 * Builds each entry as one text in memory and appends it to the file of the current day, so the
 * log moves to a new file with the date and no state is kept for it. The folder is fixed at
 * construction. append() derives both the path and the entry from one clock reading and reports
 * failure through its result and an optional text.
 */
#include "core/ErrorLog.h"

#include "platform/text/Clock.h"

#include <QDir>
#include <QFile>

namespace pdv {

ErrorLog::ErrorLog(QString programFolder)
    : m_folder(std::move(programFolder))
{
    // An empty folder stays empty and gives a relative path; a slash added to it would point at
    // the root directory.
    if (!m_folder.isEmpty() && !m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
}

QString ErrorLog::fileFor(const QDate& day) const
{
    return m_folder + QStringLiteral("log/log_") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".txt");
}

QString ErrorLog::entry(const ErrorLogContext& c, const QDateTime& when, const QString& errorText)
{
    QString text;
    text += QLatin1Char('\n');
    text += when.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    text += QStringLiteral(" - Módulo: ") + c.moduleName;
    text += QStringLiteral(" - Formulário: ") + c.formName;
    text += QStringLiteral(" - Versão: ") + c.programVersion;
    text += QStringLiteral(" - Computador: ") + c.workstation;
    text += QStringLiteral(" - Usuário: ") + c.userName;
    text += QLatin1Char('\n');
    text += QLatin1Char('\n');
    text += errorText;
    text += QLatin1Char('\n');
    text += QString(82, QLatin1Char('='));
    text += QLatin1Char('\n');
    return text;
}

bool ErrorLog::append(const ErrorLogContext& context, const QString& errorText, QString* failure) const
{
    // Read once, so an entry written around midnight cannot carry one day's time in another day's
    // file.
    const QDateTime now = Clock::instance().now();
    const QString path = fileFor(now.date());
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (failure)
            *failure = file.errorString();
        return false;
    }
    // Sizes are compared in UTF-8 bytes, not characters: "ó" counts as two.
    const QByteArray bytes = entry(context, now, errorText).toUtf8();
    if (file.write(bytes) != bytes.size()) {
        if (failure)
            *failure = file.errorString();
        return false;
    }
    return true;
}

} // namespace pdv
