#pragma once

#include "platform/nfe/NfeUnsignedXml.h"
#include "platform/nfe/NfeWebServiceTypes.h"

#include <QString>

namespace pdv {

// What a voiding of unused numbers (inutNFe) says: which numbers of which
// series, model and year of which issuer, and why.
struct NfeVoidingRequest {
    NfeEnvironment environment = NfeEnvironment::Homologation;
    int cUF = 0;            // IBGE code of the issuer's state
    int year = 0;           // the year of the numbers, four digits (the XML keeps two)
    QString CNPJ;           // the issuer's; only its digits are used
    int mod = 65;
    int serie = 1;
    int first = 0;          // nNFIni
    int last = 0;           // nNFFin, at least `first`
    QString justification;  // 15 to 255 characters once trimmed
};

// The unsigned inutNFe of a layout:
//   <inutNFe versao="3.10|4.00"><infInut Id="ID...">tpAmb, xServ INUTILIZAR,
//   cUF, ano, CNPJ, mod, serie, nNFIni, nNFFin, xJust</infInut></inutNFe>
// with Id = "ID" + cUF(2) + ano(2) + CNPJ(14) + mod(2) + serie(3)
// + nNFIni(9) + nNFFin(9), the numbers zero-padded as the standard builds it.
// Signed by the caller (XmlSignature on that Id) and sent with
// NfeWebService::voidNumbers.
class NfeVoidingXml {
public:
    // Refused, with the reason in Portuguese: a state code outside 11..53, a
    // year outside 2000..2099, a CNPJ without 14 digits, a model other than
    // 55 or 65, a series outside 0..999, numbers outside 1..999999999 or
    // the first above the last, a justification shorter than 15 or longer
    // than 255 characters. Control characters of the justification become
    // blanks.
    static NfeUnsignedXml write(const NfeVoidingRequest& request, NfeLayout layout);

    // The Id alone; empty when the fields do not fit their widths.
    static QString id(const NfeVoidingRequest& request);
};

} // namespace pdv
