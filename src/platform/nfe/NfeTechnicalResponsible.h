#pragma once

#include <QString>

namespace pdv {

// Group infRespTec (4.00 only): the maker of the issuing program, which
// several states require.
struct NfeTechnicalResponsible {
    QString CNPJ;
    QString xContato;
    QString email;
    QString fone;
};

} // namespace pdv
