#include "platform/ui/ConsoleDialogs.h"
#include "FiscalWorkstation.h"
#include "Installation.h"
#include "PostalDatabaseSetup.h"
#include "RecordedProgramExit.h"
#include "SetupOptions.h"

#include "platform/settings/Paths.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int kFailed = 1;
constexpr int kUsageRefused = 2;

// The program's message and exit services, replaced for the whole run so
// that nothing opens a window or ends the process in the middle of a step.
class ConsoleServices {
public:
    ConsoleServices()
    {
        pdv::Dialogs::setInstance(&dialogs);
        pdv::ProgramExit::setInstance(&exit);
    }
    ~ConsoleServices()
    {
        pdv::ProgramExit::setInstance(nullptr);
        pdv::Dialogs::setInstance(nullptr);
    }
    ConsoleServices(const ConsoleServices&) = delete;
    ConsoleServices& operator=(const ConsoleServices&) = delete;

    pdv::ConsoleDialogs dialogs;
    pdv::RecordedProgramExit exit;
};

} // namespace

// pdv-setup --database NAME [--program-folder DIR] [--demo] [--page-size N]
//           [--schemas PACKAGE] [--certificate FILE.pfx] [--sefaz URL] [--sefaz-ca FILE]
//           [--postal-database NAME [--postal-file FILE]]
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ConsoleServices services;

    // Without --program-folder: the folder this tool was started from.
    const pdv::SetupOptionsParsing parsing = pdv::SetupOptions::parse(QCoreApplication::arguments(), pdv::Paths::ExeDir());
    if (parsing.helpRequested) {
        QTextStream(stdout) << parsing.message;
        return 0;
    }
    if (!parsing.ok()) {
        services.dialogs.message(parsing.message, pdv::Dialogs::Kind::Error);
        return kUsageRefused;
    }

    QTextStream out(stdout);
    if (!parsing.options->fiscalOnly()) {
        const pdv::SetupStatus status = pdv::Installation(*parsing.options, out).run();
        if (!status) {
            services.dialogs.message(status.message(), pdv::Dialogs::Kind::Error);
            return kFailed;
        }
    } else {
        pdv::Paths::SetExeDir(parsing.options->programFolder);
    }
    if (!parsing.options->postalDatabaseName.isEmpty()) {
        const pdv::SetupStatus postal = pdv::PostalDatabaseSetup(*parsing.options, out).run();
        if (!postal) {
            services.dialogs.message(postal.message(), pdv::Dialogs::Kind::Error);
            return kFailed;
        }
    }
    const pdv::SetupStatus fiscal = pdv::FiscalWorkstation(*parsing.options, out).run();
    if (!fiscal) {
        services.dialogs.message(fiscal.message(), pdv::Dialogs::Kind::Error);
        return kFailed;
    }
    return 0;
}
