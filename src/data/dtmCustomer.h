#pragma once

#include "DataModules.h"

#include "platform/db/Dataset.h"

#include <QObject>
#include <functional>

namespace pdv {

// The customer-relations data module: the CRM_ tables of the head-office
// suite (prospects, contact history, profiles, places, segments and
// activities) and the attendants seen from it.
//
// The shop's database has none of these tables: the point of sale builds
// the module with the others and never opens its datasets. Their rules
// stand so that the module behaves as the suite's wherever it is opened:
// the record-defaults pattern on every dataset, plus
// - prospects: TP_SITUACAO "A" and DT_CADASTRO now;
// - contact history: today's date and the time as "hh:mm"; its parent
//   prospect, customer or supplier is written first when still new;
// - prospect contacts: the parent prospect is written first when new;
// - attendants: the attendants' function of the configuration, "A";
// - profiles: "A".
// The customers and suppliers whose history this module keeps live in the
// finance module, built after this one: they are reached when a hook runs,
// and are not masters of the history datasets, since a master reopens its
// details at every move and the shop's customer list would then query
// tables the shop does not have.
class dtmCustomer : public QObject {
    Q_OBJECT

public:
    explicit dtmCustomer(DataModules& modules, QObject* parent = nullptr);
    ~dtmCustomer() override;

    Dataset tblConfiguracao;          // CRM_CONFIGURACAO
    Dataset tblOrigens;               // CRM_ORIGENS
    Dataset tblSegmentos;             // CRM_SEGMENTOS by TX_DESCRICAO
    Dataset tblAtividades;            // CRM_ATIVIDADES by TX_DESCRICAO
    Dataset tblAcoes;                 // CRM_ACOES
    Dataset tblPotenciais;            // CRM_POTENCIAIS (prospects)
    Dataset tblPotenciaisContatos;    // contacts of the prospect
    Dataset tblPotenciaisHistorico;   // contact history of the prospect
    Dataset tblClientesHistorico;     // contact history of a finance customer
    Dataset tblFornecedoresHistorico; // contact history of a finance supplier
    Dataset tblPerfisClientes;        // CRM_PERFISCLIENTES
    Dataset tblPerfisFornecedores;    // CRM_PERFISFORNECEDORES
    Dataset tblPerfisPotenciais;      // CRM_PERFISPOTENCIAIS
    Dataset tblRegioes;               // CRM_REGIOES
    Dataset tblPaises;                // CRM_PAISES
    Dataset tblEstados;               // CRM_ESTADOS
    Dataset tblCidades;               // CRM_CIDADES
    Dataset tblBairros;               // CRM_BAIRROS
    Dataset tblSituacoes;             // CRM_SITUACOES
    Dataset tblAtendentes;            // HMN_FUNCIONARIOS seen as attendants

private:
    void defineDatasets();
    void installDefaults();
    // `parent` gives the parent dataset when the hook runs (null: none);
    // its `parentKey` is the history row's reference.
    void installHistory(Dataset& history, const QString& table, std::function<Dataset*()> parent = {},
                        const QString& parentKey = {});
    Dataset* financeCustomers() const;
    Dataset* financeSuppliers() const;

    DataModules& m_modules;
};

} // namespace pdv
