/*
 * Prepares sales that bill orders and service orders: two customers, ICMS rates by state and a
 * configured sale rate, plus helpers that write rows to the tables and read the sale's stored
 * items back. A test adds its orders and items first and calls startSale after them, because that
 * is where the order list is opened or refreshed. The write helpers assert inside void functions,
 * so a failed one returns only to its caller, and the test goes on unless it checks for fatal
 * failures itself.
 */
#pragma once

#include "SaleScreenFixture.h"

#include "data/dtmService.h"

namespace pdv::test {

// A sale of customer 20 (state "SP") on the screen's datasets, with the
// helpers that write orders, service orders and their items as the suite's
// order and service modules leave them.
class OrderBillingFixture : public SaleScreenFixture {
protected:
    static constexpr int Customer = 20;
    static constexpr int OtherCustomer = 21;

    void SetUp() override
    {
        SaleScreenFixture::SetUp();
        addCustomer(Customer, QStringLiteral("MARIA"), QVariant());
        addCustomer(OtherCustomer, QStringLiteral("JOSE"), QVariant());
        // The key is written out here and has to match Customer; OtherCustomer is not touched by
        // this update.
        ASSERT_TRUE(sql(QStringLiteral("UPDATE CTR_CLIENTES SET TX_ESTADO = 'SP' WHERE ID_CLIENTE = 20")));
        // The table rates 18 and 20 and the configured 17 all differ, so a rate found on an item
        // tells which source it came from.
        ASSERT_TRUE(insert(QStringLiteral("STR_ICMS"), {{"ID_ICMS", 1}, {"TX_ESTADO", QStringLiteral("SP")}, {"PR_ICMS", 18}}));
        ASSERT_TRUE(insert(QStringLiteral("STR_ICMS"), {{"ID_ICMS", 2}, {"TX_ESTADO", QStringLiteral("RJ")}, {"PR_ICMS", 20}}));
        setting("PR_ICMS_VENDA", 17);
    }

    // One column of the store configuration, read again by the module.
    void setting(const char* column, const QVariant& value)
    {
        // A column name cannot be bound as a parameter, so it goes into the text with arg, while
        // the value is bound.
        ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_CONFIGURACAO SET %1 = ?").arg(QString::fromLatin1(column)), {value}));
        // The update bypasses the dataset, so an open one is refreshed to pick up the new value
        // and a closed one is opened.
        ASSERT_TRUE(store->tblConfiguracao.isActive() ? store->tblConfiguracao.refresh() : store->tblConfiguracao.open());
    }

    // The lists are read after the rows a test adds: call once they are in.
    void startSale(int buyer = Customer)
    {
        openSale();
        // A second call in the same test finds the list open and refreshes it, so that rows added
        // in between are seen.
        if (service->tblOrdens.isActive()) {
            ASSERT_TRUE(service->tblOrdens.refresh());
        } else {
            ASSERT_TRUE(service->tblOrdens.open());
        }
        ASSERT_TRUE(sale().edit());
        sale().field(QStringLiteral("ID_CLIENTE")).setInteger(buyer);
        ASSERT_TRUE(sale().post());
    }

    // The code is the key padded to six digits, so 7 becomes 000007. VL_TOTAL is a fixed 999
    // whatever items follow; a test that needs another total passes it in `columns`.
    void addOrder(int id, int customerId, Columns columns = {})
    {
        ASSERT_TRUE(insert(QStringLiteral("STR_PEDIDOS"), {{"ID_PEDIDO", id},
                                                           {"CD_PEDIDO", QStringLiteral("%1").arg(id, 6, 10, QLatin1Char('0'))},
                                                           {"ID_CLIENTE", customerId},
                                                           {"VL_TOTAL", 999},
                                                           {"TP_SITUACAO", QStringLiteral("A")}}));
        // Runs after the insert, so an entry here replaces a default above, such as TP_SITUACAO or
        // VL_TOTAL.
        for (const auto& [name, value] : columns)
            ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PEDIDOS SET %1 = ? WHERE ID_PEDIDO = ?").arg(QString::fromLatin1(name)),
                            {value, id}));
    }

    // An order item; `billedBy` a sale key when another sale billed it.
    void addOrderItem(int id, int order, int product, double quantity, double unit, Columns columns = {})
    {
        // The discount starts at 0 and the unit at UN; `columns` can then overwrite these or fill
        // further columns, with one update per entry.
        ASSERT_TRUE(insert(QStringLiteral("STR_PEDIDOS_PRODUTOS"), {{"ID_ITEM", id},
                                                                    {"ID_PEDIDO", order},
                                                                    {"ID_PRODUTO", product},
                                                                    {"NR_QUANTIDADE", quantity},
                                                                    {"VL_UNITARIO", unit},
                                                                    {"PR_DESCONTO", 0},
                                                                    {"TX_UNIDADE", QStringLiteral("UN")}}));
        for (const auto& [name, value] : columns)
            ASSERT_TRUE(sql(
                QStringLiteral("UPDATE STR_PEDIDOS_PRODUTOS SET %1 = ? WHERE ID_ITEM = ?").arg(QString::fromLatin1(name)),
                {value, id}));
    }

    // `productsTotal` fills VL_PRODUTOS, VL_PRODUTOS_TOTAL and VL_TOTAL alike, which agrees with
    // the zero discounts. It is not computed from the product rows, so the caller keeps the two in
    // step: 2 units at 15 need 30. Key 7 gives the code 00007.
    void addServiceOrder(int id, int customerId, const char* state, const char* products, double productsTotal)
    {
        ASSERT_TRUE(insert(QStringLiteral("SRV_ORDENS"), {{"ID_ORDEMSERVICO", id},
                                                          {"CD_ORDEMSERVICO", QStringLiteral("%1").arg(id, 5, 10, QLatin1Char('0'))},
                                                          {"ID_CLIENTE", customerId},
                                                          {"TP_SITUACAO", QString::fromLatin1(state)},
                                                          {"TP_SITUACAO_PRODUTOS", QString::fromLatin1(products)},
                                                          {"VL_PRODUTOS", productsTotal},
                                                          {"VL_PRODUTOS_TOTAL", productsTotal},
                                                          {"PR_PRODUTOS_DESCONTO", 0},
                                                          {"VL_PRODUTOS_DESCONTO", 0},
                                                          {"VL_TOTAL", productsTotal}}));
    }

    // Without `billedBy`, ID_VENDA receives an invalid QVariant, that is, no sale key. The totals
    // of the service order are not updated here.
    void addServiceProduct(int id, int order, int product, double quantity, double unit, const QVariant& billedBy = {})
    {
        ASSERT_TRUE(insert(QStringLiteral("SRV_ORDENS_PRODUTOS"), {{"ID_ITEM", id},
                                                                   {"ID_ORDEMSERVICO", order},
                                                                   {"ID_PRODUTO", product},
                                                                   {"NR_QUANTIDADE", quantity},
                                                                   {"VL_UNITARIO", unit},
                                                                   {"PR_DESCONTO", 0},
                                                                   {"TX_UNIDADE", QStringLiteral("UN")},
                                                                   {"ID_VENDA", billedBy}}));
    }

    int saleId() { return sale().field(QStringLiteral("ID_VENDA")).asInteger(); }

    // The sale's items as stored, one column.
    QVariantList storedItemColumn(const char* column)
    {
        QVariantList values;
        const int count = storedItems();
        for (int row = 0; row < count; ++row)
            values << value(QStringLiteral("SELECT FIRST 1 SKIP %1 %2 FROM STR_VENDAS_PRODUTOS WHERE ID_VENDA = ? ORDER BY ID_ITEM")
                                .arg(row)
                                .arg(QString::fromLatin1(column)),
                            {saleId()});
        return values;
    }

    // The sum of the stored item totals, to the cent.
    double storedItemsTotal()
    {
        // COALESCE turns the null sum of a sale without items into 0.
        return value(QStringLiteral("SELECT COALESCE(SUM(VL_TOTAL), 0) FROM STR_VENDAS_PRODUTOS WHERE ID_VENDA = ?"), {saleId()})
            .toDouble();
    }
};

} // namespace pdv::test
