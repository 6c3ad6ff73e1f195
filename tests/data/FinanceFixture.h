#pragma once

#include "DataModulesFixture.h"

namespace pdv::test {

// The finance module on a fresh database with its configuration row, and
// helpers for the rows the finance tests need.
class FinanceFixture : public DataModulesFixture {
protected:
    void SetUp() override
    {
        DataModulesFixture::SetUp();
        configure({});
    }

    // The one finance configuration row (ID_CONFIGURACAO 1) with `columns`,
    // opened in the module.
    void configure(Columns columns)
    {
        ASSERT_TRUE(sql(QStringLiteral("DELETE FROM CTR_CONFIGURACAO")));
        ASSERT_TRUE(insert(QStringLiteral("CTR_CONFIGURACAO"), {{"ID_CONFIGURACAO", 1}}));
        for (const auto& [name, v] : columns)
            ASSERT_TRUE(sql(QStringLiteral("UPDATE CTR_CONFIGURACAO SET %1 = ?").arg(QString::fromLatin1(name)), {v}));
        ASSERT_TRUE(controller->tblConfiguracao.open());
    }

    // The classification codes of the four groups and of the parents of
    // customers' and cash accounts' accounts.
    void configureChart()
    {
        configure({{"CD_CONTA_ATIVO", QStringLiteral("1")},
                   {"CD_CONTA_PASSIVO", QStringLiteral("2")},
                   {"CD_CONTA_RECEITAS", QStringLiteral("3")},
                   {"CD_CONTA_DESPESAS", QStringLiteral("4")},
                   {"CD_CONTA_CLIENTES", QStringLiteral("1.1.03")},
                   {"CD_CONTA_CONTASCAIXA", QStringLiteral("1.1.01")}});
    }

    // Sets `columns` on the current row of `ds` (already in edit or insert).
    static void set(Dataset& ds, Columns columns)
    {
        for (const auto& [name, v] : columns)
            ASSERT_TRUE(ds.field(QString::fromLatin1(name)).setValue(v)) << name;
    }

    // Appends a row to `ds` with `columns` and posts it; the new row's key.
    int append(Dataset& ds, const char* key, Columns columns)
    {
        EXPECT_TRUE(ds.isActive() || ds.open());
        EXPECT_TRUE(ds.append());
        set(ds, columns);
        EXPECT_TRUE(ds.post());
        return ds.field(QString::fromLatin1(key)).asInteger();
    }

    // The value of `column` in the row of `table` whose `key` is `id`.
    QVariant column(const char* table, const char* key, int id, const char* column)
    {
        return value(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                         .arg(QString::fromLatin1(column), QString::fromLatin1(table), QString::fromLatin1(key)),
                     {id});
    }

    QDateTime day(int d) const { return QDateTime(QDate(2026, 12, d), QTime(0, 0)); }
};

} // namespace pdv::test
