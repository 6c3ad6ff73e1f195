#pragma once

#include "platform/nfe/Certificate.h"
#include "platform/nfe/CertificateError.h"
#include "platform/nfe/CertificateInfo.h"

#include <QDate>
#include <QList>
#include <QString>

namespace pdv {

// What a folder holds: the certificates that opened, and the files that did
// not, each with its reason. A file that fails never hides the others.
struct CertificateListing {
    QList<CertificateInfo> certificates;  // in file-name order
    QList<CertificateError> failures;
    CertificateError folderError;         // FolderNotFound, else Code::None
};

// The expiry date of a certificate chosen by serial number, or why it could
// not be told.
struct CertificateExpiry {
    QDate date;  // CertificateInfo::expiryDate(); invalid on error
    CertificateError error;

    bool ok() const { return !error.isError(); }
};

// The workstation's certificate store: a folder of PKCS#12 files (".pfx" or
// ".p12", any case; other files are ignored, sub-folders are not searched),
// each protected by the installation's certificate password, chosen by
// serial number as the "Certificado"/"Numero" setting names it.
//
// Every call reads the folder again, so a file copied in while the program
// runs is seen at the next call. The password comes from the caller for
// each call and is neither kept nor written into any message.
class CertificateStore {
public:
    explicit CertificateStore(QString folder);

    const QString& folder() const { return m_folder; }

    // Every certificate of the folder. A missing folder gives an empty
    // listing with folderError set.
    CertificateListing list(const QString& password) const;

    // The certificate with that serial number (any of the forms
    // CertificateInfo::sameSerialNumber accepts), with its key. When no file
    // holds it and some file could not be opened, that file's error is
    // returned (a wrong password first), since the certificate may be in it;
    // otherwise "Certificado não encontrado".
    CertificateLoad find(const QString& serialNumber, const QString& password) const;

    // The expiry date of the certificate find() gives.
    CertificateExpiry expiryDate(const QString& serialNumber, const QString& password) const;

private:
    QStringList certificateFiles() const;
    static CertificateLoad open(const QString& path, const QString& password);

    QString m_folder;
};

} // namespace pdv
