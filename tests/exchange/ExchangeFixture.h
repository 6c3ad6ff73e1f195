#pragma once

#include "../data/DataModulesFixture.h"

#include "data/DatabaseSchema.h"
#include "data/dtmStore.h"
#include "platform/archive/BiffWorksheet.h"
#include "platform/archive/TabText.h"
#include "platform/archive/ZipArchive.h"
#include "platform/settings/UserValueStore.h"
#include "platform/text/FileScrambler.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace pdv::test {

// The demo shop (point of sale 1 current in the store module), a program
// folder, a system root and a per-user store of their own, and helpers that
// write and read the head office's scrambled files.
class ExchangeFixture : public DataModulesFixture {
protected:
    const QDate day{2026, 12, 15};

    void SetUp() override
    {
        qputenv("PDV_SYSTEM_ROOT", systemRoot.path().toUtf8());
        DataModulesFixture::SetUp();
        UserValueStore::SetFilePath(userConfig.filePath(QStringLiteral("registro.ini")));
        // The shop comes before the store module, whose start-up repairs
        // would otherwise give an empty database its first series.
        ASSERT_TRUE(DatabaseSchema::loadDemoShop(sistema->connection()));
        store = std::make_unique<dtmStore>(modules);
        ASSERT_TRUE(store->Start());
        ASSERT_TRUE(store->tblPontosVenda.open());
    }

    void TearDown() override
    {
        store.reset();
        UserValueStore::SetFilePath(QString());
        DataModulesFixture::TearDown();
        qunsetenv("PDV_SYSTEM_ROOT");
    }

    FileScrambler scrambler() const { return FileScrambler(sistema->installation().scrambler); }

    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void writeAll(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray unscrambled(const QString& path) const { return scrambler().unscramble(readAll(path)); }

    // A received text file: `lines` joined by tabs and CR LF, scrambled.
    void writeText(const QString& path, const std::vector<QStringList>& lines) const
    {
        QByteArray plain;
        for (const QStringList& line : lines)
            plain += TabText::line(line);
        writeAll(path, scrambler().scramble(plain));
    }

    // A received worksheet: texts as LABEL cells, numbers as NUMBER cells,
    // empty texts as BLANK.
    void writeSheet(const QString& path, const std::vector<QVariantList>& rows) const
    {
        BiffWorksheetWriter sheet;
        for (int r = 0; r < static_cast<int>(rows.size()); ++r)
            for (int c = 0; c < rows[r].size(); ++c) {
                const QVariant& v = rows[r][c];
                if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
                    sheet.blank(r, c);
                else if (v.typeId() == QMetaType::QString)
                    sheet.label(r, c, v.toString());
                else
                    sheet.number(r, c, v.toDouble());
            }
        writeAll(path, scrambler().scramble(*sheet.finish()));
    }

    // The plain files of an archive, extracted into `folder` and unscrambled
    // in place.
    std::map<QString, QByteArray> unpack(const QString& archive, const QString& folder) const
    {
        std::map<QString, QByteArray> files;
        QStringList extracted;
        EXPECT_TRUE(ZipArchive::extract(archive, folder, {}, &extracted));
        for (const QString& path : extracted)
            files[QFileInfo(path).fileName()] = unscrambled(path);
        return files;
    }

    static bool unzipTests(const QString& archive, QString* report)
    {
        QProcess unzip;
        unzip.start(QStringLiteral("/usr/bin/unzip"), {QStringLiteral("-t"), archive});
        unzip.waitForFinished(30000);
        *report = QString::fromLocal8Bit(unzip.readAllStandardOutput() + unzip.readAllStandardError());
        return unzip.exitStatus() == QProcess::NormalExit && unzip.exitCode() == 0;
    }

    std::unique_ptr<dtmStore> store;
    QTemporaryDir systemRoot;
    QTemporaryDir userConfig;
};

} // namespace pdv::test
