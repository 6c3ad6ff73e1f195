/*
 * Checks the updater's small parts one at a time, with no server and no window: progress texts,
 * module file names, the reachability rule, the settings file, and the release key with its signed
 * text. Most tests walk a local table of cases and attach the row's text to a failure, so that it
 * tells which row broke. Tests that need files write them to a temporary folder that goes away
 * with the test, and the key test gets its input from the openssl command. The default locale
 * belongs to the whole process, so tests that depend on it change it through a scope object.
 */
#include "updater/ModuleFile.h"
#include "support/RequiredPart.h"
#include "updater/NetworkReachability.h"
#include "updater/ProgressText.h"
#include "updater/ReleaseKey.h"
#include "updater/UpdaterSettings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace pdv::test {
namespace {

using namespace updater;

// Replaces the process-wide default locale for as long as the object lives. The destructor also
// runs when an ASSERT leaves a test early, so the next test starts from the old locale.
class LocaleScope {
public:
    // The initialiser copies the current default before the body replaces it; the other way round,
    // the new locale would be saved and nothing restored.
    explicit LocaleScope(const QLocale& locale) : m_saved(QLocale()) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

TEST(ProgressTextTest, MegabytesWithThreeDecimalsInTheWorkstationsSeparator)
{
    // The number is bytes divided by 1048576: 600000 / 1048576 = 0.5722, shown as 0,572, and
    // 2147483648 / 1048576 = 2048. Zero still gets its three decimals.
    const struct {
        QLocale::Language language;
        QLocale::Territory territory;
        double bytes;
        const char* shown;
    } cases[] = {
        {QLocale::Portuguese, QLocale::Brazil, 1048576, "1,000 KBs"},
        {QLocale::English, QLocale::UnitedStates, 1048576, "1.000 KBs"},
        {QLocale::Portuguese, QLocale::Brazil, 600000, "0,572 KBs"},
        {QLocale::Portuguese, QLocale::Brazil, 0, "0,000 KBs"},
        {QLocale::Portuguese, QLocale::Brazil, 2147483648.0, "2048,000 KBs"}, // no thousands separator
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // Declared inside the loop, so each row puts the locale back before the next one sets its
        // own.
        LocaleScope locale(QLocale(c.language, c.territory));
        EXPECT_EQ(RetornaKiloBytes(c.bytes), QString::fromUtf8(c.shown));
    }
}

TEST(ProgressTextTest, AWholePercentage)
{
    // Rounds to the nearest whole number instead of cutting: 1/3 is 33.3 and gives 33%, 2/3 is
    // 66.7 and gives 67%. A maximum of zero or less gives 0%, which covers a size that is not
    // known without a division by zero.
    const struct {
        double value;
        double maximum;
        const char* shown;
    } cases[] = {
        {1048576, 1048576, "100%"}, {600000, 1000000, "60%"}, {1, 3, "33%"}, {2, 3, "67%"},
        {0, 1000000, "0%"},         {10, 0, "0%"},            {10, -1, "0%"},
    };
    LocaleScope locale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(RetornaPorcentagem(c.value, c.maximum), QLatin1String(c.shown));
    }
    EXPECT_EQ(RetornaPorcentagem(1048576, 1048576) + QStringLiteral(" concluído"), QStringLiteral("100% concluído"));
}

TEST(ModuleFileTest, TheBackupNameTakesOldBeforeTheExtension)
{
    // Only the last dot counts as the start of the extension, so a.b.c becomes a.b.old.c. A name
    // without a dot gets .old at its end.
    const struct {
        const char* name;
        const char* backup;
    } cases[] = {
        {"pdv", "pdv.old"}, {"pdv.exe", "pdv.old.exe"}, {"pdv-setup", "pdv-setup.old"}, {"a.b.c", "a.b.old.c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ModuleFile::BackupName(QLatin1String(c.name)), QLatin1String(c.backup)) << c.name;
    // The folder is passed with its trailing slash, and the expected paths are folder and name
    // simply joined.
    const auto file = ModuleFile::fromArgument(QStringLiteral("pdv"), QStringLiteral("/opt/pdv/"));
    // Stops here when the name was refused, since the next lines dereference the result.
    ASSERT_TRUE(file);
    EXPECT_EQ(file->path(), QStringLiteral("/opt/pdv/pdv"));
    EXPECT_EQ(file->backupPath(), QStringLiteral("/opt/pdv/pdv.old"));
}

TEST(ModuleFileTest, OnlyAPlainNameIsTaken)
{
    for (const char* good : {"pdv", "pdv.exe", "pdv-setup", "PDV_2", "remoto.exe"})
        EXPECT_TRUE(ModuleFile::fromArgument(QLatin1String(good), QStringLiteral("/p/"))) << good;
    // Refused are the empty name, separators of either system, a leading dot, a trailing space or
    // line break, a wildcard, a letter outside ASCII and a drive prefix. The line break has a row
    // of its own because a pattern ending in $ can match just before a final one.
    for (const char* bad : {"", ".", "..", "../pdv", "/bin/sh", "sub/pdv", "sub\\pdv", ".pdv", "pdv ", "pdv\n",
                            "p*", "ação", "C:pdv"})
        EXPECT_FALSE(ModuleFile::fromArgument(QString::fromUtf8(bad), QStringLiteral("/p/"))) << bad;
    // 256 harmless letters are still refused, so length is limited apart from the characters used.
    EXPECT_FALSE(ModuleFile::fromArgument(QString(256, QLatin1Char('a')), QStringLiteral("/p/")));
}

TEST(NetworkReachabilityTest, AHostNeedsAnInterfaceThatCanCarryIt)
{
    using I = NetworkReachability::Interface;
    // The interfaces below differ by one flag at a time: the third sets the loopback apart from
    // the network card, the second is what a pulled cable clears, and the first is clear when the
    // interface is down.
    const I loopback{true, true, true};
    const I ethernet{true, true, false};
    const I cableOut{true, false, false};
    const I down{false, false, false};
    // A remote host needs an interface with the first two flags set and the third clear; a
    // loopback host needs the loopback itself, so a working network card does not help it. An
    // empty list reaches nothing.
    const struct {
        const char* host;
        QList<I> interfaces;
        bool reachable;
    } cases[] = {
        {"atualizacao.tarmelux.com.br", {loopback, ethernet}, true},
        {"atualizacao.tarmelux.com.br", {loopback}, false},
        {"atualizacao.tarmelux.com.br", {loopback, cableOut, down}, false},
        {"atualizacao.tarmelux.com.br", {}, false},
        {"200.1.2.3", {loopback, ethernet}, true},
        {"127.0.0.1", {loopback}, true},
        {"localhost", {loopback}, true},
        {"::1", {loopback}, true},
        {"127.0.0.1", {ethernet}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(NetworkReachability::canReach(QLatin1String(c.host), c.interfaces), c.reachable);
    }
}

TEST(UpdaterSettingsTest, DefaultsAndTheValuesOfUpdaterIni)
{
    QTemporaryDir folder;
    const QString path = folder.path() + QLatin1Char('/');
    // The folder has no updater.ini yet, so this reading yields pure defaults.
    const UpdaterSettings defaults = UpdaterSettings::read(path);
    EXPECT_EQ(defaults.baseUrl, QUrl(QStringLiteral("http://atualizacao.tarmelux.com.br/")));
    EXPECT_EQ(defaults.publicKeyPath, path + QStringLiteral("updater.pem"));
    EXPECT_EQ(defaults.stallTimeout, std::chrono::seconds(30));

    // A base URL without a final slash gets one, and a scheme other than http or https leaves the
    // URL empty while the other settings keep their defaults. A time limit of 0 falls back to 30
    // seconds.
    const struct {
        const char* ini;
        const char* url; // "" : not usable
        const char* key;
        int timeout;
    } cases[] = {
        {"Url=https://cdn.example.com/pdv\nChavePublica=/etc/pdv/chave.pem\nTempoLimite=5\n",
         "https://cdn.example.com/pdv/", "/etc/pdv/chave.pem", 5},
        {"Url=http://127.0.0.1:8080/\nChavePublica=chaves/maker.pem\nTempoLimite=0\n", "http://127.0.0.1:8080/",
         "chaves/maker.pem", 30},
        {"Url=ftp://example.com/\n", "", "updater.pem", 30},
        {"Url=file:///tmp/\n", "", "updater.pem", 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        QFile ini(path + QStringLiteral("updater.ini"));
        // Truncate drops the previous row's text, which may be longer and would otherwise leave
        // its tail behind.
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QByteArray("[Atualizador]\n") + c.ini);
        // Closing flushes the buffered text, so that read() finds it when it opens the file by
        // name.
        ini.close();
        const UpdaterSettings settings = UpdaterSettings::read(path);
        EXPECT_EQ(settings.baseUrl.toString(), QLatin1String(c.url));
        const QString key = QLatin1String(c.key);
        // An absolute key path is taken as it is; a relative one counts from the updater's folder,
        // not from the working directory.
        EXPECT_EQ(settings.publicKeyPath, key.startsWith(QLatin1Char('/')) ? key : path + key);
        EXPECT_EQ(settings.stallTimeout, std::chrono::seconds(c.timeout));
    }
}

// Keys of other kinds made with the openssl command, as a maker might by
// mistake.
QByteArray opensslKey(const QStringList& generate, bool publicPart)
{
    // The private key is taken from openssl's standard output. For the public part it goes through
    // a second openssl run that reads it from standard input, so no private key file is left on
    // disk.
    QProcess make;
    make.start(QStringLiteral("openssl"), generate);
    make.waitForFinished(60000);
    const QByteArray privateKey = make.readAllStandardOutput();
    if (!publicPart)
        return privateKey;
    QProcess extract;
    extract.start(QStringLiteral("openssl"), {QStringLiteral("pkey"), QStringLiteral("-pubout")});
    extract.waitForStarted();
    extract.write(privateKey);
    // Marks the end of the key, so that openssl does not wait for more input.
    extract.closeWriteChannel();
    extract.waitForFinished(60000);
    return extract.readAllStandardOutput();
}

TEST(ReleaseKeyTest, OnlyAnEd25519PublicKeyIsATrustAnchor)
{
    PDV_REQUIRE_PART(!QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty(),
                     "the openssl command is missing (Debian package openssl)");
    const QStringList ed25519 = {QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("ed25519")};
    QTemporaryDir folder;
    const struct {
        const char* name;
        QByteArray content; // empty: no file
    } cases[] = {
        {"missing", {}},
        {"not pem", "chave"},
        {"the private key", opensslKey(ed25519, false)},
        {"an Ed448 key", opensslKey({QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("ed448")}, true)},
        {"an RSA key", opensslKey({QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("rsa"),
                                   QStringLiteral("-pkeyopt"), QStringLiteral("rsa_keygen_bits:2048")},
                                  true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(QLatin1String(c.name));
        if (!c.content.isEmpty()) {
            // The file lives only in this block: its destructor closes and flushes it before
            // load() reads the path.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        QString why;
        EXPECT_FALSE(ReleaseKey::load(path, &why));
        EXPECT_FALSE(why.isEmpty());
    }
    // The right kind loads.
    const QString good = folder.filePath(QStringLiteral("updater.pem"));
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(opensslKey(ed25519, true));
    // This file object outlives the load below, so it has to be closed by hand.
    file.close();
    QString why;
    EXPECT_TRUE(ReleaseKey::load(good, &why)) << why.toStdString();
}

TEST(ReleaseKeyTest, TheSignedTextTiesNameLengthAndDigest)
{
    // The digest has 32 bytes, and its first two show the hex form: 00 keeps both zeros and ff
    // stays lower case. With the thirty 0x11 bytes that makes 4 + 60 = 64 digits.
    const QByteArray digest = QByteArray::fromHex("00ff") + QByteArray(30, '\x11');
    EXPECT_EQ(ReleaseManifest(QStringLiteral("pdv"), 1000000, digest),
              QByteArray("pdv-release-signature-v1\narquivo: pdv\ntamanho: 1000000\nsha256: 00ff"
                         "111111111111111111111111111111111111111111111111111111111111\n"));
}

} // namespace
} // namespace pdv::test
