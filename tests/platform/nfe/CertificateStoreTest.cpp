#include "TestCertificates.h"

#include "platform/nfe/CertificateStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace pdv {
namespace {

using test::Pkcs12Encryption;
using test::TestCertificate;
using test::TestCertificateRequest;
using test::TestCertificates;
using test::TestCertificateSet;

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool copyInto(const QString& source, const QString& folder, const QString& name)
{
    return QFile::copy(source, folder + QLatin1Char('/') + name);
}

bool writeInto(const QString& folder, const QString& name, const QByteArray& content)
{
    QFile file(folder + QLatin1Char('/') + name);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

class CertificateStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(set().ok()) << set().error.toStdString();
        ASSERT_TRUE(m_folder.isValid());
    }

    static const TestCertificateSet& set() { return TestCertificateSet::shared(); }

    QTemporaryDir m_folder;
};

TEST_F(CertificateStoreTest, ListsEveryCertificateOfTheFolder)
{
    const CertificateListing listing = CertificateStore(set().storeFolder).list(set().password);
    EXPECT_FALSE(listing.folderError.isError());
    EXPECT_TRUE(listing.failures.isEmpty());
    ASSERT_EQ(listing.certificates.size(), 2);

    struct Expected {
        const TestCertificate* certificate;
        QString file;
        QString serialAsShown;
        QString cnpj;
    };
    // File-name order: "empresa.pfx", then "legado.p12". The legacy serial's
    // first byte has the high bit set, so it is shown with its DER "00".
    const QList<Expected> expected{
        {&set().modern, set().modernFile, set().modern.serialNumber, set().modernCnpj},
        {&set().legacy, set().legacyFile, QStringLiteral("00") + set().legacy.serialNumber, set().legacyCnpj},
    };
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const CertificateInfo& info = listing.certificates[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(e.file.toStdString());
        EXPECT_EQ(info.filePath, e.file);
        EXPECT_EQ(info.serialNumber, e.serialAsShown);
        EXPECT_EQ(info.commonName, e.certificate->commonName);
        EXPECT_EQ(info.issuerName, e.certificate->commonName);  // self-signed
        EXPECT_EQ(info.cnpj, e.cnpj);
        EXPECT_EQ(info.notBefore, e.certificate->notBefore);
        EXPECT_EQ(info.notAfter, e.certificate->notAfter);
        EXPECT_EQ(info.notAfter.timeSpec(), Qt::UTC);
    }
}

TEST_F(CertificateStoreTest, FindsACertificateByItsSerialNumberAsPeopleWriteIt)
{
    const QString modern = set().modern.serialNumber;
    const QString legacy = set().legacy.serialNumber;
    auto spaced = [](const QString& hex) {
        QStringList bytes;
        for (qsizetype i = 0; i < hex.size(); i += 2)
            bytes << hex.mid(i, 2).toLower();
        return bytes.join(QLatin1Char(' '));
    };
    struct Case {
        const char* name;
        QString serial;
        const TestCertificate* certificate;
        QString file;
    };
    const QList<Case> cases{
        {"as openssl prints it", modern, &set().modern, set().modernFile},
        {"lower case with blanks, as Windows' dialog shows it", spaced(modern), &set().modern, set().modernFile},
        {"with colons", spaced(modern).replace(QLatin1Char(' '), QLatin1Char(':')), &set().modern, set().modernFile},
        {"legacy file, with the DER 00", QStringLiteral("00") + legacy, &set().legacy, set().legacyFile},
        {"legacy file, without it", legacy, &set().legacy, set().legacyFile},
    };
    const CertificateStore store(set().storeFolder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CertificateLoad load = store.find(c.serial, set().password);
        ASSERT_TRUE(load.ok()) << load.error.detail.toStdString();
        EXPECT_EQ(load.certificate->info().filePath, c.file);
        // The certificate that comes back is the one in the file, with the
        // key that belongs to it.
        EXPECT_EQ(load.certificate->certificatePem(), contentsOf(c.certificate->certificatePem));
        EXPECT_NE(load.certificate->privateKey(), nullptr);
    }
}

TEST_F(CertificateStoreTest, ReadsTheLegacyRc2File)
{
    // First make sure the file really is the old kind.
    QProcess openssl;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PDV_TEST_PASSWORD"), set().password);
    openssl.setProcessEnvironment(environment);
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("pkcs12"), QStringLiteral("-info"), QStringLiteral("-noout"),
                                              QStringLiteral("-legacy"), QStringLiteral("-in"), set().legacyFile,
                                              QStringLiteral("-passin"), QStringLiteral("env:PDV_TEST_PASSWORD")});
    ASSERT_TRUE(openssl.waitForFinished(60000));
    const QString info = QString::fromLocal8Bit(openssl.readAllStandardError() + openssl.readAllStandardOutput());
    ASSERT_TRUE(info.contains(QStringLiteral("pbeWithSHA1And40BitRC2-CBC"))) << info.toStdString();

    const CertificateLoad load = Certificate::fromPkcs12(contentsOf(set().legacyFile), set().password, set().legacyFile);
    ASSERT_TRUE(load.ok()) << load.error.detail.toStdString();
    EXPECT_EQ(load.certificate->info().commonName, set().legacy.commonName);
}

TEST_F(CertificateStoreTest, UnknownSerialIsNotFound)
{
    const CertificateLoad load = CertificateStore(set().storeFolder).find(QStringLiteral("0123456789ABCDEF"), set().password);
    EXPECT_FALSE(load.ok());
    EXPECT_EQ(load.error.code, CertificateError::Code::NotFound);
    EXPECT_EQ(load.error.message, QStringLiteral("Certificado não encontrado"));
    EXPECT_TRUE(load.error.detail.contains(QStringLiteral("0123456789ABCDEF")));
}

TEST_F(CertificateStoreTest, WrongPasswordIsRefusedWithoutShowingIt)
{
    const QString otherFolder = QFileInfo(set().otherPasswordFile).path();
    struct Case {
        const char* name;
        QString folder;
        QString serial;
        QString password;
        QString fileName;
    };
    const QList<Case> cases{
        {"store opened with another password", set().storeFolder, set().modern.serialNumber, set().otherPassword,
         QStringLiteral("empresa.pfx")},
        {"file exported with another password", otherFolder, set().other.serialNumber, set().password,
         QStringLiteral("outra-senha.pfx")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CertificateStore store(c.folder);
        const CertificateLoad load = store.find(c.serial, c.password);
        ASSERT_FALSE(load.ok());
        EXPECT_EQ(load.error.code, CertificateError::Code::WrongPassword);
        EXPECT_EQ(load.error.message, QStringLiteral("Senha do certificado inválida: ") + c.fileName);

        const CertificateListing listing = store.list(c.password);
        EXPECT_TRUE(listing.certificates.isEmpty());
        ASSERT_FALSE(listing.failures.isEmpty());
        QList<CertificateError> errors = listing.failures;
        errors << load.error << store.expiryDate(c.serial, c.password).error;
        for (const CertificateError& error : errors) {
            EXPECT_EQ(error.code, CertificateError::Code::WrongPassword);
            for (const QString& secret : {set().password, set().otherPassword}) {
                EXPECT_FALSE(error.message.contains(secret));
                EXPECT_FALSE(error.detail.contains(secret));
            }
        }
    }
}

TEST_F(CertificateStoreTest, AFileThatCannotBeReadDoesNotHideTheOthers)
{
    const QString folder = m_folder.path();
    const QByteArray modern = contentsOf(set().modernFile);
    ASSERT_TRUE(copyInto(set().modernFile, folder, QStringLiteral("EMPRESA.PFX")));
    ASSERT_TRUE(writeInto(folder, QStringLiteral("danificado.pfx"), "isto não é um PKCS#12"));
    ASSERT_TRUE(writeInto(folder, QStringLiteral("cortado.p12"), modern.left(modern.size() / 2)));
    // Not certificate files: left alone, not reported.
    ASSERT_TRUE(writeInto(folder, QStringLiteral("leia-me.txt"), "instruções"));
    ASSERT_TRUE(QFile::copy(set().modern.certificatePem, folder + QStringLiteral("/empresa.pem")));

    const CertificateStore store(folder);
    const CertificateListing listing = store.list(set().password);
    ASSERT_EQ(listing.certificates.size(), 1);
    EXPECT_EQ(listing.certificates.front().filePath, folder + QStringLiteral("/EMPRESA.PFX"));
    ASSERT_EQ(listing.failures.size(), 2);
    QStringList messages;
    for (const CertificateError& failure : listing.failures) {
        EXPECT_EQ(failure.code, CertificateError::Code::UnreadableFile);
        messages << failure.message;
    }
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Não foi possível ler o arquivo do certificado: cortado.p12"),
                                     QStringLiteral("Não foi possível ler o arquivo do certificado: danificado.pfx")}));

    // The damaged files stand in no one's way when the serial is elsewhere...
    EXPECT_TRUE(store.find(set().modern.serialNumber, set().password).ok());
    // ...and are what the user hears about when it is nowhere.
    const CertificateLoad missing = store.find(set().legacy.serialNumber, set().password);
    EXPECT_EQ(missing.error.code, CertificateError::Code::UnreadableFile);
    EXPECT_TRUE(missing.error.detail.contains(set().legacy.serialNumber));
}

TEST_F(CertificateStoreTest, MissingFolderIsReported)
{
    const CertificateStore store(m_folder.filePath(QStringLiteral("nao-existe")));
    EXPECT_EQ(store.list(set().password).folderError.code, CertificateError::Code::FolderNotFound);
    const CertificateLoad load = store.find(set().modern.serialNumber, set().password);
    EXPECT_EQ(load.error.code, CertificateError::Code::FolderNotFound);
    EXPECT_TRUE(load.error.message.startsWith(QStringLiteral("Pasta de certificados não encontrada: ")));
}

TEST_F(CertificateStoreTest, TellsTheExpiryDate)
{
    const CertificateStore store(set().storeFolder);
    const CertificateExpiry expiry = store.expiryDate(set().legacy.serialNumber, set().password);
    ASSERT_TRUE(expiry.ok()) << expiry.error.detail.toStdString();
    EXPECT_EQ(expiry.date, set().legacy.notAfter.toLocalTime().date());
    EXPECT_EQ(expiry.date, QDate::currentDate().addDays(200));

    const CertificateExpiry unknown = store.expiryDate(QStringLiteral("ABCDEF"), set().password);
    EXPECT_FALSE(unknown.ok());
    EXPECT_FALSE(unknown.date.isValid());
    EXPECT_EQ(unknown.error.code, CertificateError::Code::NotFound);
}

TEST_F(CertificateStoreTest, AnExpiredCertificateStillOpensAndSaysItIsNoLongerValid)
{
    TestCertificates maker(m_folder.path());
    TestCertificateRequest request;
    request.commonName = QStringLiteral("EMPRESA VENCIDA LTDA:11222333000181");
    request.notBefore = QDateTime::currentDateTimeUtc().addDays(-400);
    request.notAfter = QDateTime::currentDateTimeUtc().addDays(-10);
    const auto expired = maker.create(QStringLiteral("vencido"), request);
    ASSERT_TRUE(expired) << maker.error().toStdString();
    const QString storeFolder = m_folder.filePath(QStringLiteral("store"));
    ASSERT_TRUE(QDir().mkpath(storeFolder));
    ASSERT_TRUE(maker.exportPkcs12(*expired, storeFolder + QStringLiteral("/vencido.pfx"), set().password))
        << maker.error().toStdString();

    const CertificateLoad load = CertificateStore(storeFolder).find(expired->serialNumber, set().password);
    ASSERT_TRUE(load.ok()) << load.error.detail.toStdString();
    const CertificateInfo& info = load.certificate->info();
    const QDate expiry = QDate::currentDate().addDays(-10);
    EXPECT_EQ(info.expiryDate(), expiry);
    EXPECT_TRUE(info.isValidOn(expiry));
    EXPECT_FALSE(info.isValidOn(expiry.addDays(1)));
    EXPECT_FALSE(info.isValidOn(QDate::currentDate()));
}

TEST_F(CertificateStoreTest, OpensAFileExportedWithAnEmptyPassword)
{
    TestCertificates maker(m_folder.path());
    const QString path = m_folder.filePath(QStringLiteral("sem-senha.pfx"));
    ASSERT_TRUE(maker.exportPkcs12(set().modern, path, QString())) << maker.error().toStdString();

    const CertificateLoad load = Certificate::fromPkcs12(contentsOf(path), QString(), path);
    ASSERT_TRUE(load.ok()) << load.error.detail.toStdString();
    EXPECT_EQ(load.certificate->info().serialNumber, set().modern.serialNumber);
    EXPECT_EQ(Certificate::fromPkcs12(contentsOf(path), set().password, path).error.code,
              CertificateError::Code::WrongPassword);
}

TEST_F(CertificateStoreTest, CnpjIsAbsentFromACertificateThatCarriesNone)
{
    const CertificateLoad load =
        Certificate::fromPkcs12(contentsOf(set().otherPasswordFile), set().otherPassword, set().otherPasswordFile);
    ASSERT_TRUE(load.ok()) << load.error.detail.toStdString();
    EXPECT_EQ(load.certificate->info().commonName, set().other.commonName);
    EXPECT_TRUE(load.certificate->info().cnpj.isEmpty());
}

} // namespace
} // namespace pdv
