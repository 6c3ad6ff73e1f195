#pragma once

#include <QString>

namespace pdv {

// Group infNFeSupl: what the NFC-e receipt prints besides the document,
// written after infNFe. It lies outside the signed part, so it is added
// once the digest value of the signature is known (NfeQrCode).
struct NfeSupplement {
    QString qrCode;        // the QR code text
    QString urlChave;      // key-lookup address (4.00 only)
};

} // namespace pdv
