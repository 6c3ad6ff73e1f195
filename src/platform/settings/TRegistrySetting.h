#pragma once

#include "platform/settings/RegistryRoot.h"
#include "platform/text/FileStatus.h"

#include <QDateTime>
#include <QObject>
#include <QString>

namespace pdv {

// The kinds of value a registry setting holds. Stored codes are texts, not
// these numbers.
enum class RegistryValueType {
    DateTime,
    Float,
    Integer,
    String,
};

// One per-user value (the last user name, the last export kind), kept in the
// user value store. Set RootKey, Path, ValueName and ValueType, then make it
// Active:
//   - activating reads the stored value; when the value does not exist yet,
//     or cannot be read as the setting's type, it is first written with the
//     setting's current value;
//   - while active, every change of the value is written at once;
//   - changing ValueType, RootKey, Path or ValueName makes it inactive (the
//     value is kept, converted to the new type).
// The value converts between the four As... forms the way a cashier would
// expect ("12" as a whole number is 12); text that does not convert gives 0,
// an empty text or a null date-time.
//
// A setter that writes returns the outcome; a failed activation leaves the
// setting inactive. A failed write of a changed value keeps the new value in
// memory only.
class TRegistrySetting : public QObject {
    Q_OBJECT
public:
    explicit TRegistrySetting(QObject* parent = nullptr);

    RegistryRoot RootKey() const { return m_rootKey; }
    void setRootKey(RegistryRoot rootKey);
    const QString& Path() const { return m_path; }
    void setPath(const QString& path);
    const QString& ValueName() const { return m_valueName; }
    void setValueName(const QString& valueName);
    RegistryValueType ValueType() const { return m_valueType; }
    void setValueType(RegistryValueType valueType);

    bool Active() const { return m_active; }
    FileStatus setActive(bool active);

    // The value as text: as stored in the file (dates in ISO 8601, decimals
    // with ",").
    QString AsString() const { return m_text; }
    FileStatus setAsString(const QString& value);
    int AsInteger() const;
    FileStatus setAsInteger(int value);
    double AsFloat() const;
    FileStatus setAsFloat(double value);
    // Null when the value is not a date-time.
    QDateTime AsDateTime() const;
    FileStatus setAsDateTime(const QDateTime& value);

private:
    // Takes `text` as the new value, converted to the setting's type, and
    // writes it when active.
    FileStatus assign(const QString& text);
    FileStatus writeValue() const;
    void deactivate() { m_active = false; }

    RegistryRoot m_rootKey = RegistryRoot::CurrentUser;
    QString m_path;
    QString m_valueName;
    RegistryValueType m_valueType = RegistryValueType::String;
    bool m_active = false;
    QString m_text;  // always in the stored form of m_valueType
};

} // namespace pdv
