#pragma once

#include <QDateTime>
#include <QString>

namespace pdv {

// Group ide: what the document is, when and how it was issued. Numeric
// fields hold the layout's codes; the comments list the ones an NFC-e uses.
struct NfeIdentification {
    int cUF = 0;              // IBGE code of the issuer's state (33 = RJ)
    int cNF = 0;              // numeric code of the access key, 0..99999999
    QString natOp;            // nature of the operation
    // Payment indicator of the document: 0 à vista, 1 a prazo, 2 outros.
    // Layout 3.10 writes it here; 4.00 moved it into each detPag, where it
    // only knows 0 and 1 (the writer leaves it out there for 2).
    int indPag = 0;
    int mod = 65;             // 65 NFC-e (55 NF-e)
    int serie = 1;            // 1 normal, 900 SCAN
    int nNF = 0;              // document number, 1..999999999
    QDateTime dhEmi;          // issue moment, with its offset from UTC
    int tpNF = 1;             // 0 entrada, 1 saída
    int idDest = 1;           // 1 interna, 2 interestadual, 3 exterior
    int cMunFG = 0;           // IBGE city code of the taxable event
    int tpImp = 4;            // 4 DANFE NFC-e
    int tpEmis = 1;           // 1 normal, 3 SCAN, 9 offline NFC-e contingency
    int tpAmb = 2;            // 1 produção, 2 homologação
    int finNFe = 1;           // 1 normal
    int indFinal = 1;         // 1 consumidor final
    int indPres = 1;          // 0 não se aplica, 1 presencial, 4 entrega, 9 outros
    // 4.00 only (indIntermed): true when a marketplace or other intermediary
    // took the order. Written whenever indPres is not 0.
    bool intermediary = false;
    int procEmi = 0;          // 0 taxpayer's own application
    QString verProc;          // version of that application
    // Contingency entry: written when tpEmis is not 1 and dhCont is valid.
    QDateTime dhCont;
    QString xJust;            // reason, 15..256 characters
};

} // namespace pdv
