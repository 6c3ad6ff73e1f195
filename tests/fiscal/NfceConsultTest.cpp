/*
 * Checks the consultation of a kept note file from the menu, against the local authority. A sale
 * is issued, its protocol is wiped from the database, and the note's file is then consulted; the
 * authority still knows the note, so its answer can restore the protocol. The other cases ask
 * about a key the authority does not know, or ask while it is down, and the sale row must stay as
 * it was.
 */
#include "NfceWindowFixture.h"

#include <QAction>
#include <QFile>
#include <QTest>

namespace pdv::test {
namespace {

// "Consultar Nota Fiscal" on a note kept after its issue to the local
// authority, whose sale lost its protocol (as when the answer never came).
class NfceConsultTest : public NfceWindowTest {
protected:
    // Fills key, protocol and keptNote before wiping the protocol, so tests can compare with what
    // the sale had. Its ASSERTs leave just this method, hence callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    void issueAndLoseProtocol()
    {
        ringUpCashSale();
        ASSERT_TRUE(issue()) << dialogs.texts().join(u'|').toStdString();
        key = store->tblVendas.value(QStringLiteral("CD_NFE_CHAVE")).toString();
        ASSERT_EQ(key.size(), 44);
        protocol = store->tblVendas.value(QStringLiteral("CD_NFE_PROTOCOLO")).toString();
        ASSERT_FALSE(protocol.isEmpty());
        keptNote = programFolder.path() + QStringLiteral("/NFe/Emitidas/202612/") + key + QStringLiteral("-nfe.xml");
        ASSERT_TRUE(QFile::exists(keptNote));
        ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_VENDAS SET CD_NFE_PROTOCOLO = NULL WHERE ID_VENDA = ?"), {saleId()}));
        dialogs.clear();
    }

    QStringList consult(const QString& path)
    {
        QStringList statuses;
        // Two reports make a complete consultation: Consulting, then an empty text when it ends.
        // No report at all after the trigger means none was started, and then there is no waiting.
        window->statusChanged = [&](NfceStatus s) { statuses << NfceStatusText(s); };
        // Queued before the trigger, because the menu entry opens the file dialog.
        dialogs.pick(path);
        window->mnuConsultar()->trigger();
        // Asked off the user-interface thread: done when the step is over.
        if (!statuses.isEmpty())
            EXPECT_TRUE(QTest::qWaitFor([&] { return statuses.size() >= 2; }, 30000));
        // The callback refers to the local list, so it must not outlive this call.
        window->statusChanged = nullptr;
        return statuses;
    }

    // The message boxes shown, the file dialog left out.
    QStringList messages() const { return dialogs.texts().filter(QStringLiteral("Selecione a NFE")).isEmpty()
            ? dialogs.texts() : dialogs.texts().mid(1); }

    QString key;
    QString protocol;
    QString keptNote;
};

TEST_F(NfceConsultTest, AnAuthorisedNoteShowsItsMotiveAndGivesItsSaleTheMissingProtocol)
{
    ASSERT_NO_FATAL_FAILURE(issueAndLoseProtocol());

    const QStringList statuses = consult(keptNote);

    EXPECT_TRUE(messages().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(statuses, (QStringList{NfceStatusText(NfceStatus::Consulting), QString()}));
    const QStringList out = window->output();
    ASSERT_GE(out.size(), 2);
    EXPECT_TRUE(out.contains(QStringLiteral("Protocolo: ") + protocol)) << out.join(u'|').toStdString();
    EXPECT_TRUE(out.last().startsWith(QStringLiteral("Autorizado"))) << out.last().toStdString();
    const QVariantList row = saleRow();
    EXPECT_EQ(row[0].toString(), QStringLiteral("E"));
    EXPECT_EQ(row[1].toString(), protocol);
}

TEST_F(NfceConsultTest, AnUnknownNoteOrAnAbsentAuthorityChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(issueAndLoseProtocol());
    // The same note under a key the authority never saw.
    QString otherKey = key;
    // One digit inside the note number changes and stays a digit: 4 becomes 5, 9 becomes 1. The
    // key keeps its 44 characters.
    otherKey[30] = otherKey[30] == u'9' ? u'1' : QChar(otherKey[30].unicode() + 1);
    QFile kept(keptNote);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QByteArray unknownXml = kept.readAll().replace(key.toLatin1(), otherKey.toLatin1());
    const QString unknownNote = programFolder.path() + QStringLiteral("/NFe/") + otherKey + QStringLiteral("-nfe.xml");
    QFile unknown(unknownNote);
    ASSERT_TRUE(unknown.open(QIODevice::WriteOnly));
    unknown.write(unknownXml);
    unknown.close();
    const QVariantList before = saleRow();
    ASSERT_EQ(before[3].toString(), key);

    const struct {
        const char* name;
        QString path;
        bool authorityDown;
        QString motive;  // empty: an error box instead of output
    } cases[] = {
        {"unknown key", unknownNote, false, QStringLiteral("Rejeicao: NF-e nao consta na base de dados da SEFAZ")},
        {"authority down", keptNote, true, {}},
    };
    // The authority is not started again once a case has stopped it, so the case with it down has
    // to stay last.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        if (c.authorityDown)
            server->stop();
        // Output piles up over the cases; lines from this index on belong to the current one.
        const int lines = window->output().size();

        consult(c.path);

        const QStringList out = window->output();
        if (c.motive.isEmpty()) {
            EXPECT_EQ(messages().size(), 1) << dialogs.texts().join(u'|').toStdString();
            EXPECT_EQ(out.size(), lines);
        } else {
            EXPECT_TRUE(messages().isEmpty()) << dialogs.texts().join(u'|').toStdString();
            // The label comes with nothing after it, as there is no protocol to show.
            EXPECT_EQ(out.mid(lines).first(), QStringLiteral("Protocolo: "));
            EXPECT_TRUE(out.mid(lines).contains(c.motive)) << out.join(u'|').toStdString();
        }
        EXPECT_EQ(saleRow(), before);
        EXPECT_TRUE(before[1].isNull());
    }
}

} // namespace
} // namespace pdv::test
