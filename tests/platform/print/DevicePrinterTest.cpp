#include "platform/print/DevicePrinter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace pdv {
namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

TEST(DevicePrinterTest, WritesTheBytesExactlyAndReplacesWhatTheFileHeld)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lp0"));
    const QByteArray receipt("\x1b@\x0fLINHA 1\r\nLINHA \xc7\r\n\x1bw", 22);
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100, 'x'));
    }
    const FileStatus status = DevicePrinter(path).Write(receipt);
    ASSERT_TRUE(status.ok()) << status.message().toStdString();
    EXPECT_EQ(readAll(path), receipt);
}

TEST(DevicePrinterTest, FailuresComeBackAsValuesNamingTheDevice)
{
    QTemporaryDir dir;
    struct Case {
        const char* what;
        QString device;
    } cases[] = {
        {"missing folder", dir.filePath(QStringLiteral("sem/pasta/lp0"))},
        {"a folder", dir.path()},
        {"device that takes no bytes", QStringLiteral("/dev/full")},
    };
    for (const Case& c : cases) {
        if (c.device.startsWith(QLatin1String("/dev/")) && !QFile::exists(c.device))
            continue;
        const FileStatus status = DevicePrinter(c.device).Write(QByteArray(64 * 1024, 'a'));
        EXPECT_FALSE(status.ok()) << c.what;
        EXPECT_TRUE(status.message().contains(c.device)) << c.what << ": " << status.message().toStdString();
    }
    EXPECT_FALSE(DevicePrinter(QStringLiteral("  ")).Write("a").ok());
}

} // namespace
} // namespace pdv
