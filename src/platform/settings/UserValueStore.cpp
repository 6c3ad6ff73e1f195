#include "platform/settings/UserValueStore.h"

#include <QDir>
#include <QStandardPaths>

namespace pdv {

namespace {

QString& filePathOverride()
{
    static QString path;
    return path;
}

// The registry key of the suite, kept as the store's folder name.
const QString kStoreFolder = QStringLiteral("Tarmelux");
const QString kStoreFileName = QStringLiteral("registro.ini");

} // namespace

UserValueStore::UserValueStore() : m_file(DefaultFilePath()) {}

UserValueStore::UserValueStore(const QString& filePath) : m_file(filePath) {}

QString UserValueStore::DefaultFilePath()
{
    if (!filePathOverride().isEmpty())
        return filePathOverride();
    QString configFolder = QDir::fromNativeSeparators(qEnvironmentVariable("PDV_USER_CONFIG_DIR"));
    if (configFolder.isEmpty())
        configFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return configFolder + QLatin1Char('/') + kStoreFolder + QLatin1Char('/') + kStoreFileName;
}

void UserValueStore::SetFilePath(const QString& filePath)
{
    filePathOverride() = filePath;
}

QString UserValueStore::SectionName(RegistryRoot root, const QString& path)
{
    QString key = path.trimmed();
    key.replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (key.startsWith(QLatin1Char('\\')))
        key.remove(0, 1);
    while (key.endsWith(QLatin1Char('\\')))
        key.chop(1);
    return key.isEmpty() ? RegistryRootName(root) : RegistryRootName(root) + QLatin1Char('\\') + key;
}

std::optional<QString> UserValueStore::read(RegistryRoot root, const QString& path, const QString& valueName) const
{
    const QString section = SectionName(root, path);
    if (!m_file.valueExists(section, valueName))
        return std::nullopt;
    return m_file.readString(section, valueName);
}

FileStatus UserValueStore::write(RegistryRoot root, const QString& path, const QString& valueName,
                                     const QString& value)
{
    return m_file.writeString(SectionName(root, path), valueName, value);
}

} // namespace pdv
