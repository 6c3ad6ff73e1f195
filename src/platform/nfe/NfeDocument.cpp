#include "platform/nfe/NfeDocument.h"

#include "platform/nfe/NfeFieldFormat.h"

namespace pdv {

NfeAccessKeyFields NfeDocument::accessKeyFields() const
{
    NfeAccessKeyFields fields;
    fields.cUF = ide.cUF;
    const QDate day = ide.dhEmi.date();
    fields.year = day.year();
    fields.month = day.month();
    fields.CNPJ = NfeFieldFormat::cnpj(issuer.CNPJ);
    fields.mod = ide.mod;
    fields.serie = ide.serie;
    fields.nNF = ide.nNF;
    fields.tpEmis = ide.tpEmis;
    fields.cNF = ide.cNF;
    return fields;
}

std::optional<NfeAccessKey> NfeDocument::accessKey(QString* error) const
{
    return NfeAccessKey::build(accessKeyFields(), error);
}

} // namespace pdv
