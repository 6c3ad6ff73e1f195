#pragma once

#include "../data/StoreFixture.h"
#include "../support/ScriptedDialogs.h"

#include "customers/cadClientesPdv.h"
#include "data/PostalAddressLookup.h"

#include <QHash>
#include <memory>

namespace pdv::test {

// Postal codes from a table in memory, as the postal database answers them.
class MemoryPostalLookup final : public PostalAddressLookup {
public:
    bool available = true;
    QHash<QString, PostalAddress> streets;

    bool isAvailable() const override { return available; }
    std::optional<PostalAddress> find(const QString& digits) override
    {
        const auto it = streets.constFind(digits);
        return it == streets.constEnd() ? std::nullopt : std::optional<PostalAddress>(*it);
    }
};

// The customer window of a point of sale (ID_PONTOVENDA 1, cost centre 7)
// whose default retail customer is "CONSUMIDOR"; customers own their
// account in the chart of accounts under 1.1.03.
class CustomerWindowFixture : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        ASSERT_TRUE(sql(QStringLiteral("DELETE FROM CTR_CONFIGURACAO")));
        ASSERT_TRUE(insert(QStringLiteral("CTR_CONFIGURACAO"),
                           {{"ID_CONFIGURACAO", 1}, {"CD_CONTA_ATIVO", QStringLiteral("1")},
                            {"CD_CONTA_CLIENTES", QStringLiteral("1.1.03")}}));
        ASSERT_TRUE(controller->tblConfiguracao.open());
        controller->ChartLinkMode = QStringLiteral("C");
        retail = addCustomer(QStringLiteral("CONSUMIDOR"));
        addPointOfSale({{"ID_CLIENTE", retail}, {"ID_CENTROCUSTO", 7}});
    }

    void TearDown() override
    {
        window.reset();
        StoreFixture::TearDown();
    }

    // A customer written straight into the table; its key.
    int addCustomer(const QString& name, Columns columns = {})
    {
        const int id = sistema->NextKey(QStringLiteral("CTR_CLIENTES"));
        EXPECT_TRUE(insert(QStringLiteral("CTR_CLIENTES"),
                           {{"ID_CLIENTE", id}, {"TX_NOME", name}, {"TP_SITUACAO", QStringLiteral("A")}}));
        for (const auto& [column, v] : columns)
            EXPECT_TRUE(sql(QStringLiteral("UPDATE CTR_CLIENTES SET %1 = ? WHERE ID_CLIENTE = ?").arg(QLatin1String(column)),
                            {v, id}));
        return id;
    }

    cadClientesPdv& open(bool lookOnly = false, PostalAddressLookup* lookup = nullptr)
    {
        services.postal = lookup ? lookup : &postal;
        window = std::make_unique<cadClientesPdv>(modules, services, lookOnly);
        window->show();
        return *window;
    }

    Dataset& customers() { return controller->tblClientes; }

    // The names the list holds, in its order.
    QStringList listed()
    {
        QStringList names;
        for (int r = 1; r <= customers().recordCount(); ++r)
            names << customers().valueAt(r, QStringLiteral("TX_NOME")).toString();
        return names;
    }

    int count(const QString& select, const QVariantList& params = {})
    {
        return value(select, params).toInt();
    }

    bool locate(int id) { return customers().locate(QStringLiteral("ID_CLIENTE"), id); }

    ScriptedDialogs dialogs;
    MemoryPostalLookup postal;
    CustomerWindowServices services;
    std::unique_ptr<cadClientesPdv> window;
    int retail = 0;
};

} // namespace pdv::test
