#include "GuiFixture.h"

#include "platform/db/Dataset.h"
#include "platform/ui/DatasetTableModel.h"

#include <QSignalSpy>

namespace pdv::test {
namespace {

class DatasetTableModelTest : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        addSalesperson(1, "ANA", 2.5, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        addSalesperson(2, "BRUNO", 1234.125, QDateTime());
        salespeople = std::make_unique<Dataset>(sistema->connection());
        salespeople->setSql(QStringLiteral("SELECT ID_VENDEDOR, TX_NOME, PR_COMISSAO, DT_ATUALIZACAO "
                                           "FROM STR_VENDEDORES ORDER BY TX_NOME"));
        salespeople->setUpdateTable(QStringLiteral("STR_VENDEDORES"), {QStringLiteral("ID_VENDEDOR")});
        ASSERT_TRUE(salespeople->open());
        model.setDataset(salespeople.get());
    }

    void addSalesperson(int id, const char* name, double commission, const QDateTime& stamp)
    {
        ASSERT_TRUE(sql(QStringLiteral("INSERT INTO STR_VENDEDORES (ID_VENDEDOR, TX_NOME, PR_COMISSAO, DT_ATUALIZACAO) "
                                       "VALUES (?, ?, ?, ?)"),
                        {id, QString::fromUtf8(name), commission, stamp.isValid() ? QVariant(stamp) : QVariant()}));
    }

    QString cell(int row, int column) const { return model.index(row, column).data().toString(); }
    QString marker(int row) const { return model.headerData(row, Qt::Vertical).toString(); }

    std::unique_ptr<Dataset> salespeople;
    DatasetTableModel model;
};

TEST_F(DatasetTableModelTest, WithoutColumnsEveryFieldIsShownAsTheProgramWritesIt)
{
    ASSERT_EQ(model.columnCount(), 4);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("TX_NOME"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("ANA"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("2,5"));
    EXPECT_EQ(cell(0, 3), QStringLiteral("04/03/2026 05:06:07"));
    EXPECT_EQ(cell(1, 3), QString());
    EXPECT_EQ(model.index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight, Qt::AlignRight);
}

TEST_F(DatasetTableModelTest, ChosenColumnsHaveTheirCaptionsAndPictures)
{
    model.setColumns({{QStringLiteral("TX_NOME"), QStringLiteral("Nome")},
                      {QStringLiteral("PR_COMISSAO"), QStringLiteral("Comissão"), QStringLiteral("#,##0.00")}});
    ASSERT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nome"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Comissão"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("1.234,13"));
    EXPECT_EQ(model.fieldAt(1), QStringLiteral("PR_COMISSAO"));
    EXPECT_EQ(model.fieldAt(2), QString());
}

TEST_F(DatasetTableModelTest, TheGridFollowsTheDataset)
{
    model.setColumns({{QStringLiteral("TX_NOME"), QStringLiteral("Nome")}});
    EXPECT_EQ(marker(0), QStringLiteral("▶"));
    EXPECT_EQ(marker(1), QString());
    salespeople->next();
    EXPECT_EQ(marker(0), QString());
    EXPECT_EQ(marker(1), QStringLiteral("▶"));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(salespeople->edit());
    salespeople->field(QStringLiteral("TX_NOME")).setString(QStringLiteral("BRUNA"));
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(cell(1, 0), QStringLiteral("BRUNA"));
    ASSERT_TRUE(salespeople->post());

    ASSERT_TRUE(salespeople->append());
    salespeople->field(QStringLiteral("ID_VENDEDOR")).setInteger(3);
    salespeople->field(QStringLiteral("TX_NOME")).setString(QStringLiteral("CARLA"));
    ASSERT_TRUE(salespeople->post());
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(cell(2, 0), QStringLiteral("CARLA"));

    ASSERT_TRUE(salespeople->deleteRecord());
    EXPECT_EQ(model.rowCount(), 2);
    salespeople->close();
    EXPECT_EQ(model.rowCount(), 0);
    ASSERT_TRUE(salespeople->open());
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(cell(1, 0), QStringLiteral("BRUNA"));
}

TEST_F(DatasetTableModelTest, AFilteredDatasetShowsOnlyItsRows)
{
    salespeople->setFilter([](const Dataset& ds) { return ds.value(QStringLiteral("TX_NOME")) == QStringLiteral("BRUNO"); });
    salespeople->setFiltered(true);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(cell(0, 1), QStringLiteral("BRUNO"));
}

} // namespace
} // namespace pdv::test
