#pragma once

#include "platform/nfe/NfeWebServiceTypes.h"

#include <QString>

#include <optional>

namespace pdv {

// The workstation's choice of NFC-e layout: key "Versao" of section "NFCe"
// of the program's "sistema.ini" (ProgramSettings::nfceLayoutVersion).
class NfceLayoutSetting {
public:
    // The layout the program issues when the key is missing or empty: the
    // one the authorities still accept. 3.10 stays selectable.
    static constexpr NfeLayout Default = NfeLayout::V400;

    // "3.10" or "4.00" (blanks around are ignored); an empty text gives the
    // default. nullopt for anything else: a layout nobody chose must not be
    // issued silently.
    static std::optional<NfeLayout> fromVersion(const QString& version);
    // The user's message for a value fromVersion refuses.
    static QString invalidMessage(const QString& version);
};

} // namespace pdv
