#include "platform/settings/TRegistrySetting.h"

#include "platform/settings/IniValue.h"
#include "platform/settings/UserValueStore.h"

#include <cmath>
#include <limits>
#include <optional>

namespace pdv {

namespace {

QString dateTimeText(const QDateTime& value)
{
    return value.isValid() ? value.toString(Qt::ISODateWithMs) : QString();
}

std::optional<QDateTime> dateTimeFrom(const QString& text)
{
    if (text.trimmed().isEmpty())
        return QDateTime();
    const QDateTime value = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!value.isValid())
        return std::nullopt;
    return value;
}

// Rounds like the rest of the suite (halves away from zero) and refuses
// numbers outside the whole-number range instead of wrapping them.
std::optional<int> roundedInteger(double value)
{
    const double rounded = std::round(value);
    if (rounded < std::numeric_limits<int>::min() || rounded > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(rounded);
}

// `text` in the stored form of `type`, or nothing when it does not convert.
std::optional<QString> storedForm(const QString& text, RegistryValueType type)
{
    switch (type) {
    case RegistryValueType::String:
        return text;
    case RegistryValueType::Integer:
        if (const std::optional<int> number = IniValue::toInteger(text))
            return QString::number(*number);
        if (const std::optional<double> number = IniValue::toFloat(text)) {
            if (const std::optional<int> rounded = roundedInteger(*number))
                return QString::number(*rounded);
        }
        return std::nullopt;
    case RegistryValueType::Float:
        if (const std::optional<double> number = IniValue::toFloat(text))
            return IniValue::fromFloat(*number);
        return std::nullopt;
    case RegistryValueType::DateTime:
        if (const std::optional<QDateTime> value = dateTimeFrom(text))
            return dateTimeText(*value);
        return std::nullopt;
    }
    return std::nullopt;
}

QString emptyValue(RegistryValueType type)
{
    switch (type) {
    case RegistryValueType::Integer:
    case RegistryValueType::Float:
        return QStringLiteral("0");
    case RegistryValueType::DateTime:
    case RegistryValueType::String:
        break;
    }
    return QString();
}

} // namespace

TRegistrySetting::TRegistrySetting(QObject* parent) : QObject(parent) {}

void TRegistrySetting::setRootKey(RegistryRoot rootKey)
{
    m_rootKey = rootKey;
    deactivate();
}

void TRegistrySetting::setPath(const QString& path)
{
    m_path = path;
    deactivate();
}

void TRegistrySetting::setValueName(const QString& valueName)
{
    m_valueName = valueName;
    deactivate();
}

void TRegistrySetting::setValueType(RegistryValueType valueType)
{
    m_valueType = valueType;
    m_text = storedForm(m_text, valueType).value_or(emptyValue(valueType));
    deactivate();
}

FileStatus TRegistrySetting::setActive(bool active)
{
    if (!active) {
        deactivate();
        return FileStatus::success();
    }
    if (m_active)
        return FileStatus::success();

    const std::optional<QString> stored = UserValueStore().read(m_rootKey, m_path, m_valueName);
    const std::optional<QString> readable = stored ? storedForm(*stored, m_valueType) : std::nullopt;
    if (readable) {
        m_text = *readable;
    } else if (FileStatus written = writeValue(); !written) {
        return written;
    }
    m_active = true;
    return FileStatus::success();
}

int TRegistrySetting::AsInteger() const
{
    return IniValue::toInteger(storedForm(m_text, RegistryValueType::Integer).value_or(QString())).value_or(0);
}

double TRegistrySetting::AsFloat() const
{
    return IniValue::toFloat(m_text).value_or(0.0);
}

QDateTime TRegistrySetting::AsDateTime() const
{
    return dateTimeFrom(m_text).value_or(QDateTime());
}

FileStatus TRegistrySetting::setAsString(const QString& value)
{
    return assign(value);
}

FileStatus TRegistrySetting::setAsInteger(int value)
{
    return assign(QString::number(value));
}

FileStatus TRegistrySetting::setAsFloat(double value)
{
    return assign(IniValue::fromFloat(value));
}

FileStatus TRegistrySetting::setAsDateTime(const QDateTime& value)
{
    return assign(dateTimeText(value));
}

FileStatus TRegistrySetting::assign(const QString& text)
{
    m_text = storedForm(text, m_valueType).value_or(emptyValue(m_valueType));
    return m_active ? writeValue() : FileStatus::success();
}

FileStatus TRegistrySetting::writeValue() const
{
    return UserValueStore().write(m_rootKey, m_path, m_valueName, m_text);
}

} // namespace pdv
