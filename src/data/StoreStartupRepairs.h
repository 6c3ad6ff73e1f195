#pragma once

#include <QString>

namespace pdv {

class Connection;
class Dataset;

// What the store module puts right in the shop's database when it starts,
// for databases that older modules of the suite left incomplete. In order:
//
// 1. an empty STR_SERIES gets one series (CD_SERIE "A-1", through the series
//    dataset, so it takes its key and defaults);
// 2. an empty STR_TIPOS gets the five product types "Revenda", "Fabricado",
//    "Matéria-Prima", "Componente", "Consumo", and after each the products
//    of that kind (TP_PRODUTO 'R' or null, 'F', 'M', 'C', 'S') take it;
// 3. TP_APLICACAO 'C' in STR_CONFIGURACAO where it is null;
// 4. the key counters 'STR_ORCAMENTO' and 'STR_ESTOQUE' become
//    'STR_ORCAMENTOS' and 'STR_ESTOQUES'. When the new name already exists
//    (an older module counted under the old one again) the new counter keeps
//    the higher value and the old row goes, so no key is given twice and
//    the rename cannot fail on the duplicate name;
// 5. ID_SERIE 1 in STR_VENDAS where it is null;
// 6. TP_VENDA_INICIO 'B' in STR_PONTOSVENDA where it is null.
//
// Each step is committed on its own; a second run changes nothing. The
// first step that fails stops the run (its engine error has gone to the
// error handler); the steps before it stay done.
class StoreStartupRepairs {
public:
    StoreStartupRepairs(Connection& connection, Dataset& series, Dataset& productTypes);

    bool run();

private:
    bool addFirstSeries();
    bool addProductTypes();
    bool renameCounter(const QString& from, const QString& to);

    Connection& m_connection;
    Dataset& m_series;
    Dataset& m_productTypes;
};

} // namespace pdv
