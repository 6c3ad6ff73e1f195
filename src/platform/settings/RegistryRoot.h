#pragma once

#include <QString>

namespace pdv {

// The top-level keys a registry value may live under. On this system they
// are sections of the per-user value store (see UserValueStore).
enum class RegistryRoot {
    ClassesRoot,
    CurrentUser,
    LocalMachine,
    CurrentConfig,
};

// "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", ...: the first part of the
// store's section names, so never change these texts.
QString RegistryRootName(RegistryRoot root);

} // namespace pdv
