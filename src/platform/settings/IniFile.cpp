#include "platform/settings/IniFile.h"

#include "platform/settings/AtomicFileWriter.h"
#include "platform/settings/IniDocument.h"
#include "platform/settings/IniValue.h"

#include <QFile>
#include <QFileInfo>

namespace pdv {

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

bool IniFile::exists() const
{
    return QFileInfo(m_path).isFile();
}

IniDocument IniFile::read() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return IniDocument();
    return IniDocument::fromBytes(file.readAll());
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    return read().value(section, key).value_or(defaultValue);
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    const std::optional<QString> text = read().value(section, key);
    return text ? IniValue::toInteger(*text).value_or(defaultValue) : defaultValue;
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    const std::optional<QString> text = read().value(section, key);
    return text ? IniValue::toBool(*text).value_or(defaultValue) : defaultValue;
}

double IniFile::readFloat(const QString& section, const QString& key, double defaultValue) const
{
    const std::optional<QString> text = read().value(section, key);
    return text ? IniValue::toFloat(*text).value_or(defaultValue) : defaultValue;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    return read().value(section, key).has_value();
}

bool IniFile::sectionExists(const QString& section) const
{
    return read().hasSection(section);
}

QStringList IniFile::readSection(const QString& section) const
{
    return read().keys(section);
}

template<typename Change>
FileStatus IniFile::change(Change change)
{
    IniDocument document;
    QFileDevice::Permissions permissions = AtomicFileWriter::kSharedPermissions;
    QFile file(m_path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            return FileStatus::failure(
                QStringLiteral("Não foi possível ler %1: %2").arg(m_path, file.errorString()));
        document = IniDocument::fromBytes(file.readAll());
        permissions = file.permissions();
        file.close();
    }
    if (FileStatus changed = change(document); !changed)
        return changed;
    return AtomicFileWriter::write(m_path, document.toUtf8(), permissions);
}

FileStatus IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    return change([&](IniDocument& document) { return document.setValue(section, key, value); });
}

FileStatus IniFile::writeStrings(const QString& section,
                                     const QList<std::pair<QString, QString>>& keysAndValues)
{
    return change([&](IniDocument& document) {
        for (const auto& [key, value] : keysAndValues) {
            if (FileStatus set = document.setValue(section, key, value); !set)
                return set;
        }
        return FileStatus::success();
    });
}

FileStatus IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    return writeString(section, key, QString::number(value));
}

FileStatus IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    return writeString(section, key, IniValue::fromBool(value));
}

FileStatus IniFile::writeFloat(const QString& section, const QString& key, double value)
{
    return writeString(section, key, IniValue::fromFloat(value));
}

FileStatus IniFile::eraseKey(const QString& section, const QString& key)
{
    // Nothing to erase: leave the file as it is, encoding and all.
    if (!read().value(section, key))
        return FileStatus::success();
    return change([&](IniDocument& document) {
        document.removeKey(section, key);
        return FileStatus::success();
    });
}

} // namespace pdv
