#include "platform/settings/ReceiptPrinterSettings.h"

#include "platform/settings/IniFile.h"

namespace pdv {

namespace {

const QString kSection = QStringLiteral("Impressora40");

QString upperText(const IniFile& ini, const QString& key, const QString& defaultValue)
{
    return ini.readString(kSection, key, defaultValue).toUpper();
}

} // namespace

ReceiptPrinterSettings ReceiptPrinterSettings::read(const IniFile& workstationIni)
{
    ReceiptPrinterSettings settings;
    const QString name = workstationIni.readString(kSection, QStringLiteral("Nome"), QStringLiteral("lpt1"));
    settings.name = name.contains(QLatin1Char('/')) ? name : name.toUpper();
    settings.lineFeeds = workstationIni.readInteger(kSection, QStringLiteral("Avanço"), settings.lineFeeds);
    settings.cut = upperText(workstationIni, QStringLiteral("Cortar"), settings.cut);
    settings.copies = workstationIni.readInteger(kSection, QStringLiteral("Vias"), settings.copies);
    settings.type = upperText(workstationIni, QStringLiteral("Tipo"), settings.type);
    settings.printing = upperText(workstationIni, QStringLiteral("Impressão"), settings.printing);
    return settings;
}

} // namespace pdv
