/*
 * Answers whether the configured certificate can still be used today. The short overload collects
 * the serial number from the ini file, the store folder and the clock's date, and passes them to
 * the full one, which decides.
 */
#include "CertificadoValido.h"

#include "platform/nfe/CertificateStore.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/Paths.h"
#include "platform/text/Clock.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCertificate, "pdv.fiscal.certificate")

namespace pdv {

QString CertificateStoreFolder(const QString& programFolder)
{
    // No separator is added, so the program folder has to end in one.
    return programFolder + QStringLiteral("Certificados");
}

QString CertificateStoreFolder()
{
    return CertificateStoreFolder(Paths::ExeDir());
}

bool CertificadoValido(const QString& folder, const QString& serialNumber, const QString& password, const QDate& today)
{
    if (serialNumber.trimmed().isEmpty())
        return false;
    const CertificateExpiry expiry = CertificateStore(folder).expiryDate(serialNumber.trimmed(), password);
    if (!expiry.ok()) {
        qCInfo(lcCertificate).noquote() << "certificate" << serialNumber << "not usable:" << expiry.error.message;
        return false;
    }
    // The expiry day itself still counts: a certificate expiring on 10 March passes on the 10th
    // and fails on the 11th. An invalid date for today gives false.
    return today.isValid() && today <= expiry.date;
}

bool CertificadoValido(const QString& password)
{
    const IniFile ini(Paths::ProgramIniPath());
    const QString serial = ini.readString(QStringLiteral("Certificado"), QStringLiteral("Numero"));
    return CertificadoValido(CertificateStoreFolder(), serial, password, Clock::instance().today());
}

} // namespace pdv
