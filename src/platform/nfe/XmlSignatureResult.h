#pragma once

#include <QString>

namespace pdv {

// The outcome of an XmlSignature call: success with its text, or failure
// with a Portuguese message for the user and an English detail for the log
// (libxml2's, xmlsec's and OpenSSL's reasons).
struct XmlSignatureResult {
    bool ok = false;
    // sign(): the signed document; digestValue(): the base64 digest;
    // verify(): empty. Always empty on failure.
    QString text;
    QString message;
    QString detail;

    explicit operator bool() const { return ok; }

    static XmlSignatureResult success(QString text = {})
    {
        XmlSignatureResult result;
        result.ok = true;
        result.text = std::move(text);
        return result;
    }
    static XmlSignatureResult failure(QString message, QString detail = {})
    {
        XmlSignatureResult result;
        result.message = std::move(message);
        result.detail = std::move(detail);
        return result;
    }
};

} // namespace pdv
