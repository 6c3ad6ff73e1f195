#include "RecordingErrorHandler.h"
#include "db/TestDatabase.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/GdsCodes.h"

#include <gtest/gtest.h>

namespace pdv {
namespace {

class DatasetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = test::TestDatabase::empty();
        connection = std::make_unique<Connection>(db->options());
        connection->setErrorHandler(&errors);
        ASSERT_TRUE(connection->open());
        ASSERT_TRUE(connection->execute(QStringLiteral(
            "CREATE TABLE SALE (ID_SALE INTEGER NOT NULL PRIMARY KEY, CD_SALE VARCHAR(10), TX_NOTE VARCHAR(8))")));
        ASSERT_TRUE(connection->execute(QStringLiteral(
            "CREATE TABLE ITEM (ID_ITEM INTEGER NOT NULL PRIMARY KEY, ID_SALE INTEGER, ID_PRODUCT INTEGER, "
            "NR_QTY DOUBLE PRECISION, VL_PRICE DOUBLE PRECISION)")));
        ASSERT_TRUE(connection->execute(QStringLiteral(
            "CREATE TABLE PRODUCT (ID_PRODUCT INTEGER NOT NULL PRIMARY KEY, CD_EAN VARCHAR(14), TX_NAME VARCHAR(40))")));
    }

    void sql(const char* statement) { ASSERT_TRUE(connection->execute(QString::fromUtf8(statement))); }

    int count(const char* table)
    {
        return connection->selectValue(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table))->toInt();
    }

    std::unique_ptr<Dataset> sales()
    {
        auto ds = std::make_unique<Dataset>(*connection, QStringLiteral("sales"));
        ds->setSql(QStringLiteral("SELECT * FROM SALE ORDER BY ID_SALE"));
        ds->setUpdateTable(QStringLiteral("SALE"), {QStringLiteral("ID_SALE")});
        return ds;
    }

    std::unique_ptr<test::TestDatabase> db;
    test::RecordingErrorHandler errors;
    std::unique_ptr<Connection> connection;
};

TEST_F(DatasetTest, AppendEditDeleteWriteTheTableByKey)
{
    auto ds = sales();
    ASSERT_TRUE(ds->open());
    EXPECT_TRUE(ds->isEmpty());
    ASSERT_TRUE(ds->append());
    EXPECT_EQ(ds->state(), Dataset::State::Insert);
    ds->field(QStringLiteral("ID_SALE")).setInteger(1);
    ds->field(QStringLiteral("CD_SALE")).setString(QStringLiteral("00001"));
    ASSERT_TRUE(ds->post());
    EXPECT_EQ(ds->state(), Dataset::State::Browse);
    EXPECT_EQ(count("SALE"), 1);

    ASSERT_TRUE(ds->edit());
    ds->field(QStringLiteral("TX_NOTE")).setString(QStringLiteral("ABCDEFGHIJ")); // longer than the column
    ASSERT_TRUE(ds->post());
    EXPECT_EQ(connection->selectValue(QStringLiteral("SELECT TX_NOTE FROM SALE"))->toString(), QStringLiteral("ABCDEFGH"));

    ASSERT_TRUE(ds->edit());
    ds->field(QStringLiteral("TX_NOTE")).setString(QStringLiteral("X"));
    ds->cancel();
    EXPECT_EQ(ds->field(QStringLiteral("TX_NOTE")).asString(), QStringLiteral("ABCDEFGH"));

    ASSERT_TRUE(ds->deleteRecord());
    EXPECT_TRUE(ds->isEmpty());
    EXPECT_EQ(count("SALE"), 0);
}

TEST_F(DatasetTest, HooksRunInOrderAndACheckStopsTheOperation)
{
    auto ds = sales();
    std::vector<std::string> calls;
    bool allowPost = false;
    ds->beforeInsert = [&](Dataset&) { calls.push_back("beforeInsert"); return true; };
    ds->afterInsert = [&](Dataset& d) {
        calls.push_back("afterInsert");
        d.field(QStringLiteral("ID_SALE")).setInteger(5);
    };
    ds->beforePost = [&](Dataset&) { calls.push_back("beforePost"); return allowPost; };
    ds->afterPost = [&](Dataset&) { calls.push_back("afterPost"); };
    ds->beforeDelete = [&](Dataset&) { calls.push_back("beforeDelete"); return true; };
    ds->afterDelete = [&](Dataset&) { calls.push_back("afterDelete"); };
    ASSERT_TRUE(ds->open());

    ASSERT_TRUE(ds->append());
    EXPECT_FALSE(ds->post()); // refused by the check: nothing written, still inserting
    EXPECT_EQ(ds->state(), Dataset::State::Insert);
    EXPECT_EQ(count("SALE"), 0);
    allowPost = true;
    ASSERT_TRUE(ds->post());
    ASSERT_TRUE(ds->deleteRecord());
    EXPECT_EQ(calls, (std::vector<std::string>{"beforeInsert", "afterInsert", "beforePost", "beforePost", "afterPost",
                                               "beforeDelete", "afterDelete"}));
}

TEST_F(DatasetTest, FailedPostKeepsTheRowInInsertStateForCorrection)
{
    sql("INSERT INTO SALE (ID_SALE) VALUES (1)");
    auto ds = sales();
    ASSERT_TRUE(ds->open());
    ASSERT_TRUE(ds->append());
    ds->field(QStringLiteral("ID_SALE")).setInteger(1);
    ds->field(QStringLiteral("CD_SALE")).setString(QStringLiteral("X"));
    EXPECT_FALSE(ds->post());
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(errors.errors[0].code, gds::UniqueKeyViolation);
    EXPECT_EQ(ds->state(), Dataset::State::Insert);
    EXPECT_EQ(ds->field(QStringLiteral("CD_SALE")).asString(), QStringLiteral("X"));
    ds->field(QStringLiteral("ID_SALE")).setInteger(2);
    EXPECT_TRUE(ds->post());
    EXPECT_EQ(count("SALE"), 2);
}

TEST_F(DatasetTest, DetailFollowsItsMasterAndNewRowsTakeTheMasterKey)
{
    sql("INSERT INTO SALE (ID_SALE) VALUES (1)");
    sql("INSERT INTO SALE (ID_SALE) VALUES (2)");
    sql("INSERT INTO ITEM (ID_ITEM, ID_SALE) VALUES (10, 1)");
    sql("INSERT INTO ITEM (ID_ITEM, ID_SALE) VALUES (11, 1)");
    sql("INSERT INTO ITEM (ID_ITEM, ID_SALE) VALUES (20, 2)");
    auto master = sales();
    Dataset items(*connection, QStringLiteral("items"));
    items.setSql(QStringLiteral("SELECT * FROM ITEM WHERE ID_SALE = :ID_SALE ORDER BY ID_ITEM"));
    items.setUpdateTable(QStringLiteral("ITEM"), {QStringLiteral("ID_ITEM")});
    items.setMaster(master.get(), {QStringLiteral("ID_SALE")});
    ASSERT_TRUE(master->open());
    EXPECT_EQ(items.recordCount(), 2);
    ASSERT_TRUE(master->next());
    EXPECT_EQ(items.recordCount(), 1);
    EXPECT_EQ(items.field(QStringLiteral("ID_ITEM")).asInteger(), 20);

    ASSERT_TRUE(items.append());
    EXPECT_EQ(items.field(QStringLiteral("ID_SALE")).asInteger(), 2);
    items.field(QStringLiteral("ID_ITEM")).setInteger(21);
    ASSERT_TRUE(items.post());
    ASSERT_TRUE(master->first());
    EXPECT_EQ(items.recordCount(), 2);
    ASSERT_TRUE(master->last());
    EXPECT_EQ(items.recordCount(), 2);
}

TEST_F(DatasetTest, LocateAndLookupUseTheLoadedRows)
{
    sql("INSERT INTO PRODUCT VALUES (1, '7891000100103', 'Café Torrado')");
    sql("INSERT INTO PRODUCT VALUES (2, '7891000053508', 'Açúcar Cristal')");
    sql("INSERT INTO PRODUCT VALUES (3, '7891000053508', 'Duplicado')");
    Dataset products(*connection);
    products.setSql(QStringLiteral("SELECT * FROM PRODUCT ORDER BY ID_PRODUCT"));
    products.setUpdateTable(QStringLiteral("PRODUCT"), {QStringLiteral("ID_PRODUCT")});
    ASSERT_TRUE(products.open());

    struct Case {
        QString field;
        QVariant value;
        LocateOptions options;
        int expectedId; // 0: not found
    } cases[] = {
        {QStringLiteral("CD_EAN"), QStringLiteral("7891000053508"), {}, 2}, // first of two matches
        {QStringLiteral("CD_EAN"), QStringLiteral("789"), {}, 0},
        {QStringLiteral("CD_EAN"), QStringLiteral("789"), {false, true}, 1},
        {QStringLiteral("ID_PRODUCT"), 3, {}, 3},
        {QStringLiteral("ID_PRODUCT"), 3.0, {}, 3},
        {QStringLiteral("ID_PRODUCT"), QStringLiteral("3"), {}, 3},
        {QStringLiteral("TX_NAME"), QStringLiteral("açúcar cristal"), {}, 0},
        {QStringLiteral("TX_NAME"), QStringLiteral("açúcar cristal"), {true, false}, 2},
        {QStringLiteral("TX_NAME"), QStringLiteral("caf"), {true, true}, 1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(products.first());
        const bool found = products.locate(c.field, c.value, c.options);
        EXPECT_EQ(found, c.expectedId != 0) << c.field.toStdString() << " " << c.value.toString().toStdString();
        if (found) {
            EXPECT_EQ(products.field(QStringLiteral("ID_PRODUCT")).asInteger(), c.expectedId)
                << c.value.toString().toStdString();
        }
    }

    // A changed value is found at once: the index follows the rows.
    ASSERT_TRUE(products.locate(QStringLiteral("ID_PRODUCT"), 1));
    ASSERT_TRUE(products.edit());
    products.field(QStringLiteral("CD_EAN")).setString(QStringLiteral("2000001"));
    ASSERT_TRUE(products.post());
    ASSERT_TRUE(products.last());
    EXPECT_EQ(products.lookup(QStringLiteral("CD_EAN"), {QStringLiteral("2000001")}, QStringLiteral("TX_NAME")).toString(),
              QStringLiteral("Café Torrado"));
    EXPECT_EQ(products.field(QStringLiteral("ID_PRODUCT")).asInteger(), 3); // lookup does not move
}

TEST_F(DatasetTest, FilterOrderCalculatedAndLookedUpFields)
{
    sql("INSERT INTO PRODUCT VALUES (1, NULL, 'Caneta')");
    sql("INSERT INTO PRODUCT VALUES (2, NULL, 'Borracha')");
    sql("INSERT INTO ITEM VALUES (1, 1, 1, 3, 2.5)");
    sql("INSERT INTO ITEM VALUES (2, 1, 2, 1, 0.75)");
    sql("INSERT INTO ITEM VALUES (3, 1, 1, 2, 2.5)");
    Dataset products(*connection);
    products.setSql(QStringLiteral("SELECT * FROM PRODUCT"));
    ASSERT_TRUE(products.open());

    Dataset items(*connection);
    items.setSql(QStringLiteral("SELECT * FROM ITEM"));
    items.setUpdateTable(QStringLiteral("ITEM"), {QStringLiteral("ID_ITEM")});
    items.addCalculatedField(QStringLiteral("VL_TOTAL"), ColumnInfo::Kind::Float);
    items.addLookupField(QStringLiteral("TX_PRODUCT"), QStringLiteral("ID_PRODUCT"), &products,
                         QStringLiteral("ID_PRODUCT"), QStringLiteral("TX_NAME"));
    items.onCalcFields = [](Dataset& d) {
        d.field(QStringLiteral("VL_TOTAL"))
            .setFloat(d.field(QStringLiteral("NR_QTY")).asFloat() * d.field(QStringLiteral("VL_PRICE")).asFloat());
    };
    ASSERT_TRUE(items.open());
    items.setOrder(QStringLiteral("TX_PRODUCT;NR_QTY DESC"));
    std::vector<int> ids;
    for (items.first(); !items.eof(); items.next())
        ids.push_back(items.field(QStringLiteral("ID_ITEM")).asInteger());
    EXPECT_EQ(ids, (std::vector<int>{2, 1, 3}));

    items.setFilter([](const Dataset& d) { return d.field(QStringLiteral("TX_PRODUCT")).asString() == QStringLiteral("Caneta"); });
    items.setFiltered(true);
    EXPECT_EQ(items.recordCount(), 2);
    ASSERT_TRUE(items.first());
    EXPECT_DOUBLE_EQ(items.field(QStringLiteral("VL_TOTAL")).asFloat(), 7.5);

    // Editing recalculates at once, and calculated fields are never written.
    ASSERT_TRUE(items.edit());
    items.field(QStringLiteral("NR_QTY")).setFloat(4);
    EXPECT_DOUBLE_EQ(items.field(QStringLiteral("VL_TOTAL")).asFloat(), 10.0);
    ASSERT_TRUE(items.post());
    // Several fields set, one calculation, when the result is read; a
    // cancel gives back the row's calculated values with the others.
    int calculations = 0;
    const Dataset::Hook calculate = items.onCalcFields;
    items.onCalcFields = [&](Dataset& d) {
        ++calculations;
        calculate(d);
    };
    ASSERT_TRUE(items.edit());
    items.field(QStringLiteral("NR_QTY")).setFloat(5);
    items.field(QStringLiteral("VL_PRICE")).setFloat(3);
    EXPECT_DOUBLE_EQ(items.field(QStringLiteral("VL_TOTAL")).asFloat(), 15.0);
    EXPECT_EQ(calculations, 1);
    items.field(QStringLiteral("NR_QTY")).setFloat(6);
    items.cancel();
    EXPECT_DOUBLE_EQ(items.field(QStringLiteral("VL_TOTAL")).asFloat(), 10.0);
    items.setFiltered(false);
    EXPECT_EQ(items.recordCount(), 3);
}

} // namespace
} // namespace pdv
