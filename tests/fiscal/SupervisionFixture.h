/*
 * Produces authorised notes and then brings them into the states that supervision has to deal
 * with. issueSale rings up and issues a cash sale and returns an Issued record, which loseProtocol
 * uses to cut down the kept file and clear the sale row, and cancelAtAuthority to cancel the note
 * on the test server. Both depend on the file, key or protocol recorded there, so issueSale comes
 * first.
 */
#pragma once

#include "NfceWindowFixture.h"

#include "platform/nfe/NfeCancellationXml.h"

#include <QDir>
#include <QFile>

#include <chrono>

namespace pdv::test {

// Notes issued in production to the local authority and kept as the
// program keeps them, for the windows that supervise them afterwards.
class SupervisionFixture : public NfceWindowTest {
protected:
    // A snapshot taken at issue, so the key and protocol are still at hand after loseProtocol has
    // cleared them from the sale.
    struct Issued {
        QVariant id;
        QString key;
        QString protocol;
        QString kept;     // the kept file in the month folder
        double total = 0;
    };

    void SetUp() override
    {
        NfceWindowTest::SetUp();
        // A skip or fatal failure inside the base method only ends that method, so this one has to
        // stop by itself.
        if (IsSkipped() || HasFatalFailure())
            return;
        setProduction(true);
    }

    void setProduction(bool production)
    {
        // Changed in place through the reference. The note and the web service each hold an
        // environment, and the two must agree.
        NfceIssueSettings& s = service->settings();
        s.note.environment = production ? NfeEnvironment::Production : NfeEnvironment::Homologation;
        s.webService.environment = s.note.environment;
    }

    QString monthFolder() const { return programFolder.path() + QStringLiteral("/NFe/Emitidas/202612"); }

    // A cash sale numbered `nfce` (zero-padded as stored) worth `total`,
    // issued and authorised.
    Issued issueSale(const QString& nfce, double total)
    {
        Issued issued;
        ringUp({{"CD_NFCE", nfce}}, {{rice, 1, total, total, {{"TX_UNIDADE", QStringLiteral("UN")}}}}, {{Cash, total}});
        // EXPECT, because a fatal assertion can't be used in a method that returns a value; the
        // record comes back even after a failure.
        EXPECT_TRUE(issue()) << dialogs.texts().join(u'|').toStdString();
        issued.id = store->tblVendas.value(QStringLiteral("ID_VENDA"));
        issued.key = store->tblVendas.value(QStringLiteral("CD_NFE_CHAVE")).toString();
        issued.protocol = store->tblVendas.value(QStringLiteral("CD_NFE_PROTOCOLO")).toString();
        issued.kept = monthFolder() + u'/' + issued.key + QStringLiteral("-nfe.xml");
        issued.total = total;
        EXPECT_TRUE(QFile::exists(issued.kept)) << issued.kept.toStdString();
        dialogs.clear();
        return issued;
    }

    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static bool writeFile(const QString& path, const QByteArray& data)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
    }

    // The kept note as a contingency note is kept before its answer: the
    // signed NFe alone. Its sale forgets protocol and key.
    void loseProtocol(const Issued& issued)
    {
        const QByteArray xml = readFile(issued.kept);
        const qsizetype start = xml.indexOf("<NFe");
        const qsizetype end = xml.indexOf("</NFe>");
        // A start above 0 shows that the note is still wrapped, so a second call for the same note
        // fails here. So does an unreadable file: readFile gives an empty array and both searches
        // return -1.
        ASSERT_TRUE(start > 0 && end > start);
        ASSERT_TRUE(writeFile(issued.kept, xml.mid(start, end + 6 - start)));
        ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_VENDAS SET CD_NFE_PROTOCOLO = NULL, CD_NFE_CHAVE = NULL "
                                       "WHERE ID_VENDA = ?"),
                        {issued.id}));
    }

    // Cancels the note at the authority (event 110111), as the sales
    // management does.
    void cancelAtAuthority(const Issued& issued)
    {
        NfeCancellationRequest request;
        request.environment = NfeEnvironment::Production;
        request.CNPJ = value(QStringLiteral("SELECT TX_CNPJ FROM SIS_EMPRESA")).toString();
        request.accessKey = issued.key;
        request.protocol = issued.protocol;
        request.moment = QDateTime::currentDateTime().addSecs(-5);
        request.justification = QStringLiteral("Cliente desistiu da compra");
        bool answered = false;
        NfeWebServiceResult result;
        // The answer comes through the event loop: the callback only stores it, and the wait below
        // keeps events running for up to 30 seconds.
        service->startSignedRequest(NfeCancellationXml::write(request), NfeService::RecepcaoEvento, window.get(),
                                    [&](const NfeWebServiceResult& r) {
                                        result = r;
                                        answered = true;
                                    });
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 30000));
        ASSERT_TRUE(result.accepted) << result.message.toStdString();
        ASSERT_EQ(server->authority().noteSituation(issued.key), QStringLiteral("101"));
    }

    // The column name goes into the text because a placeholder can only stand for a value. NULL
    // reads as an empty string.
    QString saleColumn(const QVariant& id, const char* column)
    {
        return value(QStringLiteral("SELECT %1 FROM STR_VENDAS WHERE ID_VENDA = ?").arg(QLatin1String(column)), {id})
            .toString()
            .trimmed();
    }

    static constexpr std::chrono::milliseconds QuickPause{10};
};

} // namespace pdv::test
