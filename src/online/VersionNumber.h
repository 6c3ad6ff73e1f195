#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace pdv {

// A program version as dotted decimal numbers ("2.80.230.0"), compared
// number by number: 2.80.230.0 is newer than 2.9.0.0, whatever the text
// says. Missing trailing numbers count as zero (2.80 equals 2.80.0.0).
// Numbers of any length compare correctly; leading zeros do not count.
class VersionNumber {
public:
    // Nullopt unless `text` (surrounding blanks ignored) is one or more
    // groups of the digits 0-9 separated by single points: "", "2.80.",
    // "2..80", "v2.80", "2.80-beta" and "2,80" are not versions.
    static std::optional<VersionNumber> parse(const QString& text);

    // Negative, zero or positive as this version is older than, the same
    // as, or newer than `other`.
    int compare(const VersionNumber& other) const;

    bool operator==(const VersionNumber& other) const { return compare(other) == 0; }
    bool operator<(const VersionNumber& other) const { return compare(other) < 0; }
    bool operator>(const VersionNumber& other) const { return compare(other) > 0; }

    QString toString() const { return m_parts.join(QLatin1Char('.')); }

private:
    explicit VersionNumber(QStringList parts) : m_parts(std::move(parts)) {}

    // Each number without its leading zeros ("0" for zero).
    QStringList m_parts;
};

} // namespace pdv
