#pragma once

#include <QByteArray>
#include <QString>

namespace pdv {

// A request document built for signing: its XML (UTF-8, compact, with an
// XML declaration) and the Id of the element to sign, which the caller
// hands to XmlSignature::sign. Either both are set or `error` says why not.
struct NfeUnsignedXml {
    QByteArray xml;
    QString id;
    QString error;    // Portuguese, for the operator; empty on success
    bool ok() const { return error.isEmpty(); }
};

} // namespace pdv
