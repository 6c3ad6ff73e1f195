#pragma once

#include <QString>

namespace pdv {

// Why a certificate could not be listed, found or opened. `message` is the
// Portuguese text for the user, `detail` the English text for the log (file,
// serial number, OpenSSL's reason). Neither ever contains the certificate
// password: the constructors below take none.
struct CertificateError {
    // Stored nowhere; the order has no meaning.
    enum class Code {
        None,
        FolderNotFound,  // the store's folder does not exist
        NotFound,        // no file of the folder holds that serial number
        WrongPassword,   // the file's integrity check fails with the password
        UnreadableFile,  // not readable, not PKCS#12, or an unsupported algorithm
        NoPrivateKey,    // a certificate without its private key cannot sign
    };

    Code code = Code::None;
    QString message;
    QString detail;

    bool isError() const { return code != Code::None; }

    static CertificateError folderNotFound(const QString& folder);
    static CertificateError notFound(const QString& serialNumber, const QString& folder);
    static CertificateError wrongPassword(const QString& file);
    static CertificateError unreadableFile(const QString& file, const QString& reason);
    static CertificateError noPrivateKey(const QString& file);
};

} // namespace pdv
