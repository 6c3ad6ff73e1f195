#pragma once

#include "platform/text/Currency.h"

#include <QList>
#include <QString>

#include <optional>

namespace pdv {

// transp/transporta: the carrier. CNPJ when set, else CPF.
struct NfeCarrier {
    QString CNPJ;
    QString CPF;
    QString xNome;
    QString IE;        // digits, or "ISENTO"; left out when empty
    QString xEnder;
    QString xMun;
    QString UF;
};

// transp/retTransp: ICMS withheld on the freight service.
struct NfeTransportRetention {
    Currency vServ;
    Currency vBCRet;
    double pICMSRet = 0;
    Currency vICMSRet;
    QString CFOP;
    int cMunFG = 0;
};

// transp/veicTransp.
struct NfeVehicle {
    QString placa;     // ABC1234 or ABC1D23, no separator
    QString UF;
    QString RNTC;
};

// transp/vol: one kind of packed volume. Weights are written with three
// decimals, as the layout has them.
struct NfeVolume {
    qint64 qVol = 0;
    QString esp;
    QString marca;
    QString nVol;
    double pesoL = 0;
    double pesoB = 0;
};

// Group transp.
struct NfeTransport {
    int modFrete = 9;  // 0 by the issuer, 1 by the recipient, 2 third party, 9 no freight
    std::optional<NfeCarrier> transporta;
    std::optional<NfeTransportRetention> retTransp;
    std::optional<NfeVehicle> veicTransp;
    QList<NfeVolume> vol;
};

} // namespace pdv
