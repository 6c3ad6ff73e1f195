#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace pdv::test {

// A temporary world for settings tests: a program folder (ExeDir), a system
// root (PDV_SYSTEM_ROOT) and a user configuration folder
// (PDV_USER_CONFIG_DIR), all under one temporary folder that is removed
// afterwards. The previous environment and program folder come back on
// destruction.
class SettingsSandbox {
public:
    SettingsSandbox();
    ~SettingsSandbox();
    SettingsSandbox(const SettingsSandbox&) = delete;
    SettingsSandbox& operator=(const SettingsSandbox&) = delete;

    // Absolute path of `relative` inside the sandbox.
    QString path(const QString& relative) const;
    QString exeDir() const { return path(QStringLiteral("programa/")); }
    QString systemRoot() const { return path(QStringLiteral("sistema")); }
    QString userConfigDir() const { return path(QStringLiteral("usuario")); }

    // Writes the bytes exactly as given, creating folders.
    static void writeFile(const QString& path, const QByteArray& bytes);
    // Empty when the file is missing.
    static QByteArray readFile(const QString& path);

private:
    QTemporaryDir m_root;
    QByteArray m_oldSystemRoot;
    bool m_hadSystemRoot;
    QByteArray m_oldUserConfigDir;
    bool m_hadUserConfigDir;
};

} // namespace pdv::test
