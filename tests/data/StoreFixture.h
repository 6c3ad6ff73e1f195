#pragma once

#include "DataModulesFixture.h"
#include "../platform/text/QtPrinters.h"

#include "data/dtmStore.h"

#include <initializer_list>
#include <utility>

namespace pdv::test {

// The store data module started (start-up repairs run) on the fresh
// database of DataModulesFixture, and small helpers that add only the rows
// a test needs.
class StoreFixture : public DataModulesFixture {
protected:
    using Columns = std::initializer_list<std::pair<const char*, QVariant>>;

    void SetUp() override
    {
        DataModulesFixture::SetUp();
        store = std::make_unique<dtmStore>(modules);
        ASSERT_TRUE(store->Start());
    }

    void TearDown() override
    {
        store.reset();
        DataModulesFixture::TearDown();
    }

    // INSERT of `columns` into `table`, values bound.
    bool insert(const QString& table, Columns columns)
    {
        QStringList names;
        QStringList marks;
        QVariantList values;
        for (const auto& [name, value] : columns) {
            names << QString::fromLatin1(name);
            marks << QStringLiteral("?");
            values << value;
        }
        return sql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(table, names.join(QLatin1String(", ")), marks.join(QLatin1String(", "))),
                   values);
    }

    // The one store configuration row with `columns` (ID_CONFIGURACAO 1),
    // opened in the module.
    void configure(Columns columns = {})
    {
        ASSERT_TRUE(sql(QStringLiteral("DELETE FROM STR_CONFIGURACAO")));
        ASSERT_TRUE(insert(QStringLiteral("STR_CONFIGURACAO"), {{"ID_CONFIGURACAO", 1}}));
        for (const auto& [name, value] : columns)
            ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_CONFIGURACAO SET %1 = ?").arg(QString::fromLatin1(name)), {value}));
        ASSERT_TRUE(store->tblConfiguracao.open());
    }

    // A point of sale (ID_PONTOVENDA 1) with `columns`, current in the module.
    void addPointOfSale(Columns columns = {})
    {
        ASSERT_TRUE(insert(QStringLiteral("STR_PONTOSVENDA"), {{"ID_PONTOVENDA", 1}, {"TX_NOME", QStringLiteral("CAIXA 1")}}));
        for (const auto& [name, value] : columns)
            ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PONTOSVENDA SET %1 = ?").arg(QString::fromLatin1(name)), {value}));
        ASSERT_TRUE(store->tblPontosVenda.open());
    }

    // An active product; its key.
    int addProduct(const QString& code, const QString& ean, double price, Columns columns = {})
    {
        const int id = sistema->NextKey(QStringLiteral("STR_PRODUTOS"));
        EXPECT_TRUE(insert(QStringLiteral("STR_PRODUTOS"),
                           {{"ID_PRODUTO", id},
                            {"CD_PRODUTO", code},
                            {"CD_EAN", ean},
                            {"TX_DESCRICAO", QStringLiteral("PRODUTO ") + code},
                            {"VL_VENDA_A", price},
                            {"TP_SITUACAO", QStringLiteral("A")}}));
        for (const auto& [name, value] : columns)
            EXPECT_TRUE(sql(QStringLiteral("UPDATE STR_PRODUTOS SET %1 = ? WHERE ID_PRODUTO = ?").arg(QString::fromLatin1(name)),
                            {value, id}));
        return id;
    }

    void addSeries(int id, const QString& code)
    {
        ASSERT_TRUE(insert(QStringLiteral("STR_SERIES"), {{"ID_SERIE", id}, {"CD_SERIE", code}}));
    }

    void addSalesperson(int id, const QString& name)
    {
        ASSERT_TRUE(insert(QStringLiteral("STR_VENDEDORES"),
                           {{"ID_VENDEDOR", id}, {"TX_NOME", name}, {"TP_SITUACAO", QStringLiteral("A")}}));
    }

    void addCfop(int id, const QString& code, Columns columns = {})
    {
        ASSERT_TRUE(insert(QStringLiteral("STR_CFOP"), {{"ID_CFOP", id}, {"CD_CFOP", code}}));
        for (const auto& [name, value] : columns)
            ASSERT_TRUE(
                sql(QStringLiteral("UPDATE STR_CFOP SET %1 = ? WHERE ID_CFOP = ?").arg(QString::fromLatin1(name)), {value, id}));
    }

    void addCustomer(int id, const QString& name, const QVariant& account)
    {
        ASSERT_TRUE(insert(QStringLiteral("CTR_CLIENTES"),
                           {{"ID_CLIENTE", id}, {"TX_NOME", name}, {"ID_PLANOCONTA", account}}));
    }

    // The datasets the main window opens before a sale: configuration, point
    // of sale, series, salespeople, CFOP, the product list and the sale
    // datasets (a sale of its own only).
    void openForSales()
    {
        for (Dataset* ds : {&store->tblConfiguracao, &store->tblPontosVenda, &store->tblSeries, &store->tblVendedores,
                            &store->tblCfop, &store->tblFabricantes})
            if (!ds->isActive()) {
                ASSERT_TRUE(ds->open()) << ds->name().toStdString();
            }
        ASSERT_TRUE(store->OpenProductList(false));
        ASSERT_TRUE(store->OpenSaleDatasets());
    }

    // Positions the product list on `id`.
    void chooseProduct(int id)
    {
        ASSERT_TRUE(store->tblProdutos.locate(QStringLiteral("ID_PRODUTO"), id));
    }

    // One column of one row of the database.
    QVariant stored(const QString& table, const QString& column, const QString& key, const QVariant& id)
    {
        return value(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(column, table, key), {id});
    }

    std::unique_ptr<dtmStore> store;
};

} // namespace pdv::test
