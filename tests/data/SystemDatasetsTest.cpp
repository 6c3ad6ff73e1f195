#include "DataModulesFixture.h"

namespace pdv::test {
namespace {

class SystemDatasetsTest : public DataModulesFixture {
protected:
    void SetUp() override
    {
        DataModulesFixture::SetUp();
        sistema->CurrentUserId = 1;
        clock.setNow(QDateTime(QDate(2026, 12, 15), QTime(11, 45, 10)));
    }

    QVariant stored(const QString& table, const QString& key, int id, const char* column)
    {
        return value(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(QString::fromLatin1(column), table, key), {id});
    }
};

TEST_F(SystemDatasetsTest, ANewUserJoinsTheCurrentGroupAndIsStampedOnlyWithTheTime)
{
    Dataset& groups = sistema->tblGrupos;
    ASSERT_TRUE(groups.append());
    ASSERT_TRUE(groups.field(QStringLiteral("TX_DESCRICAO")).setString(QStringLiteral("CAIXAS")));
    ASSERT_TRUE(groups.post());
    const int group = groups.field(QStringLiteral("ID_GRUPO")).asInteger();
    EXPECT_EQ(stored(QStringLiteral("SIS_GRUPOS"), QStringLiteral("ID_GRUPO"), group, "ID_USUARIO").toInt(), 1);

    Dataset& users = sistema->tblUsuarios;
    ASSERT_TRUE(users.append());
    const int user = users.field(QStringLiteral("ID_USUARIO")).asInteger();
    EXPECT_NE(user, sistema->CurrentUserId);
    EXPECT_EQ(users.field(QStringLiteral("ID_GRUPO")).asInteger(), group);
    ASSERT_TRUE(users.field(QStringLiteral("TX_NOME")).setString(QStringLiteral("ANA")));
    ASSERT_TRUE(users.post());
    // The user's own key is its ID_USUARIO: the post must not put the
    // current user's there.
    EXPECT_EQ(stored(QStringLiteral("SIS_USUARIOS"), QStringLiteral("ID_USUARIO"), user, "TX_NOME").toString(),
              QStringLiteral("ANA"));
    EXPECT_EQ(stored(QStringLiteral("SIS_USUARIOS"), QStringLiteral("ID_USUARIO"), user, "DT_ATUALIZACAO").toDateTime(),
              clock.now());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SIS_USUARIOS")), 2);
}

TEST_F(SystemDatasetsTest, AGroupsRightBelongsToTheGroupWrittenFirst)
{
    Dataset& groups = sistema->tblGrupos;
    ASSERT_TRUE(groups.append());
    ASSERT_TRUE(groups.field(QStringLiteral("TX_DESCRICAO")).setString(QStringLiteral("GERENTES")));
    const int group = groups.field(QStringLiteral("ID_GRUPO")).asInteger();
    Dataset& rights = sistema->tblGruposAcessos;
    ASSERT_TRUE(rights.append());
    EXPECT_EQ(stored(QStringLiteral("SIS_GRUPOS"), QStringLiteral("ID_GRUPO"), group, "TX_DESCRICAO").toString(),
              QStringLiteral("GERENTES"));
    EXPECT_EQ(rights.field(QStringLiteral("ID_GRUPO")).asInteger(), group);
    ASSERT_TRUE(rights.field(QStringLiteral("ID_ACESSO")).setInteger(31));
    ASSERT_TRUE(rights.field(QStringLiteral("TP_ACESSO")).setString(QStringLiteral("S")));
    ASSERT_TRUE(rights.post());
    const auto row = sistema->connection().select(QStringLiteral("SELECT * FROM SIS_GRUPOS_ACESSOS"));
    ASSERT_TRUE(row && row->rows.size() == 1);
    EXPECT_EQ(row->value(0, QStringLiteral("ID_GRUPO")).toInt(), group);
    EXPECT_EQ(row->value(0, QStringLiteral("ID_USUARIO")).toInt(), 1);
    EXPECT_EQ(row->value(0, QStringLiteral("DT_ATUALIZACAO")).toDateTime(), clock.now());
}

TEST_F(SystemDatasetsTest, NewRowsTakeTheirKeysFromTheirCountersAndAreStamped)
{
    struct Case {
        Dataset* dataset;
        const char* table;
        const char* key;
        const char* counter;
        bool stamped;
    } cases[] = {{&sistema->tblRelatorios, "SIS_RELATORIOS", "ID_RELATORIO", "SIS_RELATORIOS", true},
                 {&sistema->tblImpressoras, "SIS_IMPRESSORAS", "ID_IMPRESSORA", "SIS_IMPRESSORAS", true},
                 {&sistema->tblIdentificacoes, "QLT_IDENTIFICACOES", "ID_IDENTIFICACAO", "SIS_IDENTIFICACAO", true},
                 {&sistema->tblAcessos, "SIS_ACESSOS", "ID_ACESSO", "SIS_ACESSOS", false}};
    for (const Case& c : cases) {
        const QString table = QString::fromLatin1(c.table);
        const QString key = QString::fromLatin1(c.key);
        ASSERT_TRUE(sql(QStringLiteral("UPDATE OR INSERT INTO SIS_CODIGOS (TX_TABELA, ID_CODIGO) VALUES (?, 40) "
                                       "MATCHING (TX_TABELA)"),
                        {QString::fromLatin1(c.counter)}));
        Dataset& ds = *c.dataset;
        ASSERT_TRUE(ds.isActive() || ds.open());
        ASSERT_TRUE(ds.append());
        EXPECT_EQ(ds.field(key).asInteger(), 41) << c.table;
        ASSERT_TRUE(ds.post()) << c.table;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 41").arg(table, key)), 1) << c.table;
        if (c.stamped) {
            EXPECT_EQ(stored(table, key, 41, "ID_USUARIO").toInt(), 1) << c.table;
            EXPECT_EQ(stored(table, key, 41, "DT_ATUALIZACAO").toDateTime(), clock.now()) << c.table;
        }
    }
}

TEST_F(SystemDatasetsTest, TheCompanyIsStampedWhenEdited)
{
    sistema->CurrentUserId = 3;
    Dataset& company = sistema->tblEmpresa;
    ASSERT_TRUE(company.open());
    ASSERT_TRUE(company.edit());
    ASSERT_TRUE(company.field(QStringLiteral("TX_FANTASIA")).setString(QStringLiteral("LOJA")));
    ASSERT_TRUE(company.post());
    EXPECT_EQ(stored(QStringLiteral("SIS_EMPRESA"), QStringLiteral("ID_EMPRESA"), 1, "ID_USUARIO").toInt(), 3);
    EXPECT_EQ(stored(QStringLiteral("SIS_EMPRESA"), QStringLiteral("ID_EMPRESA"), 1, "DT_ATUALIZACAO").toDateTime(),
              clock.now());
}

} // namespace
} // namespace pdv::test
