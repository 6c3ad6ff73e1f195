// A point of sale that dies while its NFC-e is out: starts the data modules
// as the program does, reads the given sale (its items and receivables
// posted, its CD_NFCE taken) into the sale datasets, issues its note and,
// as soon as the authority's answer to the lot has arrived and been kept,
// kills itself (SIGKILL): the authority holds the note, the sale never
// heard of the outcome.
//
//   nfce_worker <database> <sale key> <program folder> <settings file>
//
// The settings file (INI) holds the note's settings and where the local
// authority is (see the fiscal test that runs it). Just before dying it
// writes "killed after sending" on the standard output; when the issue ends
// otherwise it writes the outcome and exits with code 1.

#include "KilledWorker.h"

#include "data/DataModules.h"
#include "data/dtmController.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"
#include "fiscal/NfceIssue.h"
#include "platform/settings/Paths.h"
#include "platform/ui/ConsoleDialogs.h"

#include <QCoreApplication>
#include <QSettings>

#include <cstdio>

namespace {

QString S(const char* text) { return QString::fromUtf8(text); }

pdv::NfceIssueSettings readSettings(const QString& file, const QString& programFolder)
{
    const QSettings ini(file, QSettings::IniFormat);
    pdv::NfceIssueSettings s;
    pdv::NfceNoteSettings& note = s.note;
    const pdv::NfeLayout layout =
        ini.value(S("layout")).toString() == S("4.00") ? pdv::NfeLayout::V400 : pdv::NfeLayout::V310;
    note.layout = layout;
    note.environment = pdv::NfeEnvironment::Homologation;
    note.state = S("RJ");
    note.cscId = ini.value(S("cscId")).toString();
    note.csc = ini.value(S("csc")).toString();
    note.certificateFolder = ini.value(S("certificateFolder")).toString();
    note.certificateSerial = ini.value(S("certificateSerial")).toString();
    note.certificatePassword = ini.value(S("certificatePassword")).toString();
    note.schemasFolder = ini.value(S("schemasFolder")).toString();
    note.programVersion = S("1.2.3");
    // The authority requires the program's maker on notes of layout 4.00.
    note.technicalResponsible =
        pdv::NfeTechnicalResponsible{S("11444777000161"), S("SUPORTE PDV"), S("suporte@example.com"), S("2133334444")};
    pdv::NfeWebServiceSettings& ws = s.webService;
    ws.state = S("RJ");
    ws.environment = note.environment;
    ws.layout = layout;
    ws.https.extraCaFile = ini.value(S("caFile")).toString();
    ws.receiptInterval = std::chrono::milliseconds(10);
    for (const pdv::NfeService service :
         {pdv::NfeService::StatusServico, pdv::NfeService::Autorizacao, pdv::NfeService::RetAutorizacao,
          pdv::NfeService::ConsultaProtocolo})
        ws.addressOverrides.insert(pdv::nfeServiceName(service),
                                   ini.value(S("address/") + pdv::nfeServiceName(service)).toString());
    s.printerName = programFolder + S("/impressora.prn");
    s.programFolder = programFolder + QLatin1Char('/');
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: nfce_worker <database> <sale key> <program folder> <settings file>\n");
        return 2;
    }
    pdv::ConsoleDialogs dialogs;
    pdv::Dialogs::setInstance(&dialogs);
    pdv::Paths::SetExeDir(args[3] + QLatin1Char('/'));

    pdv::dtmSistema sistema;
    if (!sistema.Start(args[1], false))
        return 1;
    sistema.ModuleName = S("PDV");
    sistema.CurrentUserId = 1;

    pdv::DataModules modules;
    modules.sistema = &sistema;
    pdv::dtmController controller(modules);
    pdv::dtmStore store(modules);
    if (!store.Start())
        return 1;
    for (pdv::Dataset* ds : {&store.tblConfiguracao, &store.tblPontosVenda, &store.tblSeries, &store.tblVendedores,
                             &store.tblCfop, &store.tblTransportadoras, &controller.tblClientes,
                             &controller.tblFormasRecebimento, &controller.tblPrazosRecebimento})
        if (!ds->isActive() && !ds->open())
            return 1;
    if (!store.OpenProductList(false) || !store.OpenSaleDatasets() || !pdv::test::openSale(store, args[2].toInt()))
        return 1;

    pdv::NfceIssueSettings settings = readSettings(args[4], args[3]);
    settings.webService.afterAnswer = [](pdv::NfeService service, const QByteArray&) {
        if (service == pdv::NfeService::Autorizacao)
            pdv::test::dieSaying("killed after sending");
    };
    const pdv::NfceIssueResult result = pdv::NfceIssue(modules, settings).issue(false);
    std::printf("not killed: %s %s\n", result.authorised ? "authorised" : "not authorised",
                result.message.toLocal8Bit().constData());
    return 1;
}
