/*
 * Checks three building blocks of note supervision without a window, database or server: finding
 * the kept file of a key, turning an authority's answer into a situation, and reading the facts
 * out of a note's XML. Each test walks a table of cases, with SCOPED_TRACE naming the one that
 * failed. Only the finder test touches the disk, in a temporary folder made anew for each case.
 */
#include "fiscal/KeptNoteFacts.h"
#include "fiscal/KeptNoteFinder.h"
#include "fiscal/NoteConfirmer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace pdv::test {
namespace {

// All 44 digits matter to the finder. After the state code 33 come year and month, 2612, which
// match folder 202612, and the note number 42 further on matches the nNF of the XML below.
const QString Key = QStringLiteral("33261211222333000181650010000000421000000420");

TEST(KeptNoteFinderTest, FindsTheNoteWhereverTheSupervisionFiledIt)
{
    // K stands for the file name, the key plus "-nfe.xml". The replacement changes every capital
    // K, so a folder name in this table must not contain one.
    const struct {
        const char* name;
        QStringList files;  // relative to NFe/Emitidas
        QString found;      // empty: not found
    } cases[] = {
        {"month folder of the key, the sale dated a month earlier", {QStringLiteral("202612/K")}, QStringLiteral("202612/K")},
        {"filed by the summary", {QStringLiteral("202612/Autorizadas/K")}, QStringLiteral("202612/Autorizadas/K")},
        {"confirmed by the verification of the root folder", {QStringLiteral("Autorizados/K")},
         QStringLiteral("Autorizados/K")},
        {"copied by the verification", {QStringLiteral("202611/nProt/K")}, QStringLiteral("202611/nProt/K")},
        {"filed copy before the backup", {QStringLiteral("202612/Backup/K"), QStringLiteral("202612/Autorizadas/K")},
         QStringLiteral("202612/Autorizadas/K")},
        {"only the backup", {QStringLiteral("202612/Backup/K")}, QStringLiteral("202612/Backup/K")},
        {"not an authorised folder", {QStringLiteral("202612/Falhas/K")}, QString()},
        {"nowhere", {}, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir program;
        const QString root = program.path() + QStringLiteral("/NFe/Emitidas/");
        for (QString file : c.files) {
            file.replace(QStringLiteral("K"), Key + QStringLiteral("-nfe.xml"));
            QDir().mkpath(QFileInfo(root + file).absolutePath());
            QFile out(root + file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        }
        // The date passed is in November while the key says December. The first case is therefore
        // found through the key's month, and the one in 202611 lies in the month of the date. The
        // files are empty, so a name in the right folder is enough to be found.
        const QString found = KeptNoteFinder(program.path() + u'/').find(Key, QDate(2026, 11, 30));
        QString expected = c.found;
        expected.replace(QStringLiteral("K"), Key + QStringLiteral("-nfe.xml"));
        EXPECT_EQ(found, c.found.isEmpty() ? QString() : root + expected);
    }
    // A key that is not 44 digits never names a path.
    EXPECT_TRUE(KeptNoteFinder(QStringLiteral("/")).find(QStringLiteral("../../etc/passwd")).isEmpty());
}

// The text of 101 contains "Autorizado o uso" and must still give Cancelled; matching on words
// would take it for an authorised note.
TEST(NoteSituationTest, TheStatusCodeDecidesNeverTheText)
{
    const struct {
        int cStat;
        const char* motive;
        NoteSituation situation;
    } cases[] = {
        {100, "Autorizado o uso da NF-e", NoteSituation::Authorised},
        {150, "Autorizado o uso da NF-e, autorizacao fora de prazo", NoteSituation::Authorised},
        {101, "Cancelamento de NF-e homologado (Autorizado o uso)", NoteSituation::Cancelled},
        {135, "Evento registrado e vinculado a NF-e", NoteSituation::Cancelled},
        {155, "Cancelamento homologado fora de prazo", NoteSituation::Cancelled},
        {217, "Rejeicao: NF-e nao consta na base de dados da SEFAZ", NoteSituation::NotAuthorised},
        {110, "Uso Denegado", NoteSituation::NotAuthorised},
        {656, "Rejeicao: Consumo Indevido", NoteSituation::Throttled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cStat);
        NfeWebServiceResult answer;
        answer.cStat = c.cStat;
        answer.xMotivo = QString::fromUtf8(c.motive);
        EXPECT_EQ(NoteSituationOf(answer), c.situation);
    }
    // With no connection there is no status code to judge, and the result must differ from
    // NotAuthorised, which is an answer.
    NfeWebServiceResult down;
    down.failure = NfeWebServiceFailure::CouldNotConnect;
    EXPECT_EQ(NoteSituationOf(down), NoteSituation::Unanswered);
}

// The signed note has no chNFe, so its key can only come from the Id attribute, without the "NFe"
// prefix. The last case contains the names tpAmb and nProt but isn't well-formed XML, and must
// yield neither production nor a protocol.
TEST(KeptNoteFactsTest, ReadsTheNoteByItsElements)
{
    const QByteArray note =
        "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" Id=\"NFe" + Key.toLatin1()
        + "\"><ide><nNF>42</nNF><dhEmi>2026-12-15T10:30:00-03:00</dhEmi><tpAmb>1</tpAmb></ide>"
          "<total><ICMSTot><vNF>1234567.89</vNF></ICMSTot></total></infNFe></NFe>";
    const QByteArray processed = "<nfeProc versao=\"4.00\">" + note
        + "<protNFe versao=\"4.00\"><infProt><tpAmb>1</tpAmb><chNFe>" + Key.toLatin1()
        + "</chNFe><nProt>333260000000123</nProt><cStat>100</cStat></infProt></protNFe></nfeProc>";
    const struct {
        const char* name;
        QByteArray xml;
        bool production;
        QString protocol;
    } cases[] = {
        {"signed note", note, true, QString()},
        {"with protocol", processed, true, QStringLiteral("333260000000123")},
        {"homologation", QByteArray(note).replace("<tpAmb>1</tpAmb></ide>", "<tpAmb>2</tpAmb></ide>"), false, QString()},
        {"text that only looks like a note", "<tpAmb>1 nProt <nProt>123", false, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const KeptNoteFacts facts = KeptNoteFacts::read(c.xml);
        EXPECT_EQ(facts.production, c.production);
        EXPECT_EQ(facts.protocol, c.protocol);
        // For notes outside production only the environment and the empty protocol are checked.
        if (!c.production)
            continue;
        EXPECT_EQ(facts.accessKey, Key);
        EXPECT_EQ(facts.numberValue(), 42);
        // 1234567.89 is compared as 123456789 whole cents, so no rounding of a double can hide a
        // difference.
        EXPECT_EQ(facts.total, Currency::fromCents(123456789));
        EXPECT_EQ(facts.emission.left(10), QStringLiteral("2026-12-15"));
    }
}

} // namespace
} // namespace pdv::test
