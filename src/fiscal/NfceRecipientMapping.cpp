#include "fiscal/NfceRecipientMapping.h"

#include "fiscal/NfceWholeNumber.h"
#include "data/DatasetFields.h"
#include "platform/db/Dataset.h"
#include "platform/text/TextRoutines.h"

namespace pdv {

namespace {

constexpr int kContributor = 1;
constexpr int kExempt = 2;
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
            dest.CNPJ = DigitsOnly(text(customer, "TX_CNPJ"));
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
    if (kind == QLatin1String("J")) {
        const QString ie = text(customer, "TX_IE").trimmed();
        if (!ie.isEmpty() && ie.toUpper() != QLatin1String("ISENTO")) {
            dest.indIEDest = kContributor;
            dest.IE = DigitsOnly(ie);
        } else {
            dest.indIEDest = kExempt;
        }
    }
    return dest;
}

int NfceRecipientMapping::destination(const QString& customerState, const QString& issuerState)
{
    if (customerState == QLatin1String("EX"))
        return 3;
    if (customerState != issuerState)
        return 2;
    return 1;
}

} // namespace pdv
