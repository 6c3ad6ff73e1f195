#pragma once

#include "DataModules.h"

#include "platform/db/Dataset.h"

#include <QObject>

namespace pdv {

// The finance data module: the finance and customer tables (CTR_) shared
// with the head-office suite, and their rules: record defaults, the link
// between customers or cash accounts and the chart of accounts, receivable
// and payable situations, and their calculated fields.
class dtmController : public QObject {
    Q_OBJECT

public:
    explicit dtmController(DataModules& modules, QObject* parent = nullptr);
    ~dtmController() override;

    // "C": customers and cash accounts own their account in the chart of
    // accounts (set at login); empty: the account rules do not run.
    QString ChartLinkMode;

    Dataset tblConfiguracao;       // CTR_CONFIGURACAO
    Dataset tblPlanoContas;        // CTR_PLANOCONTAS by CD_CLASSIFICACAO, TX_TITULO
    Dataset tblCentrosCusto;       // active CTR_CENTROSCUSTO
    Dataset tblClientes;           // CTR_CLIENTES
    Dataset tblClientesComerciais; // commercial references of the customer
    Dataset tblClientesBancos;     // bank references of the customer
    Dataset tblClientesRelacoes;   // related customers of the customer
    Dataset tblClientesRecebimentos; // receivables ('R') of the customer's account
    Dataset tblRecebimentos;       // CTR_RECEBIMENTOS with TP_RECEBIMENTO 'R' by DT_VENCIMENTO
    Dataset tblPagamentos;         // CTR_PAGAMENTOS with TP_PAGAMENTO 'R' by DT_VENCIMENTO
    Dataset tblFormasRecebimento;  // CTR_FORMASRECEBIMENTO by TX_DESCRICAO
    Dataset tblPrazosRecebimento;  // CTR_PRAZOSRECEBIMENTO ('P' or 'F') by TX_DESCRICAO
    Dataset tblContasCaixa;        // CTR_CONTASCAIXA by TX_DESCRICAO

private:
    DataModules& m_modules;
};

} // namespace pdv
