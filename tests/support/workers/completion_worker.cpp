// A point of sale that dies while it finishes a sale: starts the system,
// finance and store data modules as the program does, reads the given
// waiting sale into the sale datasets, runs "Finalizar Venda" as a counter
// sale and, once the given step of the finish has been reached, kills
// itself (SIGKILL): no destructor, no detach, no commit or rollback of what
// is pending — the engine finds the attachment dead on the next attach.
//
//   completion_worker <database> <sale key> <step> <program folder> <customer password>
//
// Just before dying it writes "killed after step <step>" on the standard
// output. When the finish ends without reaching the step it writes the
// result instead and exits with code 1; any message the program would show
// goes to the standard error and also makes it exit with code 1. The
// receipt is not printed (printing "N"), so no question is asked.

#include "KilledWorker.h"

#include "data/DataModules.h"
#include "data/dtmController.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"
#include "platform/settings/Paths.h"
#include "platform/ui/ConsoleDialogs.h"
#include "sales/SaleCompletion.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

QString S(const char* text) { return QString::fromUtf8(text); }

const char* resultName(pdv::SaleCompletion::Result result)
{
    switch (result) {
    case pdv::SaleCompletion::Result::Refused: return "refused";
    case pdv::SaleCompletion::Result::Cancelled: return "cancelled";
    case pdv::SaleCompletion::Result::Finished: return "finished";
    case pdv::SaleCompletion::Result::FiscalFailed: return "fiscal failed";
    case pdv::SaleCompletion::Result::Issuing: return "issuing";
    }
    return "?";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: completion_worker <database> <sale key> <step> <program folder> <password>\n");
        return 2;
    }
    const int saleId = args[2].toInt();
    const int killStep = args[3].toInt();
    const QString password = args[5];

    bool shown = false;
    pdv::ConsoleDialogs dialogs;
    dialogs.shown = [&shown](const QString&) { shown = true; };
    pdv::Dialogs::setInstance(&dialogs);
    pdv::Paths::SetExeDir(args[4] + QLatin1Char('/'));

    pdv::dtmSistema sistema;
    if (!sistema.Start(args[1], false))
        return 1;
    sistema.ModuleName = S("PDV");
    sistema.CurrentUserId = 1;
    sistema.ReceiptPrinter.printing = S("N");

    pdv::DataModules modules;
    modules.sistema = &sistema;
    pdv::dtmController controller(modules);
    pdv::dtmStore store(modules);
    if (!store.Start())
        return 1;
    for (pdv::Dataset* ds : {&store.tblConfiguracao, &store.tblPontosVenda, &store.tblSeries, &store.tblVendedores})
        if (!ds->isActive() && !ds->open())
            return 1;
    if (!store.OpenProductList(false) || !store.OpenSaleDatasets() || !controller.tblClientes.open()
        || !pdv::test::openSale(store, saleId) || shown)
        return 1;
    store.PointOfSaleMode = S("LOJA");

    pdv::SaleCompletion completion(modules, pdv::SaleScreenMode::Counter);
    completion.askCustomerPassword = [&password]() -> std::optional<QString> { return password; };
    completion.printReceipt = [] { return true; };
    completion.continueAfterStep = [killStep](int step) {
        if (step == killStep)
            pdv::test::dieSaying(qPrintable(QStringLiteral("killed after step %1").arg(step)));
        return true;
    };
    const pdv::SaleCompletion::Result result = completion.Finalize();
    std::printf("%s without reaching step %d\n", resultName(result), killStep);
    return 1;
}
