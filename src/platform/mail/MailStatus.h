#pragma once

#include <QString>

namespace pdv {

// The outcome of sending a message: ok, or a code and an engineer's text
// (English, the library's and the server's words; never a password).
// Windows show the code to the user and log the text.
class MailStatus {
public:
    // Shown to users and quoted to support: never renumber.
    enum class Code {
        Ok = 0,
        NotConfigured = 1,  // no server or no sender address
        InvalidAddress = 2, // a sender or recipient address is not valid
        NoRecipient = 3,
        CouldNotConnect = 4, // name not resolved, refused, unreachable
        TlsFailed = 5,       // no STARTTLS where required, handshake, certificate
        LoginFailed = 6,     // the server refused the user or password
        Refused = 7,         // the server refused the sender, a recipient or the message
        TimedOut = 8,
        Cancelled = 9, // the progress handler stopped the sending
        Failed = 10,   // anything else (see the text)
    };

    MailStatus() = default;
    static MailStatus success() { return {}; }
    static MailStatus failure(Code code, const QString& detail) { return MailStatus(code, detail); }

    bool ok() const { return m_code == Code::Ok; }
    Code code() const { return m_code; }
    int number() const { return static_cast<int>(m_code); }
    const QString& detail() const { return m_detail; }

private:
    MailStatus(Code code, QString detail) : m_code(code), m_detail(std::move(detail)) {}

    Code m_code = Code::Ok;
    QString m_detail;
};

} // namespace pdv
