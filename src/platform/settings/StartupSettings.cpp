#include "platform/settings/StartupSettings.h"

#include "platform/settings/IniFile.h"
#include "platform/settings/Paths.h"

namespace pdv {

namespace {

const QString kUpdateInProgressMessage = QStringLiteral(
    "O Orvalis está sendo atualizado no momento.\r\rPor favor, aguarde alguns instantes para tentar novamente.");
const QString kNoDatabaseNameMessage = QStringLiteral(
    "Não foi encontrado o arquivo de configuração SISTEMA.INI.\r\rPor favor verifique o diretório do "
    "executável ou as propriedades do atalho.");

const QString kDatabaseArgument = QStringLiteral("BD=");

StartupReading refused(StartupRefusal refusal, const QString& message)
{
    return StartupReading{std::nullopt, refusal, message};
}

QString databaseName(const IniFile& programIni, const QStringList& arguments)
{
    const QString firstArgument = arguments.value(1);
    if (firstArgument.startsWith(kDatabaseArgument)) {
        const QString key = QStringLiteral("Dir") + firstArgument.mid(kDatabaseArgument.size(), 3);
        return programIni.readString(QStringLiteral("Bancos"), key);
    }
    return programIni.readString(QStringLiteral("Dados"), QStringLiteral("Dir"));
}

} // namespace

StartupReading ReadStartupSettings(const QStringList& arguments, const QString& technicianCode)
{
    StartupSettings settings;

    const IniFile suiteIni(Paths::SuiteIniPath());
    if (suiteIni.exists()) {
        settings.rememberedPassword = suiteIni.readString(QStringLiteral("Sistema"), QStringLiteral("Senha"));
        // Without an installed code an empty "Senha" would otherwise match.
        settings.technicianMode = !technicianCode.isEmpty() && settings.rememberedPassword == technicianCode;
    }

    const IniFile programIni(Paths::ProgramIniPath());
    if (programIni.readString(QStringLiteral("Atualização"), QStringLiteral("Situação"), QStringLiteral("N"))
        == QLatin1String("S"))
        return refused(StartupRefusal::UpdateInProgress, kUpdateInProgressMessage);

    settings.databaseName = databaseName(programIni, arguments);
    if (settings.databaseName.isEmpty())
        return refused(StartupRefusal::NoDatabaseName, kNoDatabaseNameMessage);

    settings.adjustClock = programIni.readBool(QStringLiteral("Sistema"), QStringLiteral("AjustarDataHora"), true);
    settings.receiptPrinter = ReceiptPrinterSettings::read(IniFile(Paths::WorkstationIniPath()));
    return StartupReading{settings, StartupRefusal::None, QString()};
}

} // namespace pdv
