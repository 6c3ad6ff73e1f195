#pragma once

#include <QString>

namespace pdv {

// Outcome of one installation step: success, or failure with the
// Portuguese message the installer reads.
class SetupStatus {
public:
    static SetupStatus success() { return SetupStatus(true, {}); }
    static SetupStatus failure(QString message) { return SetupStatus(false, std::move(message)); }

    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    // Empty on success.
    const QString& message() const { return m_message; }

private:
    SetupStatus(bool ok, QString message) : m_ok(ok), m_message(std::move(message)) {}

    bool m_ok;
    QString m_message;
};

} // namespace pdv
