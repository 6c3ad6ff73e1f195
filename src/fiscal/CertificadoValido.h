#pragma once

#include <QDate>
#include <QString>

namespace pdv {

// The workstation's certificate store: the folder "Certificados" in the
// program's folder (PKCS#12 files chosen by serial number).
QString CertificateStoreFolder();
QString CertificateStoreFolder(const QString& programFolder);

// Whether the NFC-e certificate configured in "sistema.ini" (section
// "Certificado", key "Numero": its serial number) is still valid: true
// while today (Clock) is not after its expiry date. False without a serial
// number, when no file of the store holds it, or when it cannot be opened
// with `password` (the installation's certificate password). The sale
// screen allows the fiscal mode ("Emitir Cupom") only while it is true.
bool CertificadoValido(const QString& password = QString());

// The same check on a given store and serial number, for callers that
// already read them.
bool CertificadoValido(const QString& folder, const QString& serialNumber, const QString& password, const QDate& today);

} // namespace pdv
