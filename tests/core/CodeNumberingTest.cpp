/*
 * Checks two separate sources of numbers kept in the database. NextKey counts integer keys per
 * name in SIS_CODIGOS, while document numbers are zero-padded texts in SIS_NUMERACAO, where
 * TP_AUTOMATICO decides whether the program advances them. Tests put a row into a known state with
 * numbering() and read it back with stored(), so they check what was saved and not just what was
 * returned.
 */
#include "SistemaFixture.h"

namespace pdv::test {
namespace {

class CodeNumberingTest : public SistemaFixture {
protected:
    void SetUp() override
    {
        SistemaFixture::SetUp();
        ASSERT_TRUE(start());
    }

    // MATCHING on TX_TABELA makes this replace the row of that name or create it, so it can be
    // called whether or not the name already has one.
    void numbering(const char* name, const char* last, const char* automatic)
    {
        ASSERT_TRUE(sistema->connection().execute(
            QStringLiteral("UPDATE OR INSERT INTO SIS_NUMERACAO (TX_TABELA, CD_NUMERACAO, TP_AUTOMATICO) VALUES (?, ?, ?) "
                           "MATCHING (TX_TABELA)"),
            {QString::fromUtf8(name), QString::fromUtf8(last), QString::fromUtf8(automatic)}));
    }

    QString stored(const char* name)
    {
        return sistema->connection()
            .selectValue(QStringLiteral("SELECT CD_NUMERACAO FROM SIS_NUMERACAO WHERE TX_TABELA = ?"), {QString::fromUtf8(name)})
            ->toString();
    }
};

TEST_F(CodeNumberingTest, KeysStartAtOneAndCountPerExactName)
{
    // A name without a row starts at 1, with nothing to prepare beforehand.
    EXPECT_EQ(sistema->NextKey(QStringLiteral("STR_VENDAS")), 1);
    EXPECT_EQ(sistema->NextKey(QStringLiteral("STR_VENDAS")), 2);
    EXPECT_EQ(sistema->NextKey(QStringLiteral("str_vendas")), 1); // names are case-sensitive
    // The row holds the last key handed out, 2, not the next one.
    EXPECT_EQ(count(QStringLiteral("SELECT ID_CODIGO FROM SIS_CODIGOS WHERE TX_TABELA = 'STR_VENDAS'")), 2);
    const auto stamp = sistema->connection().selectValue(
        QStringLiteral("SELECT DT_ATUALIZACAO FROM SIS_CODIGOS WHERE TX_TABELA = 'STR_VENDAS'"));
    EXPECT_EQ(stamp->toDateTime(), clock.now());
}

TEST_F(CodeNumberingTest, DocumentNumbersFollowTheirRow)
{
    // The first request for an unknown name creates its row as automatic ("S") and returns 1
    // padded to five digits.
    EXPECT_EQ(sistema->NextDocumentNumber(QStringLiteral("STR_NFCE")), QStringLiteral("00001"));
    EXPECT_EQ(sistema->NextDocumentNumber(QStringLiteral("STR_NFCE")), QStringLiteral("00002"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SIS_NUMERACAO WHERE TX_TABELA = 'STR_NFCE' AND TP_AUTOMATICO = 'S'")), 1);

    numbering("STR_VENDAS_001", "99999", "S");
    // Five digits are a minimum width, not a limit: 99999 plus 1 gives six digits.
    EXPECT_EQ(sistema->NextDocumentNumber(QStringLiteral("STR_VENDAS_001")), QStringLiteral("100000"));

    numbering("STR_PEDIDOS", "00010", "N");
    // A row marked "N" is not numbered by the program: the result is empty and the stored number
    // does not move.
    EXPECT_EQ(sistema->NextDocumentNumber(QStringLiteral("STR_PEDIDOS")), QString());
    EXPECT_EQ(stored("STR_PEDIDOS"), QStringLiteral("00010"));
}

TEST_F(CodeNumberingTest, LastNumberCanBeCheckedAndTakenBack)
{
    numbering("STR_TRANSFERENCIAS", "00041", "S");
    numbering("STR_INVENTARIO", "00007", "N");
    // Numbers are compared as text, so "41" is not "00041". For a row marked "N" the answer is
    // true although 00001 is not the stored 00007, and for a name without a row it is false.
    struct Case {
        const char* name;
        const char* number;
        bool isLast;
    } cases[] = {
        {"STR_TRANSFERENCIAS", "00041", true}, {"STR_TRANSFERENCIAS", "41", false},
        {"STR_TRANSFERENCIAS", "00040", false}, {"STR_INVENTARIO", "00001", true},
        {"SEM_LINHA", "00001", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sistema->IsLastDocumentNumber(QString::fromUtf8(c.name), QString::fromUtf8(c.number)), c.isLast)
            << c.name << " " << c.number;

    // Only the last number can be taken back, otherwise one still in use could be issued again:
    // 00042 is refused, while 00041 steps the row back to 00040.
    EXPECT_FALSE(sistema->ReturnDocumentNumber(QStringLiteral("STR_TRANSFERENCIAS"), QStringLiteral("00042")));
    EXPECT_EQ(stored("STR_TRANSFERENCIAS"), QStringLiteral("00041"));
    EXPECT_TRUE(sistema->ReturnDocumentNumber(QStringLiteral("STR_TRANSFERENCIAS"), QStringLiteral("00041")));
    EXPECT_EQ(stored("STR_TRANSFERENCIAS"), QStringLiteral("00040"));
    // With "N" there is nothing to undo, so the call succeeds and leaves 00007 as it is.
    EXPECT_TRUE(sistema->ReturnDocumentNumber(QStringLiteral("STR_INVENTARIO"), QStringLiteral("00003")));
    EXPECT_EQ(stored("STR_INVENTARIO"), QStringLiteral("00007"));
    EXPECT_FALSE(sistema->ReturnDocumentNumber(QStringLiteral("SEM_LINHA"), QStringLiteral("00001")));
}

TEST_F(CodeNumberingTest, AnAdministratorsEditIsStoredAsAWholeNumber)
{
    numbering("STR_ENTRADAS", "00001", "S");
    // Posting an edit stamps the row with this user, which the last check reads back.
    sistema->CurrentUserId = 9;
    ASSERT_TRUE(sistema->tblNumeracao.open());
    // Text is turned into a number and padded: spaces are dropped, "abc" and an empty text become
    // 0, and six digits are kept whole.
    struct Case {
        const char* typed;
        const char* stored;
    } cases[] = {{"7", "00007"}, {"abc", "00000"}, {" 12 ", "00012"}, {"123456", "123456"}, {"", "00000"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(sistema->tblNumeracao.locate(QStringLiteral("TX_TABELA"), QStringLiteral("STR_ENTRADAS")));
        ASSERT_TRUE(sistema->tblNumeracao.edit());
        sistema->tblNumeracao.field(QStringLiteral("CD_NUMERACAO")).setString(QString::fromUtf8(c.typed));
        ASSERT_TRUE(sistema->tblNumeracao.post());
        EXPECT_EQ(stored("STR_ENTRADAS"), QString::fromUtf8(c.stored)) << c.typed;
    }
    EXPECT_EQ(count(QStringLiteral("SELECT ID_USUARIO FROM SIS_NUMERACAO WHERE TX_TABELA = 'STR_ENTRADAS'")), 9);
}

} // namespace
} // namespace pdv::test
