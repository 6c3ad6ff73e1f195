#include "NfeWebServiceTestServer.h"

#include "platform/nfe/NfeWebService.h"
#include "sefaz/SefazBehaviour.h"

#include <gtest/gtest.h>

namespace pdv {
namespace {

using test::SefazBehaviour;
using test::SignedTestDocument;

// The switch of the program pdv-sefaz-local, applied to the local authority
// as the program applies it for a whole run: what a sender of notes meets.
class SefazBehaviourTest : public test::NfeWebServiceTestServer {};

TEST_F(SefazBehaviourTest, EachBehaviourIsWhatASenderOfNotesMeets)
{
    const struct {
        const char* text;
        bool answered;       // the authorisation came back with an answer
        int cStat;           // its code
        QString situation;   // what the authority knows of the note afterwards
    } cases[] = {
        {"autorizar", true, 100, QStringLiteral("100")},
        {"rejeitar:301", true, 301, QString()},
        {"rejeitar:539:Rejeicao: Duplicidade de NF-e, com diferenca na Chave de Acesso", true, 539, QString()},
        {"atrasar:50", true, 100, QStringLiteral("100")},
        // Judged and authorised, but the sender never hears it: only a
        // consultation tells.
        {"perder-resposta", false, 0, QStringLiteral("100")},
    };
    int number = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TearDown();
        SetUp();
        QString error;
        const std::optional<SefazBehaviour> behaviour = SefazBehaviour::parse(QString::fromUtf8(c.text), &error);
        ASSERT_TRUE(behaviour.has_value()) << error.toStdString();
        behaviour->applyTo(*server);
        const SignedTestDocument note = documents().note(++number, 77);
        ASSERT_FALSE(note.xml.isEmpty()) << note.error.toStdString();

        const NfeWebServiceResult result = NfeWebService(serviceSettings()).authorise(note.xml, QStringLiteral("1"));

        EXPECT_EQ(result.answered(), c.answered) << result.detail.toStdString();
        if (c.answered) {
            EXPECT_EQ(result.cStat, c.cStat) << result.message.toStdString();
        }
        EXPECT_EQ(server->authority().noteSituation(note.id), c.situation);
        if (!c.situation.isEmpty()) {
            const NfeWebServiceResult consulted = NfeWebService(serviceSettings()).consult(note.id);
            EXPECT_EQ(consulted.cStat, 100);
        }
    }
}

TEST_F(SefazBehaviourTest, ABehaviourThatMeansNothingIsRefusedWithItsReason)
{
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"", "unknown behaviour"},
        {"aceitar", "unknown behaviour"},
        {"autorizar:1", "unknown behaviour"},
        {"rejeitar", "rejection code"},
        {"rejeitar:100", "rejection code"},
        {"rejeitar:abc", "rejection code"},
        {"atrasar", "milliseconds"},
        {"atrasar:-5", "milliseconds"},
        {"atrasar:700000", "milliseconds"},
        {"perder-resposta:2", "unknown behaviour"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QString error;
        EXPECT_FALSE(SefazBehaviour::parse(QString::fromUtf8(c.text), &error).has_value());
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
    }
}

} // namespace
} // namespace pdv
