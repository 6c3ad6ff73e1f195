#include "ScriptRunner.h"

#include "Connection.h"

#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>

Q_DECLARE_LOGGING_CATEGORY(lcDb)

namespace pdv {

QStringList ScriptRunner::split(const QString& script)
{
    static const QRegularExpression setTerm(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    QString terminator = QStringLiteral(";");
    QString current;
    const qsizetype n = script.size();
    qsizetype i = 0;
    auto flush = [&] {
        const QString s = current.trimmed();
        if (!s.isEmpty()) {
            const QRegularExpressionMatch m = setTerm.match(s);
            if (m.hasMatch())
                terminator = m.captured(1);
            else
                statements << s;
        }
        current.clear();
    };
    while (i < n) {
        const QChar c = script.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n) {
                if (script.at(j) == c) {
                    if (j + 1 < n && script.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            current += script.mid(i, j - i + 1);
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && script.at(i + 1) == QLatin1Char('-')) {
            qsizetype j = script.indexOf(QLatin1Char('\n'), i);
            i = j < 0 ? n : j + 1;
            current += QLatin1Char('\n');
        } else if (c == QLatin1Char('/') && i + 1 < n && script.at(i + 1) == QLatin1Char('*')) {
            qsizetype j = script.indexOf(QLatin1String("*/"), i + 2);
            i = j < 0 ? n : j + 2;
            current += QLatin1Char(' ');
        } else if (script.mid(i, terminator.size()) == terminator) {
            // "SET TERM ^ ;" ends with the old terminator: the new one
            // applies from the next statement on.
            flush();
            i += terminator.size();
        } else {
            current += c;
            ++i;
        }
    }
    flush();
    return statements;
}

bool ScriptRunner::run(const QString& script, OnError onError)
{
    m_run = m_failed = 0;
    for (const QString& statement : split(script)) {
        bool ok;
        if (onError == OnError::Ignore) {
            Connection::QuietScope quiet(m_connection);
            ok = m_connection.execute(statement);
            if (!ok)
                qCInfo(lcDb).noquote() << "script statement failed and was skipped:"
                                       << m_connection.lastError().code << statement.left(120);
        } else {
            ok = m_connection.execute(statement);
        }
        if (ok) {
            ++m_run;
        } else {
            ++m_failed;
            if (onError == OnError::Stop)
                return false;
        }
    }
    return m_failed == 0;
}

bool ScriptRunner::runFile(const QString& path, OnError onError)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        DbError error;
        error.messages << QStringLiteral("cannot read script %1: %2").arg(path, file.errorString());
        m_connection.report(error);
        return false;
    }
    return run(QString::fromUtf8(file.readAll()), onError);
}

} // namespace pdv
