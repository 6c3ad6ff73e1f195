#include "fiscal/NfceRecipientMapping.h"

#include "fiscal/NfceWholeNumber.h"
#include "data/DatasetFields.h"
#include "platform/db/Dataset.h"
#include "platform/text/TaxpayerNumbers.h"
#include "platform/text/TextRoutines.h"

namespace pdv {

namespace {

// An NFC-e's consumer is always "não contribuinte" and never carries a state
// registration, whatever the customer's record holds: the authorities refuse
// the note otherwise (the consumer note is not a document for a taxpayer's
// purchase; a company that wants its IE on the note needs an NF-e).
constexpr int kNonContributor = 9;

} // namespace

std::optional<NfeRecipient> NfceRecipientMapping::map(const Dataset& customer, bool foreign, QString* error)
{
    NfeRecipient dest;
    NfeAddress& address = dest.enderDest;
    const QString kind = text(customer, "TP_CLIENTE");
    if (foreign) {
        const QString country = text(customer, "CD_PAIS");
        const std::optional<int> countryCode = NfceWholeNumber(country);
        if (!countryCode) {
            if (error)
                *error = QStringLiteral("O código do país do cliente é inválido: \"%1\".").arg(country);
            return std::nullopt;
        }
        address.cMun = 9999999;
        address.xMun = QStringLiteral("EXTERIOR");
        address.UF = QStringLiteral("EX");
        address.CEP = 0;
        address.cPais = *countryCode;
        address.xPais = text(customer, "TX_PAIS");
    } else {
        if (kind == QLatin1String("F"))
            dest.CPF = DigitsOnly(text(customer, "TX_CPF"));
        else
            dest.CNPJ = CnpjCharacters(text(customer, "TX_CNPJ"));
        const QString postalCode = text(customer, "TX_CEP");
        const std::optional<int> cep = NfceWholeNumber(DigitsOnly(postalCode));
        if (!cep) {
            if (error)
                *error = QStringLiteral("O CEP do cliente é inválido: \"%1\".").arg(postalCode);
            return std::nullopt;
        }
        address.CEP = *cep;
        address.cMun = NfceWholeNumber(text(customer, "CD_CIDADE")).value_or(0);
        address.xMun = text(customer, "TX_CIDADE");
        address.UF = text(customer, "TX_ESTADO");
        address.fone = text(customer, "TX_TELEFONE");
        address.cPais = 1058;
        address.xPais = QStringLiteral("BRASIL");
    }
    dest.xNome = text(customer, "TX_NOME");
    address.xLgr = text(customer, "TX_ENDERECO");
    address.nro = text(customer, "NR_NUMERO");
    address.xCpl = text(customer, "TX_COMPLEMENTO");
    address.xBairro = text(customer, "TX_BAIRRO");

    dest.indIEDest = kNonContributor;
    return dest;
}


} // namespace pdv
