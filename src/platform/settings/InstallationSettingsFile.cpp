#include "platform/settings/InstallationSettingsFile.h"

#include "platform/settings/AtomicFileWriter.h"
#include "platform/settings/IniDocument.h"
#include "platform/settings/IniValue.h"
#include "platform/settings/Paths.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace pdv {

namespace {

// Part of the file format: never rename.
const QString kSecretsSection = QStringLiteral("Segredos");
const QString kDatabasePasswordKey = QStringLiteral("SenhaBanco");
const QString kAdministratorPasswordKey = QStringLiteral("SenhaAdministrador");
const QString kTechnicianCodeKey = QStringLiteral("CodigoTecnico");
const QString kCertificatePasswordKey = QStringLiteral("SenhaCertificado");
const QString kOnlineAccessTokenKey = QStringLiteral("TokenServicoOnline");
const QString kCscSection = QStringLiteral("CSC");
const QString kCscProductionIdKey = QStringLiteral("ID");
const QString kCscProductionKey = QStringLiteral("CSC");
const QString kCscTestIdKey = QStringLiteral("IDTeste");
const QString kCscTestKey = QStringLiteral("CSCTeste");
const QString kScramblerSection = QStringLiteral("Embaralhador");
const QString kScramblerInitialKeyKey = QStringLiteral("ChaveInicial");
const QString kScramblerAKey = QStringLiteral("A");
const QString kScramblerBKey = QStringLiteral("B");

// Empty when only the owner may use the file; otherwise why not.
QString ownerOnlyProblem(const QFile& file)
{
#ifdef Q_OS_UNIX
    struct stat status {};
    if (::fstat(file.handle(), &status) != 0)
        return QStringLiteral("Não foi possível verificar as permissões de %1").arg(file.fileName());
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return QStringLiteral("O arquivo %1 pode ser acessado por outros usuários (permissões %2); "
                              "restrinja-o ao dono (modo 600).")
            .arg(file.fileName())
            .arg(status.st_mode & 0777, 3, 8, QLatin1Char('0'));
#else
    // Windows keeps access in ACLs, which the installer sets on the folder.
    Q_UNUSED(file);
#endif
    return QString();
}

// Reads one scrambler value; a missing key keeps `value`.
bool readScramblerValue(const IniDocument& document, const QString& key, quint16& value)
{
    const std::optional<QString> text = document.value(kScramblerSection, key);
    if (!text)
        return true;
    const std::optional<int> number = IniValue::toInteger(*text);
    if (!number || *number < 0 || *number > 0xFFFF)
        return false;
    value = static_cast<quint16>(*number);
    return true;
}

} // namespace

InstallationSettingsFile::InstallationSettingsFile() : m_path(Paths::InstallationSettingsPath()) {}

InstallationSettingsFile::InstallationSettingsFile(QString path) : m_path(std::move(path)) {}

InstallationSettingsReading InstallationSettingsFile::read() const
{
    const auto refused = [](QString error) { return InstallationSettingsReading{std::nullopt, std::move(error)}; };

    const QFileInfo info(m_path);
    if (!info.exists())
        return InstallationSettingsReading{InstallationSettings(), QString()};
    if (!info.isFile())
        return refused(QStringLiteral("%1 não é um arquivo").arg(m_path));

    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(QStringLiteral("Não foi possível ler %1: %2").arg(m_path, file.errorString()));
    if (const QString problem = ownerOnlyProblem(file); !problem.isEmpty())
        return refused(problem);
    const IniDocument document = IniDocument::fromBytes(file.readAll());

    InstallationSettings settings;
    settings.databasePassword = document.value(kSecretsSection, kDatabasePasswordKey).value_or(QString());
    settings.administratorPassword =
        document.value(kSecretsSection, kAdministratorPasswordKey).value_or(QString());
    settings.technicianCode = document.value(kSecretsSection, kTechnicianCodeKey).value_or(QString());
    settings.certificatePassword = document.value(kSecretsSection, kCertificatePasswordKey).value_or(QString());
    settings.onlineAccessToken = document.value(kSecretsSection, kOnlineAccessTokenKey)
                                     .value_or(InstallationSettings::defaultOnlineAccessToken());
    settings.csc.productionId = document.value(kCscSection, kCscProductionIdKey).value_or(QString());
    settings.csc.production = document.value(kCscSection, kCscProductionKey).value_or(QString());
    settings.csc.testId = document.value(kCscSection, kCscTestIdKey).value_or(QString());
    settings.csc.test = document.value(kCscSection, kCscTestKey).value_or(QString());
    if (!settings.technicianCode.isEmpty() && !InstallationSettings::isValidTechnicianCode(settings.technicianCode))
        return refused(QStringLiteral("O código de técnico em %1 deve ter oito dígitos").arg(m_path));
    if (!readScramblerValue(document, kScramblerInitialKeyKey, settings.scrambler.initialKey)
        || !readScramblerValue(document, kScramblerAKey, settings.scrambler.a)
        || !readScramblerValue(document, kScramblerBKey, settings.scrambler.b))
        return refused(QStringLiteral("Os parâmetros do embaralhador em %1 devem ser números de 0 a 65535").arg(m_path));
    return InstallationSettingsReading{settings, QString()};
}

FileStatus InstallationSettingsFile::write(const InstallationSettings& settings) const
{
    if (!settings.technicianCode.isEmpty() && !InstallationSettings::isValidTechnicianCode(settings.technicianCode))
        return FileStatus::failure(QStringLiteral("O código de técnico deve ter oito dígitos"));

    // Keep lines of the current file (comments, keys of later versions),
    // whatever its permissions: the new file replaces it owner-only. A file
    // that is there but cannot be read belongs to someone else: leave it.
    IniDocument document;
    QFile current(m_path);
    if (current.exists()) {
        if (!current.open(QIODevice::ReadOnly))
            return FileStatus::failure(
                QStringLiteral("Não foi possível ler %1: %2").arg(m_path, current.errorString()));
        document = IniDocument::fromBytes(current.readAll());
        current.close();
    }

    struct Entry {
        const QString& section;
        const QString& key;
        QString value;
    };
    const Entry entries[] = {
        {kSecretsSection, kDatabasePasswordKey, settings.databasePassword},
        {kSecretsSection, kAdministratorPasswordKey, settings.administratorPassword},
        {kSecretsSection, kTechnicianCodeKey, settings.technicianCode},
        {kSecretsSection, kCertificatePasswordKey, settings.certificatePassword},
        {kSecretsSection, kOnlineAccessTokenKey, settings.onlineAccessToken},
        {kCscSection, kCscProductionIdKey, settings.csc.productionId},
        {kCscSection, kCscProductionKey, settings.csc.production},
        {kCscSection, kCscTestIdKey, settings.csc.testId},
        {kCscSection, kCscTestKey, settings.csc.test},
        {kScramblerSection, kScramblerInitialKeyKey, QString::number(settings.scrambler.initialKey)},
        {kScramblerSection, kScramblerAKey, QString::number(settings.scrambler.a)},
        {kScramblerSection, kScramblerBKey, QString::number(settings.scrambler.b)},
    };
    for (const Entry& entry : entries) {
        // The document's own message is fine to pass on: it names the key only.
        if (FileStatus set = document.setValue(entry.section, entry.key, entry.value); !set)
            return FileStatus::failure(set.message() + QStringLiteral(" (%1)").arg(m_path));
    }
    return AtomicFileWriter::write(m_path, document.toUtf8(), AtomicFileWriter::kOwnerOnlyPermissions);
}

} // namespace pdv
