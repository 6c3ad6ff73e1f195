#include "RecordingErrorHandler.h"
#include "db/TestDatabase.h"

#include "platform/db/Connection.h"
#include "platform/db/GdsCodes.h"
#include "platform/db/NamedParameters.h"
#include "platform/db/ScriptRunner.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace pdv {
namespace {

class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = test::TestDatabase::empty();
        connection = std::make_unique<Connection>(db->options());
        connection->setErrorHandler(&errors);
        ASSERT_TRUE(connection->open());
        ASSERT_TRUE(connection->execute(QStringLiteral(
            "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, TX VARCHAR(20), VL NUMERIC(15,2), "
            "NR NUMERIC(9,3), DT DATE, TL BLOB SUB_TYPE TEXT)"))) << connection->lastError().code << " " << connection->lastError().text().toStdString();
    }

    std::unique_ptr<test::TestDatabase> db;
    test::RecordingErrorHandler errors;
    std::unique_ptr<Connection> connection;
};

TEST_F(ConnectionTest, TextsAreStoredAsWindows1252AndReadBackAsUnicode)
{
    const QString text = QStringLiteral("AÇÃO ção € “x”");
    ASSERT_TRUE(connection->execute(QStringLiteral("INSERT INTO T (ID, TX, TL) VALUES (?, ?, ?)"), {1, text, text}));
    const auto rows = connection->select(QStringLiteral(
        "SELECT TX, TL, CAST(TX AS VARCHAR(20) CHARACTER SET OCTETS) AS RAW FROM T WHERE TX = ?"), {text});
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->rows.size(), 1);
    EXPECT_EQ(rows->value(0, QStringLiteral("TX")).toString(), text);
    EXPECT_EQ(rows->value(0, QStringLiteral("TL")).toString(), text);
    // "Ç" is byte 0xC7 and "€" 0x80 in Windows-1252: what the suite's other programs read.
    const QByteArray raw = rows->value(0, QStringLiteral("RAW")).toByteArray();
    EXPECT_EQ(static_cast<unsigned char>(raw.at(1)), 0xC7);
    EXPECT_EQ(static_cast<unsigned char>(raw.at(9)), 0x80);
}

TEST_F(ConnectionTest, DialectOneTypesComeBackAsTheProgramExpects)
{
    const QDateTime moment(QDate(2026, 12, 15), QTime(13, 45, 10));
    ASSERT_TRUE(connection->execute(QStringLiteral("INSERT INTO T (ID, VL, NR, DT) VALUES (?, ?, ?, ?)"),
                                    {7, 1234.56, 2.5, moment}));
    const auto rows = connection->select(QStringLiteral("SELECT ID, VL, NR, DT FROM T"));
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->value(0, QStringLiteral("ID")).typeId(), QMetaType::Int);
    // NUMERIC(15,2) is a double in dialect 1; NUMERIC(9,3) a scaled integer.
    EXPECT_DOUBLE_EQ(rows->value(0, QStringLiteral("VL")).toDouble(), 1234.56);
    EXPECT_DOUBLE_EQ(rows->value(0, QStringLiteral("NR")).toDouble(), 2.5);
    // A dialect-1 DATE keeps the time of day.
    EXPECT_EQ(rows->value(0, QStringLiteral("DT")).toDateTime(), moment);
}

TEST_F(ConnectionTest, EngineErrorsReachTheHandlerWithTheirCodesAndTheCallFails)
{
    ASSERT_TRUE(connection->execute(QStringLiteral("INSERT INTO T (ID) VALUES (1)")));
    EXPECT_FALSE(connection->execute(QStringLiteral("INSERT INTO T (ID) VALUES (1)")));
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(errors.errors[0].code, gds::UniqueKeyViolation);
    EXPECT_TRUE(errors.errors[0].has(gds::UniqueKeyDetail));
    EXPECT_FALSE(errors.errors[0].text().isEmpty());
    EXPECT_EQ(connection->lastError().code, gds::UniqueKeyViolation);

    // A quiet scope keeps the error from the handler.
    {
        Connection::QuietScope quiet(*connection);
        EXPECT_FALSE(connection->execute(QStringLiteral("INSERT INTO T (ID) VALUES (1)")));
    }
    EXPECT_EQ(errors.errors.size(), 1u);
}

TEST_F(ConnectionTest, MissingDatabaseFileIsAnIoError)
{
    ConnectionOptions o;
    o.databaseName = db->folder() + QStringLiteral("/nao-existe.fdb");
    Connection missing(o);
    missing.setErrorHandler(&errors);
    EXPECT_FALSE(missing.open());
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(errors.errors[0].code, gds::IoError);
}

TEST_F(ConnectionTest, ExplicitTransactionCommitsOrRollsBackEverything)
{
    ASSERT_TRUE(connection->beginTransaction());
    ASSERT_TRUE(connection->execute(QStringLiteral("INSERT INTO T (ID) VALUES (1)")));
    ASSERT_TRUE(connection->rollback());
    ASSERT_TRUE(connection->beginTransaction());
    ASSERT_TRUE(connection->execute(QStringLiteral("INSERT INTO T (ID) VALUES (2)")));
    ASSERT_TRUE(connection->commit());
    EXPECT_EQ(connection->selectValue(QStringLiteral("SELECT LIST(ID) FROM T"))->toString(), QStringLiteral("2"));
}

TEST_F(ConnectionTest, ParametersAreNeverPartOfTheStatement)
{
    const QString hostile = QStringLiteral("x'; DELETE FROM T--");
    ASSERT_TRUE(connection->execute(QStringLiteral("INSERT INTO T (ID, TX) VALUES (1, ?)"), {hostile}));
    EXPECT_EQ(connection->selectValue(QStringLiteral("SELECT TX FROM T WHERE ID = ?"), {1})->toString(), hostile);
}

TEST(NamedParametersTest, NamesBecomePositionalOutsideQuotesAndComments)
{
    struct Case {
        const char* sql;
        const char* expected;
        QStringList names;
    } cases[] = {
        {"SELECT * FROM T WHERE ID = :ID", "SELECT * FROM T WHERE ID = ?", {"ID"}},
        {"WHERE A = :a AND B = :B_2 OR A = :A", "WHERE A = ? AND B = ? OR A = ?", {"A", "B_2", "A"}},
        {"WHERE TX = ':nao' AND ID = :ID", "WHERE TX = ':nao' AND ID = ?", {"ID"}},
        {"WHERE TX = 'it''s :x' -- :y\n AND ID = :Z", "WHERE TX = 'it''s :x' -- :y\n AND ID = ?", {"Z"}},
        {"SELECT '10:30' /* :c */ FROM T", "SELECT '10:30' /* :c */ FROM T", {}},
    };
    for (const Case& c : cases) {
        const NamedParameters p = NamedParameters::parse(QString::fromUtf8(c.sql));
        EXPECT_EQ(p.sql, QString::fromUtf8(c.expected)) << c.sql;
        EXPECT_EQ(p.names, c.names) << c.sql;
    }
}

TEST(ScriptRunnerTest, SplitsOnTerminatorsOutsideQuotesAndComments)
{
    const QStringList parts = ScriptRunner::split(QStringLiteral(
        "-- heading; with a terminator\n"
        "CREATE TABLE A (X VARCHAR(5));\n"
        "INSERT INTO A VALUES ('a;b');  /* ; */\n"
        "SET TERM ^ ;\n"
        "EXECUTE BLOCK AS BEGIN END^\n"
        "SET TERM ; ^\n"
        "INSERT INTO A VALUES ('c')"));
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], QStringLiteral("CREATE TABLE A (X VARCHAR(5))"));
    EXPECT_EQ(parts[1], QStringLiteral("INSERT INTO A VALUES ('a;b')"));
    EXPECT_EQ(parts[2], QStringLiteral("EXECUTE BLOCK AS BEGIN END"));
    EXPECT_EQ(parts[3], QStringLiteral("INSERT INTO A VALUES ('c')"));
}

TEST_F(ConnectionTest, ScriptStopsAtTheFirstErrorOrSkipsItWhenAsked)
{
    const QString script = QStringLiteral(
        "INSERT INTO T (ID) VALUES (1); INSERT INTO T (ID) VALUES (1); INSERT INTO T (ID) VALUES (3);");
    ScriptRunner stop(*connection);
    EXPECT_FALSE(stop.run(script));
    EXPECT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(connection->selectValue(QStringLiteral("SELECT COUNT(*) FROM T"))->toInt(), 1);

    ScriptRunner ignore(*connection);
    EXPECT_FALSE(ignore.run(script, ScriptRunner::OnError::Ignore));
    EXPECT_EQ(ignore.statementsFailed(), 2);
    EXPECT_EQ(errors.errors.size(), 1u); // ignored errors are not shown
    EXPECT_EQ(connection->selectValue(QStringLiteral("SELECT COUNT(*) FROM T"))->toInt(), 2);
}

} // namespace
} // namespace pdv
