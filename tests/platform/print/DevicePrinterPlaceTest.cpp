#include "platform/print/DevicePrinter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace pdv {
namespace {

// A printer named like a port, or by a relative file name, is a file under
// the system root: the folder the program was started from never receives
// a file by accident.
TEST(DevicePrinterPlaceTest, ARelativeNameIsAFileOfTheSystemRootNeverOfTheWorkingFolder)
{
    QTemporaryDir root;
    QTemporaryDir working;
    ASSERT_TRUE(root.isValid() && working.isValid());
    const QByteArray formerRoot = qgetenv("PDV_SYSTEM_ROOT");
    const QString formerWorking = QDir::currentPath();
    qputenv("PDV_SYSTEM_ROOT", QFile::encodeName(root.path()));
    ASSERT_TRUE(QDir::setCurrent(working.path()));

    const struct {
        const char* name;
        QString device;
        QString expectedPath;
    } cases[] = {
        {"port name", QStringLiteral("LPT1"), root.filePath(QStringLiteral("LPT1"))},
        {"file name", QStringLiteral("cupom.prn"), root.filePath(QStringLiteral("cupom.prn"))},
        {"Windows separators", QStringLiteral("impressoras\\caixa.prn"),
         root.filePath(QStringLiteral("impressoras/caixa.prn"))},
        {"absolute path", working.filePath(QStringLiteral("absoluta.prn")),
         working.filePath(QStringLiteral("absoluta.prn"))},
    };
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("impressoras")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DevicePrinter printer(c.device);
        EXPECT_EQ(printer.devicePath(), c.expectedPath);
        ASSERT_TRUE(printer.Write("CUPOM").ok());
        QFile written(c.expectedPath);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), QByteArray("CUPOM"));
    }
    // Only the absolute name landed in the working folder.
    EXPECT_EQ(QDir(working.path()).entryList(QDir::Files), QStringList{QStringLiteral("absoluta.prn")});

    QDir::setCurrent(formerWorking);
    if (formerRoot.isNull())
        qunsetenv("PDV_SYSTEM_ROOT");
    else
        qputenv("PDV_SYSTEM_ROOT", formerRoot);
}

} // namespace
} // namespace pdv
