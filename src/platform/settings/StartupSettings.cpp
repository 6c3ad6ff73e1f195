#include "platform/settings/StartupSettings.h"

#include "platform/settings/FileCheck.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/Paths.h"

#include <QDir>

#include <utility>

namespace pdv {

namespace {

const QString kUpdateInProgressMessage = QStringLiteral(
    "O Orvalis está sendo atualizado no momento.\r\rPor favor, aguarde alguns instantes para tentar novamente.");
const QString kNoDatabaseNameMessage = QStringLiteral(
    "Não foi encontrado o arquivo de configuração SISTEMA.INI.\r\rPor favor verifique o diretório do "
    "executável ou as propriedades do atalho.");

const QString kDatabaseArgument = QStringLiteral("BD=");

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The program's settings file exists but cannot give the database: the
// message names the file and says what is wrong with it.
QString settingsFileMessage(FileProblem problem, const QString& path)
{
    switch (problem) {
    case FileProblem::Folder:
        return QStringLiteral("O arquivo de configuração %1 é uma pasta, não um arquivo.\r\r"
                              "Por favor verifique a instalação do PDV.")
            .arg(nativePath(path));
    case FileProblem::Unreadable:
        return QStringLiteral("Não foi possível ler o arquivo de configuração %1.\r\r"
                              "Por favor verifique as permissões do arquivo.")
            .arg(nativePath(path));
    case FileProblem::NotIniFile:
        return QStringLiteral("O arquivo de configuração %1 não é um arquivo INI válido.\r\r"
                              "Por favor verifique o seu conteúdo.")
            .arg(nativePath(path));
    case FileProblem::None:
    case FileProblem::Missing:
        break;
    }
    return kNoDatabaseNameMessage;
}

QString missingKeyMessage(const QString& path, const QString& section, const QString& key)
{
    return QStringLiteral("O arquivo de configuração %1 não informa o banco de dados: falta a chave \"%2\" da seção "
                          "\"%3\".\r\rPor favor verifique o diretório do executável ou as propriedades do atalho.")
        .arg(nativePath(path), key, section);
}

StartupReading refused(StartupRefusal refusal, const QString& message)
{
    return StartupReading{std::nullopt, refusal, message};
}

// The section and key the database name is read from.
std::pair<QString, QString> databaseKey(const QStringList& arguments)
{
    const QString firstArgument = arguments.value(1);
    if (firstArgument.startsWith(kDatabaseArgument))
        return {QStringLiteral("Bancos"), QStringLiteral("Dir") + firstArgument.mid(kDatabaseArgument.size(), 3)};
    return {QStringLiteral("Dados"), QStringLiteral("Dir")};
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

    const QString programIniPath = Paths::ProgramIniPath();
    const FileProblem iniProblem = CheckIniFile(programIniPath);
    if (iniProblem != FileProblem::None && iniProblem != FileProblem::Missing)
        return refused(StartupRefusal::NoDatabaseName, settingsFileMessage(iniProblem, programIniPath));

    const IniFile programIni(programIniPath);
    if (programIni.readString(QStringLiteral("Atualização"), QStringLiteral("Situação"), QStringLiteral("N"))
        == QLatin1String("S"))
        return refused(StartupRefusal::UpdateInProgress, kUpdateInProgressMessage);

    const auto [section, key] = databaseKey(arguments);
    settings.databaseName = programIni.readString(section, key);
    if (settings.databaseName.isEmpty()) {
        return refused(StartupRefusal::NoDatabaseName, iniProblem == FileProblem::Missing
                                                           ? kNoDatabaseNameMessage
                                                           : missingKeyMessage(programIniPath, section, key));
    }

    settings.adjustClock = programIni.readBool(QStringLiteral("Sistema"), QStringLiteral("AjustarDataHora"), true);
    settings.receiptPrinter = ReceiptPrinterSettings::read(IniFile(Paths::WorkstationIniPath()));
    return StartupReading{settings, StartupRefusal::None, QString()};
}

} // namespace pdv
