#include "InstallationSecrets.h"

#include "SecretGenerator.h"
#include "SetupLog.h"

#include <QFileInfo>

namespace pdv {

const char* const InstallationSecrets::DatabasePasswordVariable = "PDV_SETUP_DB_PASSWORD";
const char* const InstallationSecrets::AdministratorPasswordVariable = "PDV_SETUP_ADMIN_PASSWORD";
const char* const InstallationSecrets::TechnicianCodeVariable = "PDV_SETUP_TECHNICIAN_CODE";
const char* const InstallationSecrets::CertificatePasswordVariable = "PDV_SETUP_CERTIFICATE_PASSWORD";
const char* const InstallationSecrets::CscIdVariable = "PDV_SETUP_CSC_ID";
const char* const InstallationSecrets::CscVariable = "PDV_SETUP_CSC";
const char* const InstallationSecrets::CscTestIdVariable = "PDV_SETUP_CSC_TEST_ID";
const char* const InstallationSecrets::CscTestVariable = "PDV_SETUP_CSC_TEST";

namespace {

// Takes the variable's value when `value` is still empty. A value the file
// already holds wins: the log says so, naming the variable only.
bool fillFromEnvironment(QString& value, const char* variable)
{
    const QString fromEnvironment = qEnvironmentVariable(variable);
    if (fromEnvironment.isEmpty())
        return false;
    if (!value.isEmpty()) {
        if (value != fromEnvironment)
            qCInfo(lcSetup) << variable << "ignored: the installation settings already hold this secret";
        return false;
    }
    value = fromEnvironment;
    qCInfo(lcSetup) << variable << "taken from the environment";
    return true;
}

} // namespace

InstallationSecrets::InstallationSecrets(InstallationSettingsFile file) : m_file(std::move(file)) {}

SetupStatus InstallationSecrets::load()
{
    m_fileExisted = QFileInfo::exists(m_file.path());
    const InstallationSettingsReading reading = m_file.read();
    if (!reading.ok())
        return SetupStatus::failure(QStringLiteral("Não foi possível ler as configurações da instalação.\r%1")
                                        .arg(reading.error));
    m_settings = *reading.settings;

    const QString technicianCode = qEnvironmentVariable(TechnicianCodeVariable);
    if (!technicianCode.isEmpty() && !InstallationSettings::isValidTechnicianCode(technicianCode))
        return SetupStatus::failure(
            QStringLiteral("O código do técnico na variável %1 deve ter oito dígitos.")
                .arg(QLatin1String(TechnicianCodeVariable)));

    const std::pair<QString*, const char*> fromEnvironment[] = {
        {&m_settings.databasePassword, DatabasePasswordVariable},
        {&m_settings.administratorPassword, AdministratorPasswordVariable},
        {&m_settings.technicianCode, TechnicianCodeVariable},
        {&m_settings.certificatePassword, CertificatePasswordVariable},
        {&m_settings.csc.productionId, CscIdVariable},
        {&m_settings.csc.production, CscVariable},
        {&m_settings.csc.testId, CscTestIdVariable},
        {&m_settings.csc.test, CscTestVariable},
    };
    for (const auto& [value, variable] : fromEnvironment) {
        if (fillFromEnvironment(*value, variable))
            m_changed = true;
    }
    qCInfo(lcSetup).noquote() << "installation settings:" << m_settings.toString();
    return SetupStatus::success();
}

void InstallationSecrets::generateMissing(bool databaseHasUsers)
{
    if (m_settings.administratorPassword.isEmpty()) {
        if (databaseHasUsers) {
            qCInfo(lcSetup) << "the database already has users: no initial administrator password generated";
        } else {
            m_settings.administratorPassword = m_generatedAdministratorPassword = SecretGenerator::administratorPassword();
            m_changed = true;
            qCInfo(lcSetup) << "initial administrator password generated";
        }
    }
    if (m_settings.technicianCode.isEmpty()) {
        m_settings.technicianCode = m_generatedTechnicianCode = SecretGenerator::technicianCode();
        m_changed = true;
        qCInfo(lcSetup) << "technician code generated";
    }
}

void InstallationSecrets::generateDemoCsc()
{
    if (!m_settings.csc.test.isEmpty())
        return;
    if (m_settings.csc.testId.isEmpty())
        m_settings.csc.testId = QStringLiteral("000001");
    m_settings.csc.test = SecretGenerator::consumerSecurityCode();
    m_changed = true;
    qCInfo(lcSetup) << "homologation consumer security code generated for the demo";
}

SetupStatus InstallationSecrets::save()
{
    if (m_fileExisted && !m_changed) {
        qCInfo(lcSetup).noquote() << "installation settings unchanged:" << m_file.path();
        return SetupStatus::success();
    }
    if (const FileStatus written = m_file.write(m_settings); !written)
        return SetupStatus::failure(QStringLiteral("Não foi possível gravar as configurações da instalação.\r%1")
                                        .arg(written.message()));
    qCInfo(lcSetup).noquote() << "installation settings written (mode 0600):" << m_file.path();
    m_fileExisted = true;
    m_changed = false;
    return SetupStatus::success();
}

} // namespace pdv
