#include "platform/settings/NfceCscMigration.h"

#include "platform/settings/IniFile.h"
#include "platform/settings/InstallationSettingsFile.h"

namespace pdv {

namespace {

// The keys of the INI file of older versions: read to migrate, then erased.
const QString kSection = QStringLiteral("Certificado");

struct LegacyKey {
    QString name;
    QString NfceCscSettings::*member;
};

const LegacyKey kLegacyKeys[] = {
    {QStringLiteral("ID"), &NfceCscSettings::productionId},
    {QStringLiteral("CSC"), &NfceCscSettings::production},
    {QStringLiteral("IDTeste"), &NfceCscSettings::testId},
    {QStringLiteral("CSCTeste"), &NfceCscSettings::test},
};

} // namespace

FileStatus NfceCscMigration::run(IniFile& programIni, const InstallationSettingsFile& secrets,
                                 InstallationSettings& settings)
{
    bool found = false;
    InstallationSettings migrated = settings;
    for (const LegacyKey& key : kLegacyKeys) {
        if (!programIni.valueExists(kSection, key.name))
            continue;
        found = true;
        QString& kept = migrated.csc.*key.member;
        if (kept.isEmpty())
            kept = programIni.readString(kSection, key.name).trimmed();
    }
    if (!found)
        return FileStatus::success();
    settings = migrated;
    if (FileStatus written = secrets.write(migrated); !written)
        return written;
    for (const LegacyKey& key : kLegacyKeys) {
        if (FileStatus erased = programIni.eraseKey(kSection, key.name); !erased)
            return erased;
    }
    return FileStatus::success();
}

} // namespace pdv
