#include "ScriptedDialogs.h"
#include "db/RecordingProgramExit.h"

#include "data/DatabaseSchema.h"
#include "data/dtmCep.h"
#include "platform/db/Connection.h"
#include "platform/settings/IniFile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace pdv::test {
namespace {

// A postal-code database of its own, made with the program's postal DDL and
// a few rows, opened by the embedded engine as a workstation would.
class PostalLookupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = folder.filePath(QStringLiteral("cep.fdb"));
        ConnectionOptions options;
        options.databaseName = path;
        Connection c(options);
        ASSERT_TRUE(c.create());
        ASSERT_TRUE(DatabaseSchema::createPostalTables(c));
        const char* rows[] = {
            "INSERT INTO CADESTADO (SIGLA, CODESTADO, NOMEESTADO) VALUES ('SP', 25, 'São Paulo')",
            "INSERT INTO CADESTADO (SIGLA, CODESTADO, NOMEESTADO) VALUES ('RJ', 19, 'Rio de Janeiro')",
            "INSERT INTO CADCIDADE (NOMECIDADE, CODCIDADE, CODESTADO) VALUES ('São Paulo', 3550308, 25)",
            "INSERT INTO CADCIDADE (NOMECIDADE, CODCIDADE, CODESTADO) VALUES ('Rio de Janeiro ', 3304557, 19)",
            "INSERT INTO CADCIDADE (NOMECIDADE, CODCIDADE, CODESTADO) VALUES ('Cidade Sem Estado', 9, 99)",
            "INSERT INTO CADBAIRRO (NOMEBAIRRO, CODBAIRRO, CODCIDADE) VALUES ('Sé', 1, 3550308)",
            "INSERT INTO CADBAIRRO (NOMEBAIRRO, CODBAIRRO, CODCIDADE) VALUES ('Botafogo', 1, 3304557)",
            "INSERT INTO CADBAIRRO (NOMEBAIRRO, CODBAIRRO, CODCIDADE) VALUES ('Humaitá', 2, 3304557)",
            "INSERT INTO CADTIPOSLOG (CODTIPOLOG, ABREVTIPOLOG) VALUES (1, 'Rua ')",
            "INSERT INTO CADTIPOSLOG (CODTIPOLOG, ABREVTIPOLOG) VALUES (3, 'Praça')",
            "INSERT INTO CADLOGRADOURO (CODLOG, CODCIDADE, NOMELOG, CODBAIRROINI, CODTIPOLOG, CEP) "
            "VALUES (1, 3550308, 'da Sé', 1, 3, '01001000')",
            "INSERT INTO CADLOGRADOURO (CODLOG, CODCIDADE, NOMELOG, CODBAIRROINI, CODTIPOLOG, CEP) "
            "VALUES (2, 3304557, ' Voluntários da Pátria ', 1, 1, '22270010')",
            // District 2 exists in Rio only; type 7 does not exist.
            "INSERT INTO CADLOGRADOURO (CODLOG, CODCIDADE, NOMELOG, CODBAIRROINI, CODTIPOLOG, CEP) "
            "VALUES (3, 3550308, 'Sem Tipo', 2, 7, '01002000')",
            "INSERT INTO CADLOGRADOURO (CODLOG, CODCIDADE, NOMELOG, CODBAIRROINI, CODTIPOLOG, CEP) "
            "VALUES (4, 9, 'Isolada', 1, 1, '99999000')",
            "INSERT INTO CADLOGRADOURO (CODLOG, CODCIDADE, NOMELOG, CODBAIRROINI, CODTIPOLOG, CEP) "
            "VALUES (5, 77, 'Sem Cidade', 1, 1, '77777000')",
        };
        for (const char* row : rows)
            ASSERT_TRUE(c.execute(QString::fromUtf8(row))) << row;
    }

    QTemporaryDir folder;
    QString path;
    ScriptedDialogs dialogs;
    RecordingProgramExit exit;
};

TEST_F(PostalLookupTest, APostalCodeGivesItsStreetDistrictCityAndStateAndAMissingRowAnEmptyText)
{
    dtmCep cep(path);
    ASSERT_TRUE(cep.isAvailable());
    struct Case {
        const char* digits;
        bool found;
        const char* street;
        const char* district;
        const char* city;
        const char* state;
    };
    const Case cases[] = {
        {"01001000", true, "Praça da Sé", "Sé", "São Paulo", "SP"},
        {"22270010", true, "Rua Voluntários da Pátria", "Botafogo", "Rio de Janeiro", "RJ"},
        // The district is looked for within the street's own city.
        {"01002000", true, "Sem Tipo", "", "São Paulo", "SP"},
        {"99999000", true, "Rua Isolada", "", "Cidade Sem Estado", ""},
        {"77777000", true, "Rua Sem Cidade", "", "", ""},
        {"01001001", false, "", "", "", ""},
        {"01001-000", false, "", "", "", ""},
        {"' OR ''='", false, "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits);
        const std::optional<PostalAddress> address = cep.find(QString::fromUtf8(c.digits));
        ASSERT_EQ(address.has_value(), c.found);
        if (!address)
            continue;
        EXPECT_EQ(address->street, QString::fromUtf8(c.street));
        EXPECT_EQ(address->district, QString::fromUtf8(c.district));
        EXPECT_EQ(address->city, QString::fromUtf8(c.city));
        EXPECT_EQ(address->state, QString::fromUtf8(c.state));
    }
    EXPECT_TRUE(cep.isAvailable());
}

TEST_F(PostalLookupTest, WithoutAUsablePostalDatabaseTheLookUpIsUnavailableAndNothingIsShown)
{
    // A database without the postal tables: the first look-up fails.
    const QString empty = folder.filePath(QStringLiteral("vazio.fdb"));
    {
        ConnectionOptions options;
        options.databaseName = empty;
        Connection c(options);
        ASSERT_TRUE(c.create());
    }
    struct Case {
        const char* what;
        QString name;
        bool connects;
    };
    const Case cases[] = {
        {"no location configured", QString(), false},
        {"the file does not exist", folder.filePath(QStringLiteral("nao-existe.fdb")), false},
        {"a folder that does not exist", QStringLiteral("/nao/existe/cep.fdb"), false},
        {"not a postal database", empty, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dtmCep cep(c.name);
        EXPECT_EQ(cep.isAvailable(), c.connects);
        EXPECT_FALSE(cep.find(QStringLiteral("01001000")).has_value());
        EXPECT_FALSE(cep.isAvailable());
    }
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_FALSE(exit.endRequested());
}

TEST_F(PostalLookupTest, TheLocationIsCepOfDadosInTheProgramSettings)
{
    IniFile ini(folder.filePath(QStringLiteral("sistema.ini")));
    EXPECT_EQ(dtmCep::ConfiguredLocation(ini), QString());
    ASSERT_TRUE(ini.writeString(QStringLiteral("Dados"), QStringLiteral("Dir"), QStringLiteral("/dados/loja.fdb")));
    ASSERT_TRUE(ini.writeString(QStringLiteral("Dados"), QStringLiteral("Cep"), QStringLiteral(" servidor:/dados/cep.fdb ")));
    EXPECT_EQ(dtmCep::ConfiguredLocation(ini), QStringLiteral("servidor:/dados/cep.fdb"));
}

} // namespace
} // namespace pdv::test
