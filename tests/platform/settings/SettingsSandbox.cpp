#include "SettingsSandbox.h"

#include "platform/settings/Paths.h"
#include "platform/settings/UserValueStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace pdv::test {

namespace {

void restore(const char* name, bool had, const QByteArray& value)
{
    if (had)
        qputenv(name, value);
    else
        qunsetenv(name);
}

} // namespace

SettingsSandbox::SettingsSandbox()
    : m_oldSystemRoot(qgetenv("PDV_SYSTEM_ROOT")),
      m_hadSystemRoot(qEnvironmentVariableIsSet("PDV_SYSTEM_ROOT")),
      m_oldUserConfigDir(qgetenv("PDV_USER_CONFIG_DIR")),
      m_hadUserConfigDir(qEnvironmentVariableIsSet("PDV_USER_CONFIG_DIR"))
{
    EXPECT_TRUE(m_root.isValid());
    qputenv("PDV_SYSTEM_ROOT", systemRoot().toUtf8());
    qputenv("PDV_USER_CONFIG_DIR", userConfigDir().toUtf8());
    Paths::SetExeDir(exeDir());
    UserValueStore::SetFilePath(QString());
}

SettingsSandbox::~SettingsSandbox()
{
    restore("PDV_SYSTEM_ROOT", m_hadSystemRoot, m_oldSystemRoot);
    restore("PDV_USER_CONFIG_DIR", m_hadUserConfigDir, m_oldUserConfigDir);
    Paths::SetExeDir(QString());
    UserValueStore::SetFilePath(QString());
}

QString SettingsSandbox::path(const QString& relative) const
{
    return m_root.path() + QLatin1Char('/') + relative;
}

void SettingsSandbox::writeFile(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray SettingsSandbox::readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace pdv::test
