#pragma once

#include "platform/nfe/Certificate.h"
#include "platform/nfe/NfeUnsignedXml.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace pdv::test {

// A signed document with what identifies it.
struct SignedTestDocument {
    QString id;      // the access key of a note, the Id of the rest
    QByteArray xml;  // signed; empty when building or signing failed
    QString error;   // why it is empty
};

// Small NFC-e documents of layout 3.10, valid against the official schemas
// and signed with a test certificate, as the local authority expects them:
// a note with one item, a voiding of numbers and a cancellation event
// (the last two from the program's own builders).
// Homologation environment, state RJ (cUF 33), series 1.
class NfeWebServiceTestDocuments {
public:
    NfeWebServiceTestDocuments(Certificate signer, QString cnpj);

    // Note number `number`; `code` is its cNF, so two notes with the same
    // number and different codes have different access keys.
    // `transform` may change the unsigned XML (to break its schema).
    SignedTestDocument note(int number, int code,
                            const std::function<QString(QString)>& transform = {}) const;
    SignedTestDocument voiding(int first, int last) const;
    SignedTestDocument cancellation(const QString& accessKey, const QString& protocol) const;

private:
    SignedTestDocument sign(const QString& xml, const QString& id) const;
    SignedTestDocument signBuilt(const NfeUnsignedXml& built) const;

    Certificate m_signer;
    QString m_cnpj;
};

} // namespace pdv::test
