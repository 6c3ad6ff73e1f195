#pragma once

#include <QString>

namespace pdv::test {

// The local authority's own certificates, made with the `openssl` command
// once per test process in a temporary folder removed at exit: a test CA
// that the system does not trust, and the server's certificate issued by it
// for 127.0.0.1 and localhost, as PEM files (EC keys: quick to make in
// every test process). A client trusts the server only when it adds
// `caCertificate` to its trusted authorities.
struct LocalSefazCertificates {
    QString caCertificate;
    QString serverCertificate;
    QString serverKey;
    QString error; // which openssl command failed; empty when all were made

    bool ok() const { return error.isEmpty(); }

    static const LocalSefazCertificates& shared();
};

} // namespace pdv::test
