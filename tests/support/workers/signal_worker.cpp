// A point of sale closed from outside: starts the program's modules on the
// shop database as the program does, takes the termination signals as the
// program does once the database is attached, starts a sale at the first
// point of sale and enters the given product codes through the sale
// screen's item entry (each item posted), then shows the sale screen
// modally from the event loop, as the main window does.
//
//   signal_worker <database> <program folder> <product code>...
//
// Once the screen is up it writes "ready <sale key>" on the standard
// output. When the event loop has ended and every module is gone (the
// database detached) it writes "closed" and exits with the loop's code.
// Any message the program would show goes to the standard error.

#include "data/DataModules.h"
#include "data/dtmController.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"
#include "platform/settings/Paths.h"
#include "platform/ui/ConsoleDialogs.h"
#include "sales/SaleItemEntry.h"
#include "sales/SaleTotals.h"
#include "sales/movVendasPdv.h"
#include "shell/PdvApplication.h"
#include "shell/ProgramSignalClose.h"

#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

QString S(const char* text) { return QString::fromUtf8(text); }

} // namespace

int main(int argc, char** argv)
{
    pdv::PdvApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: signal_worker <database> <program folder> <product code>...\n");
        return 2;
    }
    pdv::ConsoleDialogs dialogs;
    pdv::Dialogs::setInstance(&dialogs);
    pdv::Paths::SetExeDir(args[2] + QLatin1Char('/'));

    int code = 1;
    {
        pdv::dtmSistema sistema;
        if (!sistema.Start(args[1], false))
            return 1;
        pdv::ProgramSignalClose signalClose;
        if (!signalClose.install())
            return 1;
        sistema.ModuleName = S("PDV");
        sistema.CurrentUserId = 1;

        pdv::DataModules modules;
        modules.sistema = &sistema;
        pdv::dtmController controller(modules);
        pdv::dtmStore store(modules);
        if (!store.Start() || !store.tblConfiguracao.open() || !store.tblPontosVenda.open() || !store.tblVendedores.open()
            || !store.OpenProductList(false) || !store.OpenSaleDatasets() || !controller.tblClientes.open()
            || !store.StartSale() || !store.tblVendas.post())
            return 1;
        store.PointOfSaleMode = S("LOJA");
        pdv::SaleTotals totals(modules);
        pdv::SaleItemEntry entry(modules, totals);
        for (const QString& product : args.mid(3)) {
            if (entry.Enter(product, S("1")).outcome != pdv::SaleItemEntry::Outcome::Added)
                return 1;
        }
        const int saleId = store.tblVendas.field(S("ID_VENDA")).asInteger();

        std::unique_ptr<pdv::movVendasPdv> screen;
        QTimer::singleShot(0, [&] {
            screen = std::make_unique<pdv::movVendasPdv>(modules);
            QTimer::singleShot(0, [saleId] {
                std::printf("ready %d\n", saleId);
                std::fflush(stdout);
            });
            screen->exec();
        });
        code = app.exec();
        screen.reset();
    }
    std::printf("closed\n");
    std::fflush(stdout);
    pdv::Dialogs::setInstance(nullptr);
    return code;
}
