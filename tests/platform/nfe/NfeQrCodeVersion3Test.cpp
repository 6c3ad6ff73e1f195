#include "NfeTestSupport.h"
#include "TestCertificates.h"
#include "platform/nfe/Certificate.h"
#include "platform/nfe/NfeQrCode.h"
#include "platform/nfe/NfeQrCodeAddresses.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pdv {
namespace {

// QR codes of layout 4.00 in both versions, each checked the way the
// authority checks it: version 2 by the SHA-1 of the parameters and the
// CSC, version 3 offline by the RSA-SHA1 signature against the taxpayer's
// certificate (our own check and the independent `openssl dgst`).
class NfeQrCodeVersion3Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        const test::TestCertificateSet& set = test::TestCertificateSet::shared();
        ASSERT_TRUE(set.ok()) << set.error.toStdString();
        QFile file(set.modernFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const CertificateLoad load = Certificate::fromPkcs12(file.readAll(), set.password, set.modernFile);
        ASSERT_TRUE(load.ok());
        certificate = load.certificate;
    }

    static NfeDocument offline(std::optional<NfeRecipient> dest)
    {
        NfeDocument d = test::nfeCashSale();
        d.ide.tpEmis = 9;
        d.dest = std::move(dest);
        return d;
    }

    // `openssl dgst -sha1 -verify` of the signed part of `qrCode`.
    static bool opensslVerifies(const QString& qrCode, QString* output)
    {
        const QString parameters = qrCode.mid(qrCode.indexOf(QStringLiteral("?p=")) + 3);
        const qsizetype cut = parameters.lastIndexOf(u'|');
        QTemporaryDir folder;
        const struct {
            const char* name;
            QByteArray bytes;
        } files[] = {{"dados.txt", parameters.left(cut).toUtf8()},
                     {"assinatura.bin", QByteArray::fromBase64(parameters.mid(cut + 1).toLatin1())}};
        for (const auto& f : files) {
            QFile out(folder.filePath(QLatin1String(f.name)));
            if (!out.open(QIODevice::WriteOnly) || out.write(f.bytes) != f.bytes.size())
                return false;
        }
        QProcess key;
        key.start(QStringLiteral("openssl"), {QStringLiteral("x509"), QStringLiteral("-pubkey"), QStringLiteral("-noout"),
                                               QStringLiteral("-in"), test::TestCertificateSet::shared().modern.certificatePem,
                                               QStringLiteral("-out"), folder.filePath(QStringLiteral("publica.pem"))});
        key.waitForFinished();
        QProcess check;
        check.setProcessChannelMode(QProcess::MergedChannels);
        check.start(QStringLiteral("openssl"),
                    {QStringLiteral("dgst"), QStringLiteral("-sha1"), QStringLiteral("-verify"),
                     folder.filePath(QStringLiteral("publica.pem")), QStringLiteral("-signature"),
                     folder.filePath(QStringLiteral("assinatura.bin")), folder.filePath(QStringLiteral("dados.txt"))});
        check.waitForFinished();
        *output = QString::fromUtf8(check.readAll());
        return check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0;
    }

    std::optional<Certificate> certificate;
};

TEST_F(NfeQrCodeVersion3Test, TheStatesTableChoosesTheVersionAndTheWorkstationMayOverrideIt)
{
    const struct {
        const char* uf;
        NfeEnvironment environment;
        int override_;
        int expected;
    } cases[] = {
        {"RJ", NfeEnvironment::Homologation, 0, 2},
        {"sp", NfeEnvironment::Production, 0, 2},
        {"PR", NfeEnvironment::Production, 0, 2},   // Paraná keeps its CSC
        {"XX", NfeEnvironment::Production, 0, 2},
        {"RJ", NfeEnvironment::Homologation, 3, 3},
        {"PR", NfeEnvironment::Production, 2, 2},
        {"RJ", NfeEnvironment::Homologation, 5, 2}, // not a version: the table
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.uf) + " " + std::to_string(c.override_));
        EXPECT_EQ(NfeQrCodeAddresses::qrCodeVersion(QString::fromLatin1(c.uf), c.environment, c.override_), c.expected);
    }
}

TEST_F(NfeQrCodeVersion3Test, EachFormIsCheckedAsTheAuthorityChecksIt)
{
    NfeRecipient company;
    company.CNPJ = QStringLiteral("12.ABC.345/01DE-35");
    NfeRecipient person;
    person.CPF = QStringLiteral("529.982.247-25");
    NfeRecipient foreigner;
    foreigner.idEstrangeiro = QStringLiteral("X1234567");
    const QString csc = QStringLiteral("0123456789ABCDEF0123456789ABCDEF0123");
    const struct {
        const char* name;
        int version;
        NfeDocument document;
        const char* tail;  // the parameters after the key, before any hash or signature
    } cases[] = {
        {"v2 online", 2, test::nfeCashSale(), "|2|2|1"},
        {"v2 offline", 2, offline(std::nullopt), "|2|2|"},
        {"v3 online", 3, test::nfeCashSale(), "|3|2"},
        {"v3 offline without recipient", 3, offline(std::nullopt), "|3|2|"},
        {"v3 offline, company", 3, offline(company), "|3|2|"},
        {"v3 offline, person", 3, offline(person), "|3|2|"},
        {"v3 offline, foreigner", 3, offline(foreigner), "|3|2|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NfeQrCodeData data = NfeQrCodeData::fromDocument(c.document, QStringLiteral("ZGlnZXN0"), QStringLiteral("000001"), csc);
        data.version = c.version;
        data.signer = certificate;
        QString error;
        const auto supplement = NfeQrCode::supplement(NfeLayout::V400, data, QStringLiteral("RJ"), &error);
        ASSERT_TRUE(supplement) << error.toStdString();
        const QString qrCode = supplement->qrCode;
        const QString parameters = qrCode.mid(qrCode.indexOf(QStringLiteral("?p=")) + 3);
        EXPECT_TRUE(parameters.startsWith(data.accessKey + QLatin1String(c.tail))) << qrCode.toStdString();
        EXPECT_FALSE(qrCode.contains(csc));
        const bool offlineForm = c.document.ide.tpEmis == 9;
        if (c.version == 2) {
            // SHA-1 of everything before the last "|" followed by the CSC.
            const qsizetype cut = parameters.lastIndexOf(u'|');
            const QByteArray expected =
                QCryptographicHash::hash((parameters.left(cut) + csc).toUtf8(), QCryptographicHash::Sha1).toHex().toUpper();
            EXPECT_EQ(parameters.mid(cut + 1).toLatin1(), expected);
            continue;
        }
        if (!offlineForm) {
            EXPECT_EQ(parameters, data.accessKey + QStringLiteral("|3|2"));  // no CSC, no hash, no signature
            continue;
        }
        const QStringList fields = parameters.split(u'|');
        ASSERT_EQ(fields.size(), 8);
        EXPECT_EQ(fields[3], c.document.ide.dhEmi.toString(QStringLiteral("dd")));
        EXPECT_EQ(fields[5] + u':' + fields[6], c.document.dest ? QString::number(data.recipientKind) + u':' + data.recipientId
                                                                : QStringLiteral(":"));
        EXPECT_TRUE(NfeQrCode::signatureMatches(qrCode, certificate->certificateDer()));
        QString output;
        EXPECT_TRUE(opensslVerifies(qrCode, &output)) << output.toStdString();
        // A changed value no longer matches its signature.
        QString tampered = qrCode;
        tampered.replace(QLatin1Char('|') + fields[4] + QLatin1Char('|'), QStringLiteral("|0.01|"));
        ASSERT_NE(tampered, qrCode);
        EXPECT_FALSE(NfeQrCode::signatureMatches(tampered, certificate->certificateDer()));
        EXPECT_FALSE(opensslVerifies(tampered, &output));
    }
}

TEST_F(NfeQrCodeVersion3Test, WhatEachVersionNeedsIsAskedFor)
{
    const struct {
        const char* name;
        int version;
        NfeDocument document;
        bool withCsc;
        bool withSigner;
        bool made;
    } cases[] = {
        {"v3 online needs no CSC", 3, test::nfeCashSale(), false, false, true},
        {"v3 offline needs the certificate", 3, offline(std::nullopt), true, false, false},
        {"v3 offline with the certificate, no CSC", 3, offline(std::nullopt), false, true, true},
        {"v2 needs the CSC", 2, test::nfeCashSale(), false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NfeQrCodeData data = NfeQrCodeData::fromDocument(c.document, QStringLiteral("ZGlnZXN0"),
                                                         c.withCsc ? QStringLiteral("1") : QString(),
                                                         c.withCsc ? QStringLiteral("CSC") : QString());
        data.version = c.version;
        if (c.withSigner)
            data.signer = certificate;
        QString error;
        EXPECT_EQ(NfeQrCode::supplement(NfeLayout::V400, data, QStringLiteral("RJ"), &error).has_value(), c.made)
            << error.toStdString();
    }
}

} // namespace
} // namespace pdv
