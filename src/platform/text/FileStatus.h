#pragma once

#include <QString>

namespace pdv {

// Outcome of a file operation: success, or failure with a Portuguese
// message naming the file and the system's reason, fit to show and to log.
class FileStatus {
public:
    static FileStatus success() { return FileStatus(true, {}); }
    static FileStatus failure(QString message) { return FileStatus(false, std::move(message)); }

    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    // Empty on success.
    const QString& message() const { return m_message; }

private:
    FileStatus(bool ok, QString message) : m_ok(ok), m_message(std::move(message)) {}

    bool m_ok;
    QString m_message;
};

} // namespace pdv
