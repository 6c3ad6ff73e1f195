#include "platform/nfe/CertificateError.h"

#include <QFileInfo>

namespace pdv {
namespace {

// The user sees the file's name, the log its full path.
QString shownName(const QString& file)
{
    return file.isEmpty() ? QString() : QFileInfo(file).fileName();
}

CertificateError make(CertificateError::Code code, QString message, QString detail)
{
    CertificateError error;
    error.code = code;
    error.message = std::move(message);
    error.detail = std::move(detail);
    return error;
}

} // namespace

CertificateError CertificateError::folderNotFound(const QString& folder)
{
    return make(Code::FolderNotFound, QStringLiteral("Pasta de certificados não encontrada: %1").arg(folder),
                QStringLiteral("certificate folder %1 does not exist").arg(folder));
}

CertificateError CertificateError::notFound(const QString& serialNumber, const QString& folder)
{
    return make(Code::NotFound, QStringLiteral("Certificado não encontrado"),
                QStringLiteral("no certificate with serial number %1 in %2").arg(serialNumber, folder));
}

CertificateError CertificateError::wrongPassword(const QString& file)
{
    return make(Code::WrongPassword, QStringLiteral("Senha do certificado inválida: %1").arg(shownName(file)),
                QStringLiteral("PKCS#12 integrity check failed for %1: wrong password or damaged file").arg(file));
}

CertificateError CertificateError::unreadableFile(const QString& file, const QString& reason)
{
    return make(Code::UnreadableFile,
                QStringLiteral("Não foi possível ler o arquivo do certificado: %1").arg(shownName(file)),
                QStringLiteral("cannot read certificate file %1: %2").arg(file, reason));
}

CertificateError CertificateError::noPrivateKey(const QString& file)
{
    return make(Code::NoPrivateKey,
                QStringLiteral("O arquivo do certificado não contém a chave privada: %1").arg(shownName(file)),
                QStringLiteral("certificate file %1 holds no private key matching its certificate").arg(file));
}

} // namespace pdv
