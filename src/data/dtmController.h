#pragma once

#include "DataModules.h"

#include "platform/db/Dataset.h"

#include <QObject>
#include <QVariant>
#include <memory>

namespace pdv {

class ChartAccountLink;

// The finance data module: the finance and customer tables (CTR_) shared
// with the head-office suite, and their rules: record defaults, the link
// between customers or cash accounts and the chart of accounts, receivable
// and payable situations, and their calculated fields.
//
// Rules (each dataset also follows the record-defaults pattern: key, the
// listed defaults, user and time stamps):
// - chart of accounts: TP_GRUPO from the first character of the
//   classification against the configured group codes; refreshed after
//   each post;
// - customers and cash accounts: their own account in the chart while
//   ChartLinkMode is "C" (ChartAccountLink); customers also number their
//   code, take the point of sale's cost centre when created at the point of
//   sale and copy the main address into billing and delivery addresses
//   marked "same as main";
// - receivables: settled ("B") or open ("A") from the amounts
//   (ReceivableSituation), the payable that waits on a settled receivable
//   is paid, and the overdue charges and amount in words are calculated
//   (OverdueCharges, AmountInWordsText);
// - payables: settled when something was paid; amount in words.
class dtmController : public QObject {
    Q_OBJECT

public:
    explicit dtmController(DataModules& modules, QObject* parent = nullptr);
    ~dtmController() override;

    // "C": customers and cash accounts own their account in the chart of
    // accounts (set at login); empty: the account rules do not run.
    QString ChartLinkMode;

    // A column of the finance configuration row, opening the configuration
    // when it is not open; null when there is no row or it cannot be read.
    QVariant configurationValue(const QString& field);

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
    // Suppliers of the head office (the parent of the supplier contact
    // history of the customer-relations module); the shop's database has no
    // such table, so this program never opens it.
    Dataset tblFornecedores;

private:
    void defineDatasets();
    void installChartRules();
    void installCustomerRules();
    void installReceivableRules();
    void installPayableRules();
    void installRegisterRules();
    bool settleWaitingPayable(const Dataset& receivable);

    DataModules& m_modules;
    std::unique_ptr<ChartAccountLink> m_customerAccount;
    std::unique_ptr<ChartAccountLink> m_cashAccount;
};

} // namespace pdv
