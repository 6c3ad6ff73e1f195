#pragma once

namespace pdv {

class dtmSistema;
class dtmCustomer;
class dtmController;
class dtmStore;
class dtmService;
class dtmHuman;
class dtmCep;

// The program's data modules, created once at start-up in this order and
// kept until the end. A module reads another only through this set, and
// only when a hook runs, so the modules may refer to each other while
// being built one after the other. A pointer is null until its module
// exists (a test may build only the modules it needs).
struct DataModules {
    dtmSistema* sistema = nullptr;
    dtmCustomer* customer = nullptr;
    dtmController* controller = nullptr;
    dtmStore* store = nullptr;
    dtmService* service = nullptr;
    dtmHuman* human = nullptr;
    // The postal-code database, made right after the system module; its
    // look-up may be unavailable (see dtmCep).
    dtmCep* cep = nullptr;
};

} // namespace pdv
