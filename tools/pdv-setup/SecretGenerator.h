#pragma once

#include <QString>

namespace pdv {

// Random secrets for a new installation, from the operating system's
// cryptographic random source.
class SecretGenerator {
public:
    // Characters an installer can read aloud and type without doubt: upper
    // case letters and digits without 0/O and 1/I.
    static const QString PasswordAlphabet;

    // Eight characters of PasswordAlphabet.
    static QString administratorPassword();
    // Eight digits, leading zeros included.
    static QString technicianCode();
    // A consumer security code (CSC) of 36 characters of PasswordAlphabet,
    // for a homologation workstation whose authority is the shop's own.
    static QString consumerSecurityCode();
};

} // namespace pdv
