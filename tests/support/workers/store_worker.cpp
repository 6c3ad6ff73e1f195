// A workstation for the tests of several counters sharing one shop
// database: starts the system, finance and store data modules as the point
// of sale does, then rings up a number of sales of one item each through the
// store module (append the sale, append and post the item, which writes and
// numbers the sale, post the sale) and writes "ID_VENDA;CD_VENDA" of each,
// one a line.
//
//   store_worker <database> <count> <program folder> <output file>
//
// The database must hold the store configuration, a point of sale, a
// salesperson (ID_VENDEDOR 1) and a product (CD_PRODUTO "00001"), and the
// store module must have been started on it once. The program folder takes
// this workstation's sale action log. The SYSDBA password comes from
// PDV_TEST_SERVER_PASSWORD. Any message the program would show is printed on
// the standard error and makes the worker fail (exit code 1).

#include "data/DataModules.h"
#include "data/dtmController.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"
#include "platform/settings/Paths.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

class StderrDialogs final : public pdv::Dialogs {
public:
    void message(const QString& text, Kind) override { show(text); }
    Answer question(const QString& text, const QList<Answer>& buttons, Kind) override
    {
        show(text);
        return buttons.isEmpty() ? Answer::Cancel : buttons.last();
    }
    std::optional<QString> input(const QString&, const QString& prompt, const QString&, bool) override
    {
        show(prompt);
        return std::nullopt;
    }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString folder(const QString&, const QString&) override { return {}; }

    bool shown = false;

private:
    void show(const QString& text)
    {
        std::fprintf(stderr, "store_worker: %s\n", qPrintable(text));
        shown = true;
    }
};

bool ringUpSale(pdv::dtmStore& store)
{
    pdv::Dataset& sales = store.tblVendas;
    pdv::Dataset& items = store.tblVendasProdutos;
    return sales.append() && sales.field(QStringLiteral("ID_VENDEDOR")).setInteger(1)
           && store.tblProdutos.locate(QStringLiteral("CD_PRODUTO"), QStringLiteral("00001")) && items.append()
           && items.field(QStringLiteral("NR_QUANTIDADE")).setFloat(1)
           && items.field(QStringLiteral("VL_UNITARIO")).setFloat(2.5)
           && items.field(QStringLiteral("VL_TOTAL")).setFloat(2.5) && items.post() && sales.post();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: store_worker <database> <count> <program folder> <output>\n");
        return 2;
    }
    StderrDialogs dialogs;
    pdv::Dialogs::setInstance(&dialogs);
    pdv::Paths::SetExeDir(args[3] + QLatin1Char('/'));

    pdv::dtmSistema sistema;
    pdv::InstallationSettings installation;
    installation.databasePassword = qEnvironmentVariable("PDV_TEST_SERVER_PASSWORD");
    sistema.setInstallation(installation);
    if (!sistema.Start(args[1], false))
        return 1;
    sistema.ModuleName = QStringLiteral("PDV");
    sistema.CurrentUserId = 1;

    pdv::DataModules modules;
    modules.sistema = &sistema;
    pdv::dtmController controller(modules);
    pdv::dtmStore store(modules);
    if (!store.Start() || !store.tblConfiguracao.open() || !store.tblPontosVenda.open() || !store.tblVendedores.open()
        || !store.OpenProductList(false) || !store.OpenSaleDatasets())
        return 1;
    store.PointOfSaleMode = QStringLiteral("LOJA");

    QFile out(args[4]);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QTextStream stream(&out);
    const int count = args[2].toInt();
    for (int i = 0; i < count; ++i) {
        if (!ringUpSale(store) || dialogs.shown)
            return 1;
        stream << store.tblVendas.field(QStringLiteral("ID_VENDA")).asInteger() << ';'
               << store.tblVendas.field(QStringLiteral("CD_VENDA")).asString() << '\n';
    }
    stream.flush();
    pdv::Dialogs::setInstance(nullptr);
    return dialogs.shown ? 1 : 0;
}
