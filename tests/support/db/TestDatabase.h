#pragma once

#include "platform/db/ConnectionOptions.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace pdv::test {

// A database file of its own for one test, deleted with the object.
//
// withSchema() copies a template that holds every table of the shop
// database; the template is built once per build folder (and again when a
// schema script changes), under a lock, so parallel test processes share it.
class TestDatabase {
public:
    static std::unique_ptr<TestDatabase> empty();
    static std::unique_ptr<TestDatabase> withSchema();

    const QString& path() const { return m_path; }
    const QString& folder() const { return m_folder; }
    ConnectionOptions options() const;

private:
    TestDatabase() = default;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    QString m_path;
};

} // namespace pdv::test
