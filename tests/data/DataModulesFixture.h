#pragma once

#include "../core/SistemaFixture.h"

#include "data/DataModules.h"
#include "data/dtmController.h"
#include "data/dtmCustomer.h"
#include "data/dtmHuman.h"
#include "data/dtmService.h"

#include <initializer_list>
#include <utility>

namespace pdv::test {

// The system data module started on a fresh database, with the data
// modules built on it in the program's order, except the store module,
// which StoreFixture adds for the tests that need it: customer relations,
// finance, service, human resources. Tests of one module derive from it.
class DataModulesFixture : public SistemaFixture {
protected:
    void SetUp() override
    {
        SistemaFixture::SetUp();
        ASSERT_TRUE(start());
        sistema->ModuleName = QStringLiteral("PDV");
        sistema->CurrentUserId = 1;
        modules.sistema = sistema.get();
        customer = std::make_unique<dtmCustomer>(modules);
        controller = std::make_unique<dtmController>(modules);
        service = std::make_unique<dtmService>(modules);
        ASSERT_TRUE(service->Start());
        human = std::make_unique<dtmHuman>(modules);
    }

    void TearDown() override
    {
        human.reset();
        service.reset();
        controller.reset();
        customer.reset();
        SistemaFixture::TearDown();
    }

    using Columns = std::initializer_list<std::pair<const char*, QVariant>>;

    // INSERT of `columns` into `table`, values bound.
    bool insert(const QString& table, Columns columns)
    {
        QStringList names;
        QStringList marks;
        QVariantList values;
        for (const auto& [name, v] : columns) {
            names << QString::fromLatin1(name);
            marks << QStringLiteral("?");
            values << v;
        }
        return sql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(table, names.join(QLatin1String(", ")), marks.join(QLatin1String(", "))),
                   values);
    }

    bool sql(const QString& statement, const QVariantList& params = {})
    {
        return sistema->connection().execute(statement, params);
    }
    QVariant value(const QString& select, const QVariantList& params = {})
    {
        return sistema->connection().selectValue(select, params).value_or(QVariant());
    }

    DataModules modules;
    std::unique_ptr<dtmCustomer> customer;
    std::unique_ptr<dtmController> controller;
    std::unique_ptr<dtmService> service;
    std::unique_ptr<dtmHuman> human;
};

} // namespace pdv::test
