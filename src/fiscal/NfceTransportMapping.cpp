/*
 * Fills the transport group of a note from the sale's row and, when there is one, the carrier's
 * row. map decides first who pays the freight, since that sets modFrete and later whether withheld
 * ICMS is added. Nothing is kept between calls, and both rows are only read.
 */
#include "fiscal/NfceTransportMapping.h"

#include "data/DatasetFields.h"
#include "platform/db/Dataset.h"
#include "platform/text/TaxpayerNumbers.h"
#include "platform/text/TextRoutines.h"

namespace pdv {

namespace {

// The state rate of the ICMS withheld on freight and the CFOP of a
// transport service bought by a trader: fixed by the shop's state rules.
constexpr double kWithheldRate = 19.0;
const QString kFreightCfop = QStringLiteral("5352");

// "ABC-1234" -> "ABC1234": characters 1 to 3 and 5 to 8.
QString plateWithoutSeparator(const QString& stored)
{
    // The fourth character is dropped whatever it is, so the plate must be stored with its
    // separator.
    return stored.left(3) + stored.mid(4, 4);
}

// A round trip through Currency cuts a weight to the decimals that Currency keeps.
double fourPlaces(double value)
{
    return Currency::fromDouble(value).toDouble();
}

} // namespace

bool NfceTransportMapping::issuerPaysFreight(const Dataset& sale)
{
    return text(sale, "TP_FRETE") == QLatin1String("1");
}

NfeTransport NfceTransportMapping::map(const Dataset& sale, const Dataset* carrier, int cMunFG)
{
    NfeTransport transp;
    const bool issuerPays = issuerPaysFreight(sale);
    transp.modFrete = issuerPays ? 0 : 9;
    // Without a carrier the group holds modFrete alone: no volume, and no retention even when the
    // issuer pays.
    if (!carrier)
        return transp;

    NfeCarrier transporta;
    transporta.xNome = text(*carrier, "TX_NOME");
    transporta.xEnder = text(*carrier, "TX_ENDERECO");
    transporta.xMun = text(*carrier, "TX_CIDADE");
    transporta.UF = text(*carrier, "TX_ESTADO");
    if (text(*carrier, "TP_TRANSPORTADORA") == QLatin1String("F")) {
        transporta.CPF = DigitsOnly(text(*carrier, "TX_CPF"));
    } else {
        transporta.CNPJ = CnpjCharacters(text(*carrier, "TX_CNPJ"));
        transporta.IE = DigitsOnly(text(*carrier, "TX_IE"));
    }
    transp.transporta = transporta;

    const QString plate = text(*carrier, "TX_PLACA");
    if (!plate.isEmpty())
        transp.veicTransp = NfeVehicle{plateWithoutSeparator(plate), text(*carrier, "TX_PLACA_ESTADO"), QString()};

    NfeVolume volume;
    volume.qVol = sale.field(QStringLiteral("NR_VOLUMES")).asInteger();
    volume.esp = text(sale, "TX_ESPECIE");
    volume.pesoL = fourPlaces(sale.field(QStringLiteral("NR_PESO_LIQUIDO")).asFloat());
    volume.pesoB = fourPlaces(sale.field(QStringLiteral("NR_PESO_BRUTO")).asFloat());
    transp.vol = {volume};

    const Currency freight = sale.field(QStringLiteral("VL_FRETE")).asCurrency();
    // Currency() is zero, so free freight adds no retention group.
    if (issuerPays && freight > Currency()) {
        NfeTransportRetention retention;
        retention.vServ = freight;
        retention.vBCRet = freight;
        retention.pICMSRet = kWithheldRate;
        // The full freight is the base: 200.00 of freight withholds 200.00 * 0.19 = 38.00.
        retention.vICMSRet = freight * (kWithheldRate / 100.0);
        retention.CFOP = kFreightCfop;
        retention.cMunFG = cMunFG;
        transp.retTransp = retention;
    }
    return transp;
}

} // namespace pdv
