/*
 * Translates the configured version text into a layout by comparing it with the name of each
 * supported version, and words the message for a text that matches none.
 */
#include "fiscal/NfceLayoutSetting.h"

namespace pdv {

std::optional<NfeLayout> NfceLayoutSetting::fromVersion(const QString& version)
{
    const QString text = version.trimmed();
    if (text.isEmpty())
        return Default;
    for (const NfeLayout layout : {NfeLayout::V310, NfeLayout::V400}) {
        // The whole text must match, so "4.0" is refused.
        if (text == nfeLayoutVersion(layout))
            return layout;
    }
    return std::nullopt;
}

QString NfceLayoutSetting::invalidMessage(const QString& version)
{
    return QStringLiteral("A versão do leiaute da NFC-e em sistema.ini (seção NFCe, chave Versao) é \"%1\"; "
                          "use 3.10 ou 4.00.")
        .arg(version.trimmed());
}

} // namespace pdv
