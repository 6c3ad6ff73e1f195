#pragma once

#include <QString>

namespace pdv {

// The outcome of a report operation that can fail: ok, or a message in
// Portuguese that a window can show as it stands.
struct ReportStatus {
    bool ok = true;
    QString message;

    static ReportStatus success() { return {}; }
    static ReportStatus failure(const QString& text) { return {false, text}; }
};

} // namespace pdv
