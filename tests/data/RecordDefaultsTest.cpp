#include "../core/SistemaFixture.h"

#include "data/RecordDefaults.h"

namespace pdv::test {
namespace {

// The pattern on a document with a code and its detail rows: orders and
// their items, configured here as any module configures its datasets.
class RecordDefaultsTest : public SistemaFixture {
protected:
    void SetUp() override
    {
        SistemaFixture::SetUp();
        ASSERT_TRUE(start());
        sistema->CurrentUserId = 7;
        orders = std::make_unique<Dataset>(sistema->connection());
        orders->setSql(QStringLiteral("SELECT * FROM STR_PEDIDOS ORDER BY CD_PEDIDO"));
        orders->setUpdateTable(QStringLiteral("STR_PEDIDOS"), {QStringLiteral("ID_PEDIDO")});
        InstallRecordDefaults(*orders, *sistema,
                              RecordDefaults::keyed(QStringLiteral("ID_PEDIDO"), QStringLiteral("STR_PEDIDOS"))
                                  .code(QStringLiteral("CD_PEDIDO"), QStringLiteral("STR_PEDIDOS"))
                                  .documentDate(QStringLiteral("DT_PEDIDO"))
                                  .value(QStringLiteral("TP_SITUACAO"), QStringLiteral("A")),
                              &lastNumber);
        items = std::make_unique<Dataset>(sistema->connection());
        items->setSql(QStringLiteral("SELECT * FROM STR_PEDIDOS_PRODUTOS WHERE ID_PEDIDO = :ID_PEDIDO"));
        items->setUpdateTable(QStringLiteral("STR_PEDIDOS_PRODUTOS"), {QStringLiteral("ID_ITEM")});
        items->setMaster(orders.get(), {QStringLiteral("ID_PEDIDO")});
        InstallRecordDefaults(*items, *sistema,
                              RecordDefaults::keyed(QStringLiteral("ID_ITEM"), QStringLiteral("STR_PEDIDOS_PRODUTOS"))
                                  .value(QStringLiteral("CD_LOTE"), QString()));
        ASSERT_TRUE(orders->open());
    }

    void numbering(const char* automatic)
    {
        ASSERT_TRUE(sistema->connection().execute(
            QStringLiteral("UPDATE OR INSERT INTO SIS_NUMERACAO (TX_TABELA, CD_NUMERACAO, TP_AUTOMATICO) "
                           "VALUES ('STR_PEDIDOS', '00041', ?) MATCHING (TX_TABELA)"),
            {QString::fromUtf8(automatic)}));
    }

    QString lastNumber;
    std::unique_ptr<Dataset> orders;
    std::unique_ptr<Dataset> items;
};

TEST_F(RecordDefaultsTest, ANewRowTakesKeyDefaultsDateAndStamps)
{
    ASSERT_TRUE(orders->append());
    EXPECT_EQ(orders->field(QStringLiteral("ID_PEDIDO")).asInteger(), 1);
    EXPECT_EQ(orders->field(QStringLiteral("TP_SITUACAO")).asString(), QStringLiteral("A"));
    EXPECT_EQ(orders->field(QStringLiteral("DT_PEDIDO")).asDateTime(), QDateTime(QDate(2026, 12, 15), QTime(0, 0)));
    ASSERT_TRUE(orders->post());
    const auto row = sistema->connection().select(QStringLiteral("SELECT * FROM STR_PEDIDOS"));
    EXPECT_EQ(row->value(0, QStringLiteral("ID_USUARIO")).toInt(), 7);
    EXPECT_EQ(row->value(0, QStringLiteral("DT_ATUALIZACAO")).toDateTime(), clock.now());
    EXPECT_EQ(row->value(0, QStringLiteral("CD_PEDIDO")).toString(), QStringLiteral("00001"));
    EXPECT_EQ(lastNumber, QStringLiteral("00001"));
}

TEST_F(RecordDefaultsTest, TheCodeIsTakenOnInsertUnlessTheNumberingIsManual)
{
    struct Case {
        const char* automatic;
        const char* stored;
    } cases[] = {{"S", "00042"}, {"N", "MEU-01"}};
    for (const Case& c : cases) {
        numbering(c.automatic);
        ASSERT_TRUE(orders->append());
        orders->field(QStringLiteral("CD_PEDIDO")).setString(QStringLiteral("MEU-01"));
        ASSERT_TRUE(orders->post());
        EXPECT_EQ(orders->field(QStringLiteral("CD_PEDIDO")).asString(), QString::fromUtf8(c.stored)) << c.automatic;
        ASSERT_TRUE(orders->deleteRecord());
    }
}

TEST_F(RecordDefaultsTest, AnEditedRowKeepsItsCodeAndIsStampedAgain)
{
    ASSERT_TRUE(orders->append());
    ASSERT_TRUE(orders->post());
    const QString code = orders->field(QStringLiteral("CD_PEDIDO")).asString();
    clock.setNow(clock.now().addSecs(3600));
    sistema->CurrentUserId = 8;
    ASSERT_TRUE(orders->edit());
    ASSERT_TRUE(orders->field(QStringLiteral("TX_CONTATO")).setString(QStringLiteral("editado")));
    ASSERT_TRUE(orders->post());
    const auto row = sistema->connection().select(QStringLiteral("SELECT * FROM STR_PEDIDOS"));
    EXPECT_EQ(row->value(0, QStringLiteral("CD_PEDIDO")).toString(), code);
    EXPECT_EQ(row->value(0, QStringLiteral("ID_USUARIO")).toInt(), 8);
    EXPECT_EQ(row->value(0, QStringLiteral("DT_ATUALIZACAO")).toDateTime(), clock.now());
}

TEST_F(RecordDefaultsTest, ADetailRowWritesItsNewMasterFirst)
{
    ASSERT_TRUE(orders->append());
    const int order = orders->field(QStringLiteral("ID_PEDIDO")).asInteger();
    ASSERT_TRUE(items->append());
    // The order was written before its item existed, and is in edit again.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM STR_PEDIDOS")), 1);
    EXPECT_EQ(orders->state(), Dataset::State::Edit);
    EXPECT_EQ(items->field(QStringLiteral("ID_PEDIDO")).asInteger(), order);
    EXPECT_EQ(items->field(QStringLiteral("ID_ITEM")).asInteger(), 1);
    ASSERT_TRUE(items->post());
    EXPECT_EQ(count(QStringLiteral("SELECT ID_PEDIDO FROM STR_PEDIDOS_PRODUTOS")), order);
}

} // namespace
} // namespace pdv::test
