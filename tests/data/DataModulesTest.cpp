#include "DataModulesFixture.h"

namespace pdv::test {
namespace {

class DataModulesTest : public DataModulesFixture {};

TEST_F(DataModulesTest, EachModuleIsReachableWhileItLives)
{
    EXPECT_EQ(modules.customer, customer.get());
    EXPECT_EQ(modules.controller, controller.get());
    EXPECT_EQ(modules.service, service.get());
    EXPECT_EQ(modules.human, human.get());
    human.reset();
    service.reset();
    EXPECT_EQ(modules.human, nullptr);
    EXPECT_EQ(modules.service, nullptr);
}

TEST_F(DataModulesTest, BrowsingCustomersLeavesTheCustomerRelationsTablesAlone)
{
    // The shop's database has no CRM_ table: showing customers must open
    // none of the customer-relations datasets, whose rows they look up.
    ASSERT_TRUE(insert(QStringLiteral("CTR_CLIENTES"), {{"ID_CLIENTE", 1}, {"TX_NOME", QStringLiteral("A")}, {"ID_SEGMENTO", 4}}));
    ASSERT_TRUE(insert(QStringLiteral("CTR_CLIENTES"), {{"ID_CLIENTE", 2}, {"TX_NOME", QStringLiteral("B")}}));
    ASSERT_TRUE(controller->tblClientes.open());
    EXPECT_TRUE(controller->tblClientes.field(QStringLiteral("TX_SEGMENTO")).isNull());
    ASSERT_TRUE(controller->tblClientes.next());
    for (const Dataset* ds : {&customer->tblSegmentos, &customer->tblAtividades, &customer->tblClientesHistorico,
                              &customer->tblFornecedoresHistorico})
        EXPECT_FALSE(ds->isActive()) << ds->name().toStdString();
}

} // namespace
} // namespace pdv::test
