/*
 * Runs the pre-issue checks on the current sale and stops at the first one that fails, returning
 * its message; an empty string means that nothing was refused. firstRefusal goes from the sale's
 * header to the customer and then to the items, so a later group is not read while an earlier one
 * still refuses. All the data comes from the data modules passed to the constructor, and no result
 * is kept between calls. The two code checks are static and depend only on their argument.
 */
#include "fiscal/NfceSaleValidation.h"

#include "data/DataModules.h"
#include "data/DatasetFields.h"
#include "data/dtmController.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"

#include <QStringList>

namespace pdv {

namespace {

bool isBlank(const QVariant& value)
{
    return value.isNull() || value.toString().trimmed().isEmpty();
}

// "Produto "<name>"<ending>".
QString productMessage(const QString& name, const QString& ending)
{
    return S("Produto \"") + name + QLatin1Char('"') + ending;
}

} // namespace

NfceSaleValidation::NfceSaleValidation(DataModules& modules)
    : m_modules(modules)
{
}

bool NfceSaleValidation::isValidCsosn(const QString& csosn)
{
    static const QStringList valid = {S("101"), S("102"), S("103"), S("201"), S("202"),
                                      S("203"), S("300"), S("400"), S("500"), S("900")};
    return valid.contains(csosn);
}

QString NfceSaleValidation::taxSituationRefusal(const QString& situation)
{
    // Accepted values for the last two digits; the first digit is checked separately. "060" passes
    // as "0" plus "60", while "102" gets past the first digit and is refused because "02" is not
    // listed.
    static const QStringList endings = {S("00"), S("10"), S("20"), S("30"), S("40"), S("41"), S("45"),
                                        S("50"), S("51"), S("60"), S("70"), S("80"), S("81"), S("90")};
    // The length goes first: at(0) below needs a non-empty string.
    if (situation.size() != 3)
        return S(" com CST inválido. Deve ter 3 dígitos.");
    if (!QStringLiteral("012").contains(situation.at(0)))
        return S(" com CST começando por dígito inválido.");
    if (!endings.contains(situation.right(2)))
        return S(" com CST terminando com dois ultimos dígitos inválidos.");
    return {};
}

QString NfceSaleValidation::firstRefusal()
{
    const Dataset& sale = m_modules.store->tblVendas;
    if (sale.value(S("ID_CFOP")).isNull())
        return S("Nota de venda sem o CFOP");
    if (const QString refusal = customerRefusal(); !refusal.isEmpty())
        return refusal;
    return itemRefusal();
}

QString NfceSaleValidation::customerRefusal()
{
    const QVariant customerId = m_modules.store->tblVendas.value(S("ID_CLIENTE"));
    // A sale without a customer passes here, and the company's city code is then not checked
    // either.
    if (customerId.isNull())
        return {};
    if (isBlank(m_modules.sistema->tblEmpresa.value(S("CD_CIDADE"))))
        return S("Empresa emitente sem o CÓDIGO DA CIDADE NO IBGE");
    // A customer missing from the register has none of the data either; the
    // mapping names it precisely, so it is let through here.
    Dataset& customers = m_modules.controller->tblClientes;
    if (!customers.isActive() && !customers.open())
        return {};
    if (!customers.locate(S("ID_CLIENTE"), customerId))
        return {};
    // The order of the rows decides which message appears when several fields are blank.
    const struct {
        const char* field;
        const char* message;
    } checks[] = {{"CD_CIDADE", "Cliente sem o CÓDIGO DA CIDADE NO IBGE"},
                  {"NR_NUMERO", "Endereço do cliente sem o NÚMERO"},
                  {"TX_CEP", "Endereço do cliente sem o CEP"},
                  {"TP_CLIENTE", "Cliente sem especificação PESSOA FÍSICA ou JURÍDICA"}};
    for (const auto& check : checks)
        if (isBlank(customers.value(QString::fromLatin1(check.field))))
            return S(check.message);
    return {};
}

QString NfceSaleValidation::itemRefusal()
{
    dtmStore& store = *m_modules.store;
    Dataset& items = store.tblVendasProdutos;
    const bool simplesNacional = store.tblConfiguracao.value(S("TP_NFE_CRT")).toString() == QLatin1String("1");
    QString refusal;
    // Stops at the first refused item. With no items, first() gives false and the result stays
    // empty.
    for (bool more = items.first(); more && refusal.isEmpty(); more = items.next()) {
        const QVariantList key = {items.value(S("ID_PRODUTO"))};
        // Reads a field of the current item's product from the product list. A null result turns
        // into an empty string, which the tax situation check refuses for its length.
        const auto product = [&](const char* field) {
            return store.tblProdutos.lookup(S("ID_PRODUTO"), key, QString::fromLatin1(field)).toString();
        };
        const QString code = product("CD_PRODUTO");
        const QString csosn = product("CD_CSOSN").trimmed();
        // The code and unit tested are the item's own, while the tax codes come from the product.
        // This message uses the description, since the code is what is missing.
        if (isBlank(items.value(S("CD_PRODUTO"))))
            refusal = productMessage(product("TX_DESCRICAO"), S(" sem CÓDIGO."));
        else if (isBlank(items.value(S("TX_UNIDADE"))))
            refusal = productMessage(code, S(" sem UNIDADE."));
        else if (simplesNacional && csosn.isEmpty())
            refusal = productMessage(code, S(" com CSOSN vazio."));
        else if (simplesNacional && !isValidCsosn(csosn))
            refusal = productMessage(code, S(" com CSOSN inválido."));
        else if (const QString ending = taxSituationRefusal(product("CD_SITUACAO_TRIBUTARIA")); !ending.isEmpty())
            refusal = productMessage(code, ending);
    }
    items.first();
    return refusal;
}

} // namespace pdv
