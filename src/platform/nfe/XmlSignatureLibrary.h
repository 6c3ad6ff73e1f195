#pragma once

#include <QString>
#include <QStringList>

namespace pdv {

// The process-wide set-up XmlSignature relies on: libxml2, xmlsec and its
// OpenSSL back end started once and never stopped, with the output form the
// tax authority expects (no line feeds between the signature's elements, no
// line breaks inside base64 values). Other code of the process must not
// start xmlsec again nor change those two defaults.
class XmlSignatureLibrary {
public:
    // Starts the libraries the first time; false, with `detail` in English,
    // when xmlsec could not start (then every later call fails the same way).
    static bool ensureStarted(QString* detail);

    // While one lives, xmlsec's error reports on this thread are collected
    // instead of printed; text() gives them, oldest first, one line.
    class ErrorCapture {
    public:
        ErrorCapture();
        ~ErrorCapture();
        ErrorCapture(const ErrorCapture&) = delete;
        ErrorCapture& operator=(const ErrorCapture&) = delete;

        QString text() const;

    private:
        QStringList* m_previous;
        QStringList m_lines;
    };
};

} // namespace pdv
