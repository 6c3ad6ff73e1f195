#include "shell/ProgramStartup.h"

#include "shell/PdvApplication.h"
#include "shell/ProgramSignalClose.h"
#include "core/ProgramExit.h"
#include "shell/RunLogin.h"
#include "shell/SingleInstance.h"
#include "shell/frmPDV.h"
#include "shell/frmSplash.h"
#include "customers/CustomerSheetReport.h"
#include "data/dtmCep.h"
#include "data/dtmController.h"
#include "data/dtmCustomer.h"
#include "data/dtmHuman.h"
#include "data/dtmService.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"
#include "fiscal/NfceService.h"
#include "fiscal/movVendasPdvNFCe.h"
#include "online/dtmRemoto.h"
#include "reports/PointOfSaleMailAccount.h"

#include "platform/settings/IniFile.h"
#include "platform/settings/Paths.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>

namespace pdv {

const QString ProgramStartup::AlreadyRunningQuestion = QStringLiteral("O PDV já está aberto, deseja abrir novamente?");

ProgramStartup::ProgramStartup(QStringList arguments) : ProgramStartup(std::move(arguments), Options{frmPDV::WindowClass}) {}

ProgramStartup::ProgramStartup(QStringList arguments, Options options)
    : m_arguments(std::move(arguments)), m_options(std::move(options))
{
    if (m_options.windowClass.isEmpty())
        m_options.windowClass = frmPDV::WindowClass;
    const QString first = m_arguments.value(1).toUpper();
    if (first == QLatin1String("CONSULTA"))
        m_mode = Mode::CustomerQuery;
    else if (first == QLatin1String("CADASTRO"))
        m_mode = Mode::CustomerRegistration;
}

ProgramStartup::~ProgramStartup()
{
    if (auto* application = qobject_cast<PdvApplication*>(QCoreApplication::instance()))
        application->setExceptionHandler(nullptr);
    m_customerWindow.reset();
    m_mainWindow.reset();
    m_nfce.reset();
    m_human.reset();
    m_service.reset();
    UsePointOfSaleMailAccountForReports(nullptr);
    m_store.reset();
    m_controller.reset();
    m_customer.reset();
    m_modules = DataModules{};
    m_cep.reset();
    m_sistema.reset();
    m_signalClose.reset();
}

bool ProgramStartup::confirmSecondCopy() const
{
    // Looking at the customers never disturbs a running point of sale.
    if (m_mode == Mode::CustomerQuery)
        return true;
    const SingleInstance running(m_options.windowClass);
    if (!running.isRunning())
        return true;
    if (Dialogs::instance().confirm(AlreadyRunningQuestion))
        return true;
    running.activateRunning();
    return false;
}

ProgramStartup::Outcome ProgramStartup::run()
{
    if (!confirmSecondCopy())
        return Outcome::End;
    QGuiApplication::setApplicationDisplayName(QStringLiteral("PDV"));

    createOnlineServicesModule();

    m_sistema = std::make_unique<dtmSistema>();
    m_modules.sistema = m_sistema.get();
    if (auto* application = qobject_cast<PdvApplication*>(QCoreApplication::instance())) {
        dtmSistema* sistema = m_sistema.get();
        application->setExceptionHandler([sistema](const QString& message) { sistema->exceptionHandler().handle(message); });
    }
    if (!m_sistema->Initialize(m_arguments))
        return Outcome::End;
    // The database is attached: the engine has taken the termination
    // signals; they close the program as "Sair" from now on.
    m_signalClose = std::make_unique<ProgramSignalClose>();
    m_signalClose->install();

    createPostalCodeModule();

    if (m_mode == Mode::PointOfSale) {
        createNfceService();
        m_mainWindow = std::make_unique<frmPDV>(m_modules, *m_nfce, m_options.windowClass);
        m_mainWindow->setOnlineServices(m_remoto.get());
        m_mainWindow->customerServices = m_customerServices;
        // The receipt preview some workstations ask for before printing an
        // issued note, over the main window.
        m_nfce->previewReceipt = [nfce = m_nfce.get(), main = m_mainWindow.get()](const DanfceModel& model) {
            movVendasPdvNFCe::PreviewReceipt(model, nfce->settings().receipt, {}, main);
        };
    }

    {
        frmSplash splash;
        splash.show();
        // Mapped and painted now: the modules below hold the thread.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        splash.repaint();
        if (!createDataModules())
            return Outcome::End;
    }

    if (m_mode != Mode::PointOfSale) {
        LoginSteps steps;
        steps.runLoginWindow = m_options.runLoginWindow;
        if (!RunLogin(*m_sistema, steps))
            return Outcome::End;
        m_customerWindow =
            std::make_unique<cadClientesPdv>(m_modules, m_customerServices, m_mode == Mode::CustomerQuery);
        m_customerWindow->show();
        return Outcome::RunEventLoop;
    }
    m_mainWindow->show();
    return Outcome::RunEventLoop;
}

bool ProgramStartup::createDataModules()
{
    m_customer = std::make_unique<dtmCustomer>(m_modules);
    m_controller = std::make_unique<dtmController>(m_modules);
    m_store = std::make_unique<dtmStore>(m_modules);
    // Reports are e-mailed with the mail account of the point of sale in use.
    UsePointOfSaleMailAccountForReports(&m_store->tblPontosVenda);
    // A repair that met an engine error has been through the error handler,
    // which either ended the program or let it go on with the message shown.
    if (!m_store->Start() && ProgramExit::instance().endRequested())
        return false;
    m_service = std::make_unique<dtmService>(m_modules);
    if (!m_service->Start() && ProgramExit::instance().endRequested())
        return false;
    m_human = std::make_unique<dtmHuman>(m_modules);
    return !ProgramExit::instance().endRequested();
}

void ProgramStartup::createOnlineServicesModule()
{
    m_remoto = std::make_unique<dtmRemoto>(OnlineServiceSettings::fromWorkstation());
}

void ProgramStartup::createPostalCodeModule()
{
    // Where the postal database lives is a workstation setting; a server
    // takes the installation's database password.
    m_cep = std::make_unique<dtmCep>(dtmCep::ConfiguredLocation(IniFile(Paths::ProgramIniPath())),
                                     m_sistema->installation().databasePassword);
    m_modules.cep = m_cep.get();
    // The customer window looks postal codes up here and prints its sheet
    // over whichever window asked for it.
    m_customerServices.postal = m_cep.get();
    m_customerServices.printSheet = [modules = &m_modules](int customerId) {
        ShowCustomerSheet(QApplication::activeWindow(), *modules, customerId);
    };
}

void ProgramStartup::createNfceService()
{
    // Before the main window, which hands it to the windows that issue; it
    // reads only the workstation's settings until the first issue.
    m_nfce = std::make_unique<NfceService>(m_modules);
}

} // namespace pdv
