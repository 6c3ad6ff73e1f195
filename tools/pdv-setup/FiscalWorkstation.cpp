/*
 * Carries out the fiscal steps asked for in the setup options: installing the schemas, installing
 * the certificate and pointing the workstation at an authority. run() skips a step whose options
 * are empty and returns the first failure. The steps share the options and the output stream, and
 * reach the rest of the program through files in the program folder, the installation secrets and
 * the shop's database. The certificate step ties these together, as its serial number goes into
 * both "sistema.ini" and the database.
 */
#include "FiscalWorkstation.h"

#include "InstallationSecrets.h"
#include "ProgramIniUpdate.h"
#include "SchemaPackage.h"
#include "SetupLog.h"

#include "platform/db/Connection.h"
#include "platform/nfe/Certificate.h"
#include "platform/nfe/NfeWebServiceTypes.h"
#include "platform/text/TaxpayerNumbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

namespace pdv {

namespace {

// pointAtAuthority() writes one address for each service listed here. A service left out would
// keep whatever address the INI file already has for it.
const NfeService kServices[] = {NfeService::StatusServico,     NfeService::Autorizacao,
                                NfeService::RetAutorizacao,    NfeService::ConsultaProtocolo,
                                NfeService::Inutilizacao,      NfeService::RecepcaoEvento};

// The company's CNPJ in the database, its characters only (CnpjCharacters);
// empty when it has none.
std::optional<QString> companyCnpj(const QString& databaseName, const QString& password)
{
    // The caller tells two cases apart: nullopt means the database could not be opened or read and
    // stops the installation, while an empty text means there is no CNPJ to compare and lets the
    // certificate through.
    ConnectionOptions options;
    options.databaseName = databaseName;
    options.password = password;
    Connection connection(options);
    if (!connection.open())
        return std::nullopt;
    // With several companies, the one with the lowest ID_EMPRESA is compared.
    const std::optional<QVariant> cnpj =
        connection.selectValue(QStringLiteral("SELECT FIRST 1 TX_CNPJ FROM SIS_EMPRESA ORDER BY ID_EMPRESA"));
    if (!cnpj)
        return std::nullopt;
    return CnpjCharacters(cnpj->toString());
}

// The UPDATE has no WHERE, so every row of STR_CONFIGURACAO receives the serial number. The result
// is false when either the connection or the statement fails.
bool storeCertificateSerial(const QString& databaseName, const QString& password, const QString& serial)
{
    ConnectionOptions options;
    options.databaseName = databaseName;
    options.password = password;
    Connection connection(options);
    return connection.open()
        && connection.execute(QStringLiteral("UPDATE STR_CONFIGURACAO SET TX_NFE_CERTIFICADO = ?"), {serial});
}

// QSaveFile writes to a temporary file and renames it on commit(), so a failed copy leaves an
// earlier file of the same name as it was.
bool copyOwnerOnly(const QString& from, const QString& to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size())
        return false;
    // Set before commit(), so that the restriction is applied before the file takes its final
    // name.
    target.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return target.commit();
}

} // namespace

// The stream is kept by reference and must outlive this object.
FiscalWorkstation::FiscalWorkstation(SetupOptions options, QTextStream& out)
    : m_options(std::move(options)), m_out(out)
{
}

SetupStatus FiscalWorkstation::run()
{
    if (!m_options.schemaPackage.isEmpty()) {
        if (SetupStatus installed = installSchemas(); !installed)
            return installed;
    }
    if (!m_options.certificateFile.isEmpty()) {
        if (SetupStatus installed = installCertificate(); !installed)
            return installed;
    }
    // Either option is enough to run the step; pointAtAuthority() writes only the settings that
    // were given.
    if (!m_options.authorityAddress.isEmpty() || !m_options.authorityCaFile.isEmpty()) {
        if (SetupStatus pointed = pointAtAuthority(); !pointed)
            return pointed;
    }
    m_out.flush();
    return SetupStatus::success();
}

SetupStatus FiscalWorkstation::installSchemas()
{
    SchemaPackage package(m_options.schemaPackage);
    if (SetupStatus installed = package.installInto(m_options.programFolder); !installed)
        return installed;
    m_out << QStringLiteral("Pacote de schemas instalado em %1. Leiautes validados: %2.")
                 .arg(QDir::toNativeSeparators(package.folder()),
                      package.layouts().join(QStringLiteral(", ")))
          << '\n';
    return SetupStatus::success();
}

// The certificate is opened and matched against the company before anything is written. Then come
// the copy, the secrets, the INI file and the database, in that order; a failure among these
// leaves the earlier writes in place.
SetupStatus FiscalWorkstation::installCertificate()
{
    InstallationSecrets secrets{InstallationSettingsFile()};
    if (SetupStatus loaded = secrets.load(); !loaded)
        return loaded;
    const QString& password = secrets.settings().certificatePassword;
    if (password.isEmpty())
        return SetupStatus::failure(
            QStringLiteral("A instalação não tem a senha dos certificados: informe-a na variável %1.")
                .arg(QLatin1String(InstallationSecrets::CertificatePasswordVariable)));

    const QString path = m_options.certificateFile;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return SetupStatus::failure(
            QStringLiteral("O certificado %1 não pôde ser lido.").arg(QDir::toNativeSeparators(path)));
    // Opening the file here shows that the installation's password fits it before it reaches the
    // store.
    const CertificateLoad load = Certificate::fromPkcs12(file.readAll(), password, path);
    if (!load.ok())
        return SetupStatus::failure(QStringLiteral("O certificado %1 não foi instalado: %2")
                                        .arg(QDir::toNativeSeparators(path), load.error.message));
    const CertificateInfo& info = load.certificate->info();
    // Without a database name this check is skipped, and so is the update of the store's
    // configuration below. The CNPJs are compared only when both are present; the company's comes
    // as bare characters, so the certificate's must have the same form.
    if (!m_options.databaseName.isEmpty()) {
        const std::optional<QString> company = companyCnpj(m_options.databaseName, secrets.settings().databasePassword);
        if (!company)
            return SetupStatus::failure(QStringLiteral("Não foi possível ler a empresa do banco de dados."));
        // A certificate of another company would have every note refused.
        if (!info.cnpj.isEmpty() && !company->isEmpty() && info.cnpj != *company)
            return SetupStatus::failure(QStringLiteral("O certificado é do CNPJ %1, mas a empresa do banco de dados "
                                                       "tem o CNPJ %2: não foi instalado.")
                                            .arg(info.cnpj, *company));
    }

    // The folder name is appended directly, so programFolder must end with a separator: "C:/PDV/"
    // gives "C:/PDV/Certificados". mkpath() also succeeds when the folder already exists, so the
    // step can be repeated.
    const QString store = m_options.programFolder + QStringLiteral("Certificados");
    if (!QDir().mkpath(store))
        return SetupStatus::failure(QStringLiteral("Não foi possível criar a pasta %1.").arg(store));
    // The file keeps its own name, so installing another certificate with the same name replaces
    // the stored one.
    const QString target = store + QLatin1Char('/') + QFileInfo(path).fileName();
    if (!copyOwnerOnly(path, target))
        return SetupStatus::failure(QStringLiteral("Não foi possível copiar o certificado para %1.").arg(target));
    // The password came from the environment when the settings had none.
    if (SetupStatus saved = secrets.save(); !saved)
        return saved;

    // The INI file and the database receive the same serial number; change both together or they
    // will name different certificates.
    ProgramIniUpdate ini(m_options.programFolder + QStringLiteral("sistema.ini"));
    ini.set(QStringLiteral("Certificado"), QStringLiteral("Numero"), info.serialNumber);
    if (FileStatus written = ini.apply(); !written)
        return SetupStatus::failure(written.message());
    if (!m_options.databaseName.isEmpty()
        && !storeCertificateSerial(m_options.databaseName, secrets.settings().databasePassword, info.serialNumber))
        return SetupStatus::failure(QStringLiteral("Não foi possível gravar o certificado na configuração da loja."));
    qCInfo(lcSetup).noquote() << "certificate" << info.serialNumber << "installed in" << store;
    m_out << QStringLiteral("Certificado %1 (%2) instalado, válido até %3.")
                 .arg(info.serialNumber, info.commonName, info.expiryDate().toString(QStringLiteral("dd/MM/yyyy")))
          << '\n';
    return SetupStatus::success();
}

// Gathers the addresses and the authority's root in one ProgramIniUpdate, so a single apply()
// writes them.
SetupStatus FiscalWorkstation::pointAtAuthority()
{
    ProgramIniUpdate ini(m_options.programFolder + QStringLiteral("sistema.ini"));
    if (!m_options.authorityAddress.isEmpty()) {
        QString base = m_options.authorityAddress;
        // Trailing slashes are removed because one is added before each service name: "host//"
        // becomes "host", then "host/" and the name. Otherwise the addresses would hold doubled
        // slashes.
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        // The service name is both the key in the section and the last part of the address.
        for (NfeService service : kServices)
            ini.set(QStringLiteral("EnderecosNFCe"), nfeServiceName(service), base + QLatin1Char('/') + nfeServiceName(service));
    }
    if (!m_options.authorityCaFile.isEmpty())
        ini.set(QStringLiteral("NFCe"), QStringLiteral("AutoridadeCertificadora"), m_options.authorityCaFile);
    if (FileStatus written = ini.apply(); !written)
        return SetupStatus::failure(written.message());
    // Shows the address as it was given, before the slashes were trimmed. With only the root
    // certificate given, nothing is printed.
    if (!m_options.authorityAddress.isEmpty())
        m_out << QStringLiteral("As NFC-e desta estação vão para %1.").arg(m_options.authorityAddress) << '\n';
    return SetupStatus::success();
}

} // namespace pdv
