#pragma once

#include "platform/settings/ProgramSettings.h"

#include <QString>
#include <optional>

namespace pdv {

class Connection;

// Fills in the fiscal data that products imported from the head office may
// lack: NCM (CD_CLASSIFICACAO_FISCAL), CST (CD_SITUACAO_TRIBUTARIA), CSOSN
// (CD_CSOSN) and the stock unit (TX_UNIDADE_ESTOQUE), each only where it is
// null, with the values of the "Produto" section of the program's
// "sistema.ini". A workstation whose file has no such section changes
// nothing. Runs after the point of sale is chosen and after each import.
class ProductDefaultsFixUp {
public:
    // The four UPDATE statements as one script; each value is a quoted
    // string literal with its quotes doubled, so a value can never become
    // part of the statement.
    static QString Script(const ProductDefaults& defaults);

    // Runs the script when `defaults` is set. A statement that fails (a
    // value too long for its column, a lock held by another workstation)
    // is logged and skipped: the others still run and nobody is asked.
    // False when there was nothing to do or no statement ran.
    static bool Run(Connection& connection, const std::optional<ProductDefaults>& defaults);
};

} // namespace pdv
