#include "TestDatabase.h"

#include "data/DatabaseSchema.h"
#include "platform/db/Connection.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>

#include <stdexcept>

namespace pdv::test {

namespace {

void fail(const QString& what)
{
    throw std::runtime_error(what.toStdString());
}

bool createDatabase(const QString& path, bool withTables)
{
    ConnectionOptions o;
    o.databaseName = path;
    Connection c(o);
    if (!c.create())
        return false;
    const bool ok = !withTables || DatabaseSchema::createShopTables(c);
    c.close();
    return ok;
}

QString templatePath()
{
    const QString dir = QStringLiteral(PDV_BINARY_DIR "/test-template");
    QDir().mkpath(dir);
    return dir + QStringLiteral("/schema.fdb");
}

void ensureTemplate()
{
    const QString path = templatePath();
    const QByteArray stamp = QCryptographicHash::hash((DatabaseSchema::shopScript() + DatabaseSchema::ownScript()).toUtf8(), QCryptographicHash::Sha1).toHex();
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(120000);
    if (!lock.lock())
        fail(QStringLiteral("cannot lock the template database"));
    QFile stampFile(path + QStringLiteral(".stamp"));
    if (QFile::exists(path) && stampFile.open(QIODevice::ReadOnly) && stampFile.readAll() == stamp)
        return;
    stampFile.close();
    QFile::remove(path);
    if (!createDatabase(path, true)) {
        QFile::remove(path);
        fail(QStringLiteral("cannot build the template database ") + path);
    }
    if (!stampFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(QStringLiteral("cannot write the template stamp"));
    stampFile.write(stamp);
}

} // namespace

std::unique_ptr<TestDatabase> TestDatabase::empty()
{
    std::unique_ptr<TestDatabase> db(new TestDatabase);
    db->m_dir = std::make_unique<QTemporaryDir>();
    db->m_folder = db->m_dir->path();
    db->m_path = db->m_folder + QStringLiteral("/test.fdb");
    if (!createDatabase(db->m_path, false))
        fail(QStringLiteral("cannot create ") + db->m_path);
    return db;
}

std::unique_ptr<TestDatabase> TestDatabase::withSchema()
{
    ensureTemplate();
    std::unique_ptr<TestDatabase> db(new TestDatabase);
    db->m_dir = std::make_unique<QTemporaryDir>();
    db->m_folder = db->m_dir->path();
    db->m_path = db->m_folder + QStringLiteral("/test.fdb");
    if (!QFile::copy(templatePath(), db->m_path))
        fail(QStringLiteral("cannot copy the template database"));
    QFile(db->m_path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return db;
}

ConnectionOptions TestDatabase::options() const
{
    ConnectionOptions o;
    o.databaseName = m_path;
    return o;
}

} // namespace pdv::test
