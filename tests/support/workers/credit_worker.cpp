// A counter selling on store credit to one customer, for the tests of
// several counters sharing a customer: starts the system, finance and store
// data modules as the point of sale does, then rings up a number of sales
// through the sale screen's item entry (1 to 3 units of product "00001"),
// pays each with one receivable due in 30 days and finishes it as a counter
// sale with "Finalizar Venda", giving the customer's purchase password.
// Writes "ID_VENDA;VL_VENDA" of each finished sale, one a line.
//
//   credit_worker <database> <count> <program folder> <customer> <password> <payment form> <output file>
//
// The database must hold the store configuration, a point of sale, a
// salesperson (ID_VENDEDOR 1), product "00001", the payment form and the
// customer with a store-credit account. The SYSDBA password comes from
// PDV_TEST_SERVER_PASSWORD. Any message the program would show is printed on
// the standard error and makes the worker fail (exit code 1); so does a
// finish that does not end as a finished sale.

#include "data/DataModules.h"
#include "data/dtmController.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"
#include "platform/settings/Paths.h"
#include "platform/ui/ConsoleDialogs.h"
#include "sales/SaleCompletion.h"
#include "sales/SaleItemEntry.h"
#include "sales/SaleTotals.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

QString S(const char* text) { return QString::fromUtf8(text); }

struct Counter {
    pdv::DataModules& modules;
    pdv::SaleTotals totals{modules};
    pdv::SaleItemEntry entry{modules, totals};

    bool ringUp(int customer, int units, int form)
    {
        pdv::dtmStore& store = *modules.store;
        pdv::Dataset& sale = store.tblVendas;
        if (!sale.append() || !sale.field(S("ID_VENDEDOR")).setInteger(1) || !sale.field(S("ID_CLIENTE")).setInteger(customer)
            || !sale.post())
            return false;
        if (entry.Enter(S("00001"), QString::number(units)).outcome != pdv::SaleItemEntry::Outcome::Added)
            return false;
        pdv::Dataset& receivables = store.tblVendasRecebimentos;
        return receivables.append() && receivables.field(S("ID_FORMA_DEBITO")).setInteger(form)
               && receivables.field(S("DT_VENCIMENTO")).setValue(QDateTime(sale.field(S("DT_VENDA")).asDate().addDays(30), QTime()))
               && receivables.field(S("VL_DOCUMENTO")).setValue(sale.value(S("VL_TOTAL"))) && receivables.post();
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 8) {
        std::fprintf(stderr, "usage: credit_worker <database> <count> <program folder> <customer> <password> "
                             "<payment form> <output>\n");
        return 2;
    }
    bool shown = false;
    pdv::ConsoleDialogs dialogs;
    dialogs.shown = [&shown](const QString&) { shown = true; };
    pdv::Dialogs::setInstance(&dialogs);
    pdv::Paths::SetExeDir(args[3] + QLatin1Char('/'));

    pdv::dtmSistema sistema;
    pdv::InstallationSettings installation;
    installation.databasePassword = qEnvironmentVariable("PDV_TEST_SERVER_PASSWORD");
    sistema.setInstallation(installation);
    if (!sistema.Start(args[1], false))
        return 1;
    sistema.ModuleName = S("PDV");
    sistema.CurrentUserId = 1;
    sistema.ReceiptPrinter.printing = S("N");

    pdv::DataModules modules;
    modules.sistema = &sistema;
    pdv::dtmController controller(modules);
    pdv::dtmStore store(modules);
    if (!store.Start() || !store.tblConfiguracao.open() || !store.tblPontosVenda.open() || !store.tblVendedores.open()
        || !store.OpenProductList(false) || !store.OpenSaleDatasets() || !controller.tblClientes.open() || shown)
        return 1;
    store.PointOfSaleMode = S("LOJA");

    QFile out(args[7]);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QTextStream stream(&out);
    Counter counter{modules};
    const QString password = args[5];
    for (int i = 0, count = args[2].toInt(); i < count; ++i) {
        if (!counter.ringUp(args[4].toInt(), 1 + i % 3, args[6].toInt()) || shown)
            return 1;
        pdv::SaleCompletion completion(modules, pdv::SaleScreenMode::Counter);
        completion.askCustomerPassword = [&password]() -> std::optional<QString> { return password; };
        completion.printReceipt = [] { return true; };
        const pdv::SaleCompletion::Result result = completion.Finalize();
        if (result != pdv::SaleCompletion::Result::Finished || shown) {
            std::fprintf(stderr, "credit_worker: sale %d not finished: %s\n", i, qPrintable(completion.refusal()));
            return 1;
        }
        stream << store.tblVendas.field(S("ID_VENDA")).asInteger() << ';'
               << store.tblVendas.value(S("VL_VENDA")).toString() << '\n';
    }
    stream.flush();
    pdv::Dialogs::setInstance(nullptr);
    return shown ? 1 : 0;
}
