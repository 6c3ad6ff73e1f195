#include "RecordingErrorHandler.h"
#include "db/TestDatabase.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

#include <gtest/gtest.h>

namespace pdv {
namespace {

// Reading back one posted row instead of every row must leave the dataset
// exactly as a full re-read leaves it: the same rows, the same values (the
// joined columns included) and the same order as the engine's ORDER BY.
// Details follow their master's key, not every move of it.
class DatasetRowRefreshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = test::TestDatabase::empty();
        connection = std::make_unique<Connection>(db->options());
        connection->setErrorHandler(&errors);
        ASSERT_TRUE(connection->open());
        for (const char* statement :
             {"CREATE TABLE PRODUCT (ID_PRODUCT INTEGER NOT NULL PRIMARY KEY, CD_CODE VARCHAR(10), TX_NAME VARCHAR(20))",
              "CREATE TABLE ITEM (ID_ITEM INTEGER NOT NULL PRIMARY KEY, ID_SALE INTEGER, ID_PRODUCT INTEGER, "
              "TP_KIND CHAR(1), NR_QTY DOUBLE PRECISION, VL_TOTAL NUMERIC(15,4) COMPUTED BY (NR_QTY * 2.5))",
              "CREATE TABLE PART (ID_PART INTEGER NOT NULL PRIMARY KEY, ID_ITEM INTEGER)"})
            ASSERT_TRUE(connection->execute(QString::fromLatin1(statement)));
    }

    static const char* itemsSelect()
    {
        return "SELECT ITEM.*, PRODUCT.CD_CODE, PRODUCT.TX_NAME FROM ITEM LEFT JOIN PRODUCT "
               "ON PRODUCT.ID_PRODUCT = ITEM.ID_PRODUCT WHERE ITEM.%1 = :%1";
    }

    std::unique_ptr<Dataset> items(bool rowSelect)
    {
        auto ds = std::make_unique<Dataset>(*connection, QStringLiteral("items"));
        ds->setSql(QString::fromLatin1(itemsSelect()).arg(QStringLiteral("ID_SALE"))
                   + QStringLiteral(" ORDER BY ITEM.TP_KIND, PRODUCT.CD_CODE"));
        ds->setParam(QStringLiteral("ID_SALE"), 1);
        ds->setUpdateTable(QStringLiteral("ITEM"), {QStringLiteral("ID_ITEM")});
        if (rowSelect) {
            ds->setRowSql(QString::fromLatin1(itemsSelect()).arg(QStringLiteral("ID_ITEM")));
            ds->setSelectOrder(QStringLiteral("TP_KIND;CD_CODE"));
        }
        return ds;
    }

    // Every row in view order, every column, as text.
    static QStringList rows(Dataset& ds)
    {
        QStringList out;
        for (int row = 1; row <= ds.recordCount(); ++row) {
            QStringList values;
            for (int column = 0; column < ds.fieldCount(); ++column)
                values << ds.valueAt(row, ds.fieldAt(column).name()).toString();
            out << values.join(QLatin1Char('|'));
        }
        return out;
    }

    std::unique_ptr<test::TestDatabase> db;
    test::RecordingErrorHandler errors;
    std::unique_ptr<Connection> connection;
};

TEST_F(DatasetRowRefreshTest, APostedRowReadBackAloneLeavesWhatAFullReReadLeaves)
{
    // Codes the engine orders by their Windows-1252 bytes: upper case before
    // lower case, "€" (0x80) after letters, accented letters last; an item
    // of a product that no longer exists has a null code and goes first.
    const struct {
        int product;
        const char* code;
        const char* kind;
    } products[] = {{1, "B", "V"},     {2, "a", "V"},  {3, "A", "V"},     {4, "\u20ac1", "V"}, {5, "\u00c91", "V"},
                    {6, "0010", "V"}, {7, "001", "V"}, {8, "B", "D"},     {9, "Z", "V"},       {10, nullptr, "V"}};
    for (const auto& p : products) {
        if (!p.code)
            continue;
        ASSERT_TRUE(connection->execute(QStringLiteral("INSERT INTO PRODUCT VALUES (?, ?, ?)"),
                                            {p.product, QString::fromUtf8(p.code),
                                             QStringLiteral("PRODUTO %1").arg(p.product)}));
    }
    auto typed = items(true);
    ASSERT_TRUE(typed->open());
    int key = 0;
    for (const auto& p : products) {
        SCOPED_TRACE(p.code ? p.code : "(no product)");
        ASSERT_TRUE(typed->append());
        typed->field(QStringLiteral("ID_ITEM")).setInteger(++key);
        typed->field(QStringLiteral("ID_SALE")).setInteger(1);
        typed->field(QStringLiteral("ID_PRODUCT")).setInteger(p.product);
        typed->field(QStringLiteral("TP_KIND")).setString(QString::fromLatin1(p.kind));
        typed->field(QStringLiteral("NR_QTY")).setFloat(key);
        ASSERT_TRUE(typed->post());
        ASSERT_TRUE(typed->refreshRow());
        EXPECT_EQ(typed->field(QStringLiteral("ID_ITEM")).asInteger(), key) << "the posted row stays current";

        auto reread = items(false);
        ASSERT_TRUE(reread->open());
        EXPECT_EQ(rows(*typed), rows(*reread));
        // The index of a locate sees the row where it now is.
        ASSERT_TRUE(typed->locate(QStringLiteral("ID_ITEM"), key));
        EXPECT_EQ(typed->field(QStringLiteral("VL_TOTAL")).asFloat(), key * 2.5);
    }
    // An edit of a row already there (its quantity) keeps its place.
    ASSERT_TRUE(typed->locate(QStringLiteral("ID_ITEM"), 3));
    ASSERT_TRUE(typed->edit());
    typed->field(QStringLiteral("NR_QTY")).setFloat(7);
    ASSERT_TRUE(typed->post() && typed->refreshRow());
    auto reread = items(false);
    ASSERT_TRUE(reread->open());
    EXPECT_EQ(rows(*typed), rows(*reread));
    EXPECT_TRUE(errors.errors.empty());
}

TEST_F(DatasetRowRefreshTest, ARowGoneElsewhereIsReadAgainWithTheOthers)
{
    ASSERT_TRUE(connection->execute(QStringLiteral("INSERT INTO ITEM (ID_ITEM, ID_SALE, TP_KIND) VALUES (1, 1, 'V')")));
    ASSERT_TRUE(connection->execute(QStringLiteral("INSERT INTO ITEM (ID_ITEM, ID_SALE, TP_KIND) VALUES (2, 1, 'V')")));
    auto ds = items(true);
    ASSERT_TRUE(ds->open());
    ASSERT_TRUE(ds->locate(QStringLiteral("ID_ITEM"), 2));
    ASSERT_TRUE(connection->execute(QStringLiteral("DELETE FROM ITEM WHERE ID_ITEM = 2")));
    ASSERT_TRUE(ds->refreshRow());
    EXPECT_EQ(ds->recordCount(), 1);
    EXPECT_EQ(ds->field(QStringLiteral("ID_ITEM")).asInteger(), 1);
}

TEST_F(DatasetRowRefreshTest, ADetailIsReadAgainOnlyWhenItsMasterKeyChanges)
{
    for (int item : {1, 2})
        ASSERT_TRUE(connection->execute(
            QStringLiteral("INSERT INTO ITEM (ID_ITEM, ID_SALE, TP_KIND, ID_PRODUCT) VALUES (?, 1, 'V', ?)"), {item, item}));
    auto master = items(true);
    Dataset parts(*connection, QStringLiteral("parts"));
    parts.setSql(QStringLiteral("SELECT * FROM PART WHERE ID_ITEM = :ID_ITEM"));
    parts.setUpdateTable(QStringLiteral("PART"), {QStringLiteral("ID_PART")});
    parts.setMaster(master.get(), {QStringLiteral("ID_ITEM")});
    // A new item takes its key as it is added, as the shop's keys do.
    master->afterInsert = [](Dataset& ds) { ds.field(QStringLiteral("ID_ITEM")).setInteger(3); };
    int opens = 0;
    parts.afterOpen = [&opens](Dataset&) { ++opens; };
    ASSERT_TRUE(master->open());
    ASSERT_EQ(opens, 1);

    const struct {
        const char* step;
        std::function<bool()> run;
        int opens;
    } steps[] = {
        {"locate of the current row", [&] { return master->locate(QStringLiteral("ID_ITEM"), 1); }, 0},
        {"the current row read back", [&] { return master->refreshRow(); }, 0},
        {"an edit of the current row posted",
         [&] { return master->edit() && master->field(QStringLiteral("NR_QTY")).setFloat(2) && master->post(); }, 0},
        {"a move to another item", [&] { return master->locate(QStringLiteral("ID_ITEM"), 2); }, 1},
        {"a new item", [&] {
             return master->append() && master->field(QStringLiteral("ID_SALE")).setInteger(1)
                    && master->field(QStringLiteral("TP_KIND")).setString(QStringLiteral("V"));
         }, 1},
        {"the new item posted and read back", [&] { return master->post() && master->refreshRow(); }, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        opens = 0;
        ASSERT_TRUE(step.run());
        EXPECT_EQ(opens, step.opens);
    }
    // A detail with a row being typed is never left over another item.
    ASSERT_TRUE(master->locate(QStringLiteral("ID_ITEM"), 1));
    ASSERT_TRUE(parts.append());
    parts.field(QStringLiteral("ID_PART")).setInteger(1);
    ASSERT_TRUE(master->locate(QStringLiteral("ID_ITEM"), 1));
    EXPECT_EQ(parts.state(), Dataset::State::Insert) << "same item: the typed row stays";
    ASSERT_TRUE(master->locate(QStringLiteral("ID_ITEM"), 2));
    EXPECT_EQ(parts.state(), Dataset::State::Browse);
    EXPECT_TRUE(parts.isEmpty());
}

TEST_F(DatasetRowRefreshTest, ADetailNamingTheMasterKeyStartsEmptyForANewMasterRowAndWorksAsOpened)
{
    ASSERT_TRUE(connection->execute(QStringLiteral("INSERT INTO ITEM (ID_ITEM, ID_SALE, TP_KIND) VALUES (1, 1, 'V')")));
    ASSERT_TRUE(connection->execute(QStringLiteral("INSERT INTO PART (ID_PART, ID_ITEM) VALUES (10, 1)")));
    auto master = items(true);
    master->afterInsert = [](Dataset& ds) { ds.field(QStringLiteral("ID_ITEM")).setInteger(2); };
    Dataset parts(*connection, QStringLiteral("parts"));
    parts.setSql(QStringLiteral("SELECT * FROM PART WHERE ID_ITEM = :ID_ITEM ORDER BY ID_PART"));
    parts.setUpdateTable(QStringLiteral("PART"), {QStringLiteral("ID_PART")});
    parts.setMaster(master.get(), {QStringLiteral("ID_ITEM")});
    parts.setEmptyForNewMasterRow(true);
    int opens = 0;
    parts.afterOpen = [&opens](Dataset&) { ++opens; };
    ASSERT_TRUE(master->open());
    ASSERT_EQ(parts.recordCount(), 1);

    ASSERT_TRUE(master->append());
    EXPECT_EQ(opens, 2) << "shown as an open that found nothing";
    EXPECT_TRUE(parts.isActive());
    EXPECT_TRUE(parts.isEmpty());
    ASSERT_NE(parts.findField(QStringLiteral("ID_PART")), nullptr) << "the fields of the last open stay";
    master->field(QStringLiteral("ID_SALE")).setInteger(1);
    master->field(QStringLiteral("TP_KIND")).setString(QStringLiteral("V"));
    ASSERT_TRUE(master->post() && master->refreshRow());
    EXPECT_EQ(opens, 2) << "the written item keeps its key: nothing to read";
    ASSERT_TRUE(parts.append());
    parts.field(QStringLiteral("ID_PART")).setInteger(20);
    ASSERT_TRUE(parts.post());
    EXPECT_EQ(parts.field(QStringLiteral("ID_ITEM")).asInteger(), 2);

    ASSERT_TRUE(master->locate(QStringLiteral("ID_ITEM"), 1));
    ASSERT_EQ(parts.recordCount(), 1);
    EXPECT_EQ(parts.field(QStringLiteral("ID_PART")).asInteger(), 10);
    ASSERT_TRUE(master->locate(QStringLiteral("ID_ITEM"), 2));
    ASSERT_EQ(parts.recordCount(), 1) << "read from the engine once the item is written";
    EXPECT_EQ(parts.field(QStringLiteral("ID_PART")).asInteger(), 20);
    EXPECT_TRUE(errors.errors.empty());
}

} // namespace
} // namespace pdv
