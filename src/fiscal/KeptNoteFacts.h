#pragma once

#include "platform/text/Currency.h"

#include <QByteArray>
#include <QString>

namespace pdv {

// What the supervision windows read from a kept note's file: its
// environment, its protocol when the authority's answer is in it, and the
// figures they total and match against the sales. Read as XML elements,
// so that a protocol, key or amount of any length is read whole.
struct KeptNoteFacts {
    bool isNote = false;      // an NFe (bare or inside nfeProc)
    bool production = false;  // ide/tpAmb 1
    QString protocol;         // protNFe/infProt/nProt; empty without protocol
    QString accessKey;        // protNFe's chNFe, else the 44 digits of infNFe's Id
    QString number;           // ide/nNF as written
    Currency total;           // total/ICMSTot/vNF
    QString emission;         // ide/dhEmi (dEmi in old layouts) as written
    QString layoutVersion;    // infNFe's versao
    bool processed = false;   // the root is nfeProc

    bool hasProtocol() const { return !protocol.isEmpty(); }
    // nNF as a number; 0 when it is not one.
    qint64 numberValue() const;

    static KeptNoteFacts read(const QByteArray& xml);
};

} // namespace pdv
