#include "platform/text/FileScrambler.h"

#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pdv {
namespace {

QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = static_cast<char>(generator.bounded(256));
    return bytes;
}

TEST(FileScramblerTest, KnownBytesWithTheDefaultParameters)
{
    // Pins the file format shared with the head office: first byte XOR 0x67
    // (the high byte of 26417), then the key advances with each scrambled
    // byte. A change here makes every existing file unreadable.
    const FileScrambler scrambler;
    const QByteArray plain("Venda 1;");
    const QByteArray scrambled = QByteArray::fromHex("3199332195315638");
    EXPECT_EQ(scrambler.scramble(plain), scrambled);
    EXPECT_EQ(scrambler.unscramble(scrambled), plain);
}

TEST(FileScramblerTest, RoundTripOfRandomAndEmptyData)
{
    const FileScrambler scrambler;
    for (int size : {1, 2, 1000, 65537}) {
        SCOPED_TRACE(size);
        const QByteArray plain = randomBytes(size, static_cast<quint32>(size));
        const QByteArray scrambled = scrambler.scramble(plain);
        EXPECT_EQ(scrambled.size(), plain.size());
        EXPECT_EQ(scrambler.unscramble(scrambled), plain);
    }
    EXPECT_EQ(scrambler.scramble(QByteArray()), QByteArray());
    EXPECT_EQ(scrambler.unscramble(QByteArray()), QByteArray());
}

TEST(FileScramblerTest, ScrambledDataDiffersAndNeedsTheSameParameters)
{
    const QByteArray plain = QByteArray("ID_VENDA\tCD_VENDA\tVL_TOTAL\n").repeated(40);
    const FileScrambler scrambler;
    const QByteArray scrambled = scrambler.scramble(plain);
    EXPECT_NE(scrambled, plain);
    // Not a fixed XOR pad: the same line scrambles differently each time.
    EXPECT_NE(scrambled.mid(0, 26), scrambled.mid(26, 26));
    // Scrambling twice does not give the text back: the two directions
    // differ in which byte advances the key.
    EXPECT_NE(scrambler.scramble(scrambled), plain);

    const ScramblerParameters defaults = ScramblerParameters::defaults();
    ScramblerParameters otherKey = defaults;
    otherKey.initialKey = static_cast<quint16>(defaults.initialKey + 0x100);
    ScramblerParameters otherA = defaults;
    otherA.a = static_cast<quint16>(defaults.a + 1);
    ScramblerParameters otherB = defaults;
    otherB.b = static_cast<quint16>(defaults.b + 2);
    for (const ScramblerParameters& other : {otherKey, otherA, otherB}) {
        const QByteArray attempt = FileScrambler(other).unscramble(scrambled);
        EXPECT_NE(attempt, plain);
    }
}

class FileScramblerFileTest : public testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    void write(const QString& name, const QByteArray& contents) const
    {
        QFile out(path(name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(contents);
    }

    QByteArray read(const QString& name) const
    {
        QFile in(path(name));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("(missing)");
    }

    const FileScrambler scrambler;

private:
    QTemporaryDir m_dir;
};

TEST_F(FileScramblerFileTest, ScramblesIntoAnotherFileAndBack)
{
    const QByteArray plain = randomBytes(5000, 7);
    write(QStringLiteral("_produtos.dat"), plain);
    ASSERT_TRUE(scrambler.scrambleFile(path(QStringLiteral("_produtos.dat")), path(QStringLiteral("produtos.dat"))));
    EXPECT_EQ(read(QStringLiteral("produtos.dat")), scrambler.scramble(plain));
    EXPECT_EQ(read(QStringLiteral("_produtos.dat")), plain);

    ASSERT_TRUE(scrambler.unscrambleFile(path(QStringLiteral("produtos.dat")), path(QStringLiteral("back.dat"))));
    EXPECT_EQ(read(QStringLiteral("back.dat")), plain);
}

TEST_F(FileScramblerFileTest, ScramblesInPlace)
{
    const QByteArray plain("[2024-05-17 14:30:45] Venda: 00001; NFCe: ; Vendendor:; Ação:Criou\r\n");
    write(QStringLiteral("sys86.dll"), plain);
    ASSERT_TRUE(scrambler.scrambleFile(path(QStringLiteral("sys86.dll")), path(QStringLiteral("sys86.dll"))));
    EXPECT_EQ(read(QStringLiteral("sys86.dll")), scrambler.scramble(plain));
    ASSERT_TRUE(scrambler.unscrambleFile(path(QStringLiteral("sys86.dll")), path(QStringLiteral("sys86.dll"))));
    EXPECT_EQ(read(QStringLiteral("sys86.dll")), plain);
}

TEST_F(FileScramblerFileTest, AnEmptyFileStaysEmpty)
{
    write(QStringLiteral("empty.dat"), QByteArray());
    ASSERT_TRUE(scrambler.scrambleFile(path(QStringLiteral("empty.dat")), path(QStringLiteral("empty.dat"))));
    EXPECT_EQ(read(QStringLiteral("empty.dat")), QByteArray());
}

TEST_F(FileScramblerFileTest, AMissingSourceIsReportedAndTheDestinationKept)
{
    write(QStringLiteral("fechamento.dat"), "earlier closing");
    const FileStatus status =
        scrambler.scrambleFile(path(QStringLiteral("_fechamento.dat")), path(QStringLiteral("fechamento.dat")));
    EXPECT_FALSE(status.ok());
    EXPECT_TRUE(status.message().contains(QStringLiteral("_fechamento.dat"))) << status.message().toStdString();
    EXPECT_EQ(read(QStringLiteral("fechamento.dat")), QByteArray("earlier closing"));

    EXPECT_FALSE(scrambler.unscrambleFile(path(QStringLiteral("none.dat")), path(QStringLiteral("_none.dat"))).ok());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("_none.dat"))));
}

TEST_F(FileScramblerFileTest, AnUnwritableDestinationIsReported)
{
    write(QStringLiteral("source.dat"), "data");
    const FileStatus status =
        scrambler.scrambleFile(path(QStringLiteral("source.dat")), path(QStringLiteral("missing/folder/out.dat")));
    EXPECT_FALSE(status.ok());
    EXPECT_TRUE(status.message().contains(QStringLiteral("out.dat"))) << status.message().toStdString();
    EXPECT_EQ(read(QStringLiteral("source.dat")), QByteArray("data"));
    EXPECT_EQ(QDir(path(QString())).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("source.dat")});
}

} // namespace
} // namespace pdv
