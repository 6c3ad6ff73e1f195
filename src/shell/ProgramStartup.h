#pragma once

#include "data/DataModules.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "customers/cadClientesPdv.h"

namespace pdv {

class dtmSistema;
class dtmCustomer;
class dtmController;
class dtmStore;
class dtmService;
class dtmHuman;
class dtmCep;
class dtmRemoto;
class frmPDV;
class frmLogin;
class NfceService;
class ProgramSignalClose;

// The start of the point-of-sale program, in this order:
//   1. unless the first argument is "CONSULTA" (any case), a copy already
//      running for this user is found and the user asked "O PDV já está
//      aberto, deseja abrir novamente?"; No brings that copy's window to
//      the front and ends this one, before anything is created;
//   2. the application title "PDV";
//   3. the online services module;
//   4. the system data module: settings, database, checks, seeding (it
//      may end the program with its message);
//   5. the postal-code module (dtmCep: "Cep" of "Dados" names its
//      database; without it the look-up is unavailable, nothing ends);
//   6. with neither "CONSULTA" nor "CADASTRO", the main window: the NFC-e
//      service, then frmPDV, which gets it;
//   7. the splash window, shown at once;
//   8. the customer, finance, store, service and human-resources data
//      modules;
//   9. the splash window goes away;
//  10. the main window is shown: frmPDV's first showing starts the login;
//      with "CONSULTA" or "CADASTRO" the customer window (cadClientesPdv)
//      is the main window instead, made here because it works on the
//      finance module's lists, and opened to look only with "CONSULTA";
//      the user logs in first, as at the point of sale (RunLogin), since
//      the window shows and changes customers' documents, addresses and
//      store-credit passwords.
// Everything created lives as long as this object, which the program keeps
// until its event loop ends; the main window goes first, then the NFC-e
// service, then the modules in the reverse order of their creation.
class ProgramStartup {
public:
    enum class Outcome {
        RunEventLoop, // the main window is shown: run the event loop
        End,          // end the program now (the reason has been shown)
    };

    struct Options {
        // The window class a running copy is known by; tests use a name of
        // their own so as not to meet a point of sale running on the machine.
        QString windowClass;
        // Shows the login window of the customer modes modally: exec()
        // unless a test drives it.
        std::function<void(frmLogin&)> runLoginWindow {};
    };

    // `arguments` as QCoreApplication::arguments() gives them, the program
    // first.
    explicit ProgramStartup(QStringList arguments);
    ProgramStartup(QStringList arguments, Options options);
    ~ProgramStartup();

    Outcome run();

    dtmSistema* sistema() const { return m_sistema.get(); }
    const DataModules& modules() const { return m_modules; }
    dtmRemoto* remoto() const { return m_remoto.get(); }
    frmPDV* mainWindow() const { return m_mainWindow.get(); }
    // The main window of the customer modes; null in the point of sale.
    cadClientesPdv* customerWindow() const { return m_customerWindow.get(); }
    NfceService* nfceService() const { return m_nfce.get(); }

    static const QString AlreadyRunningQuestion;

private:
    enum class Mode { PointOfSale, CustomerQuery, CustomerRegistration };

    bool confirmSecondCopy() const;
    void createOnlineServicesModule();
    void createPostalCodeModule();
    bool createDataModules();
    void createNfceService();

    QStringList m_arguments;
    Options m_options;
    Mode m_mode = Mode::PointOfSale;
    // First made, last gone: the main window's version check uses it.
    std::unique_ptr<dtmRemoto> m_remoto;
    DataModules m_modules;
    std::unique_ptr<dtmSistema> m_sistema;
    std::unique_ptr<dtmCep> m_cep;
    std::unique_ptr<dtmCustomer> m_customer;
    std::unique_ptr<dtmController> m_controller;
    std::unique_ptr<dtmStore> m_store;
    std::unique_ptr<dtmService> m_service;
    std::unique_ptr<dtmHuman> m_human;
    std::unique_ptr<NfceService> m_nfce;
    std::unique_ptr<frmPDV> m_mainWindow;
    std::unique_ptr<cadClientesPdv> m_customerWindow;
    // What the customer window needs beyond the data modules: the postal
    // database (none until the postal-code module answers it; the window
    // then says the file is not available and goes on) and the customer
    // sheet.
    CustomerWindowServices m_customerServices;
    std::unique_ptr<ProgramSignalClose> m_signalClose;
};

} // namespace pdv
