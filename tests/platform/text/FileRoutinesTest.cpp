#include "platform/text/FileRoutines.h"

#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pdv {
namespace {

class FileRoutinesTest : public testing::Test {
protected:
    QString path(const QString& relative) const { return m_dir.filePath(relative); }

    void write(const QString& relative, const QByteArray& contents) const
    {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(contents);
    }

    QByteArray read(const QString& relative) const
    {
        QFile in(path(relative));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("(missing)");
    }

    bool exists(const QString& relative) const { return QFileInfo::exists(path(relative)); }

    static QByteArray binary()
    {
        QByteArray bytes;
        for (int round = 0; round < 300; ++round)
            for (int i = 0; i < 256; ++i)
                bytes += static_cast<char>(i);
        return bytes;
    }

private:
    QTemporaryDir m_dir;
};

TEST_F(FileRoutinesTest, CopyWholeFileCopiesEveryByteAndReplacesTheTarget)
{
    write(QStringLiteral("source.bin"), binary());
    write(QStringLiteral("target.bin"), QByteArray(200000, 'x')); // longer than the source
    const FileStatus status = CopyWholeFile(path(QStringLiteral("source.bin")), path(QStringLiteral("target.bin")));
    ASSERT_TRUE(status.ok()) << status.message().toStdString();
    EXPECT_EQ(read(QStringLiteral("target.bin")), binary());

    write(QStringLiteral("empty"), QByteArray());
    EXPECT_TRUE(CopyWholeFile(path(QStringLiteral("empty")), path(QStringLiteral("target.bin"))).ok());
    EXPECT_EQ(read(QStringLiteral("target.bin")), QByteArray());
}

TEST_F(FileRoutinesTest, CopyWholeFileFailureLeavesTheTargetAlone)
{
    write(QStringLiteral("target.txt"), "earlier");
    const FileStatus missing = CopyWholeFile(path(QStringLiteral("missing.txt")), path(QStringLiteral("target.txt")));
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.message().contains(QStringLiteral("missing.txt"))) << missing.message().toStdString();
    EXPECT_EQ(read(QStringLiteral("target.txt")), QByteArray("earlier"));

    write(QStringLiteral("source.txt"), "data");
    const FileStatus noFolder =
        CopyWholeFile(path(QStringLiteral("source.txt")), path(QStringLiteral("no/such/folder/target.txt")));
    EXPECT_FALSE(noFolder.ok());
    EXPECT_TRUE(noFolder.message().contains(QStringLiteral("target.txt"))) << noFolder.message().toStdString();
    EXPECT_EQ(QDir(path(QString())).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary left behind
}

TEST_F(FileRoutinesTest, DeleteFolderRemovesTheWholeTreeButNotWhatLinksPointTo)
{
    write(QStringLiteral("tree/a.txt"), "a");
    write(QStringLiteral("tree/.hidden"), "h");
    write(QStringLiteral("tree/sub/b.txt"), "b");
    write(QStringLiteral("tree/sub/deeper/c.txt"), "c");
    write(QStringLiteral("outside/keep.txt"), "keep");
    ASSERT_TRUE(QFile::link(path(QStringLiteral("outside")), path(QStringLiteral("tree/sub/link"))));

    EXPECT_TRUE(DeleteFolder(path(QStringLiteral("tree"))));
    EXPECT_FALSE(exists(QStringLiteral("tree")));
    EXPECT_EQ(read(QStringLiteral("outside/keep.txt")), QByteArray("keep"));
}

TEST_F(FileRoutinesTest, DeleteFolderOfNothing)
{
    EXPECT_TRUE(DeleteFolder(path(QStringLiteral("never-created"))));
    // An empty path must not mean "the current folder".
    EXPECT_FALSE(DeleteFolder(QString()));
}

TEST_F(FileRoutinesTest, ShellCopyFilesCopiesAFolderTree)
{
    write(QStringLiteral("202401/a.xml"), "a");
    write(QStringLiteral("202401/nProt/b.xml"), "b");
    write(QStringLiteral("202401/Backup/c.xml"), binary());

    ASSERT_TRUE(ShellCopyFiles(path(QStringLiteral("202401")), path(QStringLiteral("share/fiscal202401"))));
    EXPECT_EQ(read(QStringLiteral("share/fiscal202401/a.xml")), QByteArray("a"));
    EXPECT_EQ(read(QStringLiteral("share/fiscal202401/nProt/b.xml")), QByteArray("b"));
    EXPECT_EQ(read(QStringLiteral("share/fiscal202401/Backup/c.xml")), binary());
    EXPECT_EQ(read(QStringLiteral("202401/a.xml")), QByteArray("a")); // the source stays

    // A second copy into the same folder replaces without asking and keeps
    // what only the target has.
    write(QStringLiteral("202401/a.xml"), "a2");
    write(QStringLiteral("share/fiscal202401/extra.txt"), "extra");
    ASSERT_TRUE(ShellCopyFiles(path(QStringLiteral("202401")), path(QStringLiteral("share/fiscal202401"))));
    EXPECT_EQ(read(QStringLiteral("share/fiscal202401/a.xml")), QByteArray("a2"));
    EXPECT_EQ(read(QStringLiteral("share/fiscal202401/extra.txt")), QByteArray("extra"));
}

TEST_F(FileRoutinesTest, ShellCopyFilesCopiesASingleFile)
{
    write(QStringLiteral("report.pdf"), "pdf");
    write(QStringLiteral("folder/old.txt"), "old");
    EXPECT_TRUE(ShellCopyFiles(path(QStringLiteral("report.pdf")), path(QStringLiteral("folder"))));
    EXPECT_EQ(read(QStringLiteral("folder/report.pdf")), QByteArray("pdf"));
    EXPECT_TRUE(ShellCopyFiles(path(QStringLiteral("report.pdf")), path(QStringLiteral("copy.pdf"))));
    EXPECT_EQ(read(QStringLiteral("copy.pdf")), QByteArray("pdf"));
}

TEST_F(FileRoutinesTest, ShellCopyFilesReportsFailure)
{
    EXPECT_FALSE(ShellCopyFiles(path(QStringLiteral("missing")), path(QStringLiteral("target"))));
    EXPECT_FALSE(exists(QStringLiteral("target")));
    write(QStringLiteral("tree/a.txt"), "a");
    EXPECT_FALSE(ShellCopyFiles(path(QStringLiteral("tree")), path(QStringLiteral("tree/inside"))));
    write(QStringLiteral("file.txt"), "f");
    EXPECT_FALSE(ShellCopyFiles(path(QStringLiteral("file.txt")), path(QStringLiteral("no/such/folder/file.txt"))));
}

} // namespace
} // namespace pdv
