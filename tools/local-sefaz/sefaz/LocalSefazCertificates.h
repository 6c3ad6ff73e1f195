#pragma once

#include <QString>

namespace pdv::test {

// The local authority's own certificates, made with the `openssl` command
// once per test process in a temporary folder removed at exit: a test CA
// that the system does not trust, and the server's certificate issued by it
// for 127.0.0.1 and localhost, as PEM files (EC keys: quick to make in
// every test process). A client trusts the server only when it adds
// `caCertificate` to its trusted authorities.
//
// The program pdv-sefaz-local keeps its own set in a folder of its own
// (inFolder), made at its first start and reused while valid, and issues
// from the same root the demo taxpayer's certificate the point of sale signs
// and authenticates with.
struct LocalSefazCertificates {
    QString caCertificate;
    QString caKey;
    QString serverCertificate;
    QString serverKey;
    QString error; // which openssl command failed; empty when all were made

    bool ok() const { return error.isEmpty(); }

    static const LocalSefazCertificates& shared();
    // The set kept in `folder` (created owner-only when missing): made when
    // a file is missing or the root expires within a day, else reused, so
    // the certificates it issued stay trusted from one start to the next.
    static LocalSefazCertificates inFolder(const QString& folder, int validDays);
};

// A taxpayer's certificate issued by the authority's root: RSA 2048 (the
// NF-e signature is RSA-SHA1), subject CN "<name>:<CNPJ>" as ICP-Brasil
// e-CNPJ certificates have it, for client authentication and signing.
struct LocalTaxpayerRequest {
    QString companyName;
    QString cnpj;          // 14 characters, [0-9A-Z]{12}[0-9]{2}, valid check digits
    int validDays = 365;
};

// Writes the taxpayer's certificate and key as the PKCS#12 file `pkcs12Path`
// protected by `password` (handed to openssl through its environment, never
// on a command line), owner-only. Returns the certificate's serial number as
// `openssl x509 -serial` prints it, or empty with `error` set.
QString issueTaxpayerCertificate(const LocalSefazCertificates& authority,
                                 const LocalTaxpayerRequest& request, const QString& pkcs12Path,
                                 const QString& password, QString* error);

} // namespace pdv::test
