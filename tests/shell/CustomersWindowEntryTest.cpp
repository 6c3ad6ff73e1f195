#include "ShellFixture.h"

#include "customers/cadClientesPdv.h"

#include <QLineEdit>
#include <QRadioButton>

#include <tuple>

namespace pdv::test {
namespace {

class CustomersWindowEntryTest : public ShellFixture {};

TEST_F(CustomersWindowEntryTest, TheMenuAndTheToolbarOpenTheCustomersAndTheNextSaleListsTheActiveOnesAgain)
{
    for (const auto& [id, name, situation] : {std::tuple{20, "ANA LIMA", "A"}, std::tuple{21, "BRUNO LIMA", "I"},
                                              std::tuple{22, "CARLA DIAS", "A"}})
        ASSERT_TRUE(sql(QStringLiteral("INSERT INTO CTR_CLIENTES (ID_CLIENTE, TX_NOME, TP_SITUACAO) VALUES (?, ?, ?)"),
                        {id, QLatin1String(name), QLatin1String(situation)}));
    window->runLoginSequence();
    Dataset& customers = controller->tblClientes;
    for (const char* name : {"mnuClientes", "btnClientes"}) {
        SCOPED_TRACE(name);
        int listedInWindow = -1;
        inspect = [&](QDialog& dialog) {
            auto* registration = qobject_cast<cadClientesPdv*>(&dialog);
            if (!registration)
                return;
            // Every "LIMA", the inactive one too.
            registration->edtSelecionar()->setText(QStringLiteral("LIMA"));
            registration->Selecionar();
            listedInWindow = customers.recordCount();
        };
        opened.clear();
        entry(name)->trigger();
        EXPECT_TRUE(opened.contains(QStringLiteral("cadClientesPdv")));
        EXPECT_EQ(listedInWindow, 2);
        QStringList names;
        for (int r = 1; r <= customers.recordCount(); ++r)
            names << customers.valueAt(r, QStringLiteral("TX_NOME")).toString();
        EXPECT_TRUE(names.contains(QStringLiteral("CARLA DIAS")));
        EXPECT_FALSE(names.contains(QStringLiteral("BRUNO LIMA")));
    }
}

} // namespace
} // namespace pdv::test
