#include "platform/nfe/CertificateStore.h"

#include <QDir>
#include <QFile>

namespace pdv {

CertificateStore::CertificateStore(QString folder) : m_folder(std::move(folder)) {}

QStringList CertificateStore::certificateFiles() const
{
    const QDir dir(m_folder);
    const QStringList names = dir.entryList({QStringLiteral("*.pfx"), QStringLiteral("*.p12")},
                                            QDir::Files | QDir::Hidden | QDir::System,
                                            QDir::Name | QDir::IgnoreCase);
    QStringList paths;
    for (const QString& name : names)
        paths << dir.filePath(name);
    return paths;
}

CertificateLoad CertificateStore::open(const QString& path, const QString& password)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        CertificateLoad load;
        load.error = CertificateError::unreadableFile(path, file.errorString());
        return load;
    }
    return Certificate::fromPkcs12(file.readAll(), password, path);
}

CertificateListing CertificateStore::list(const QString& password) const
{
    CertificateListing listing;
    if (!QDir(m_folder).exists()) {
        listing.folderError = CertificateError::folderNotFound(m_folder);
        return listing;
    }
    for (const QString& path : certificateFiles()) {
        const CertificateLoad load = open(path, password);
        if (load.ok())
            listing.certificates << load.certificate->info();
        else
            listing.failures << load.error;
    }
    return listing;
}

CertificateLoad CertificateStore::find(const QString& serialNumber, const QString& password) const
{
    CertificateLoad result;
    if (!QDir(m_folder).exists()) {
        result.error = CertificateError::folderNotFound(m_folder);
        return result;
    }
    std::optional<CertificateError> firstFailure;
    for (const QString& path : certificateFiles()) {
        CertificateLoad load = open(path, password);
        if (load.ok()) {
            if (CertificateInfo::sameSerialNumber(load.certificate->info().serialNumber, serialNumber))
                return load;
            continue;
        }
        const bool moreTelling = load.error.code == CertificateError::Code::WrongPassword
                                 && (!firstFailure || firstFailure->code != CertificateError::Code::WrongPassword);
        if (!firstFailure || moreTelling)
            firstFailure = load.error;
    }
    if (firstFailure) {
        result.error = *firstFailure;
        result.error.detail += QStringLiteral(" (looking for serial number %1)").arg(serialNumber);
    } else {
        result.error = CertificateError::notFound(serialNumber, m_folder);
    }
    return result;
}

CertificateExpiry CertificateStore::expiryDate(const QString& serialNumber, const QString& password) const
{
    CertificateExpiry expiry;
    const CertificateLoad load = find(serialNumber, password);
    if (load.ok())
        expiry.date = load.certificate->info().expiryDate();
    else
        expiry.error = load.error;
    return expiry;
}

} // namespace pdv
