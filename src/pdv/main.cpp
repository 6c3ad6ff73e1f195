/*
 * Blocks termination signals before the application object exists, runs the startup, and enters
 * the event loop only when startup asks for it.
 */
#include "shell/PdvApplication.h"
#include "shell/ProgramStartup.h"
#include "platform/ui/TerminationSignals.h"

int main(int argc, char** argv)
{
    pdv::TerminationSignals::blockForTheWholeProgram();
    pdv::PdvApplication application(argc, argv);
    pdv::ProgramStartup startup(application.arguments());
    if (startup.run() != pdv::ProgramStartup::Outcome::RunEventLoop)
        return 0;
    return application.exec();
}
