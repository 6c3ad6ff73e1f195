#include "dtmController.h"

#include "RecordDefaults.h"
#include "dtmSistema.h"

namespace pdv {

namespace {

void define(Dataset& ds, const QString& sql, const QString& table, const QString& key)
{
    ds.setSql(sql);
    ds.setUpdateTable(table, {key});
}

} // namespace

dtmController::dtmController(DataModules& modules, QObject* parent)
    : QObject(parent)
    , tblConfiguracao(modules.sistema->connection(), QStringLiteral("tblConfiguracao"))
    , tblPlanoContas(modules.sistema->connection(), QStringLiteral("tblPlanoContas"))
    , tblCentrosCusto(modules.sistema->connection(), QStringLiteral("tblCentrosCusto"))
    , tblClientes(modules.sistema->connection(), QStringLiteral("tblClientes"))
    , tblClientesComerciais(modules.sistema->connection(), QStringLiteral("tblClientesComerciais"))
    , tblClientesBancos(modules.sistema->connection(), QStringLiteral("tblClientesBancos"))
    , tblClientesRelacoes(modules.sistema->connection(), QStringLiteral("tblClientesRelacoes"))
    , tblClientesRecebimentos(modules.sistema->connection(), QStringLiteral("tblClientesRecebimentos"))
    , tblRecebimentos(modules.sistema->connection(), QStringLiteral("tblRecebimentos"))
    , tblPagamentos(modules.sistema->connection(), QStringLiteral("tblPagamentos"))
    , tblFormasRecebimento(modules.sistema->connection(), QStringLiteral("tblFormasRecebimento"))
    , tblPrazosRecebimento(modules.sistema->connection(), QStringLiteral("tblPrazosRecebimento"))
    , tblContasCaixa(modules.sistema->connection(), QStringLiteral("tblContasCaixa"))
    , m_modules(modules)
{
    setObjectName(QStringLiteral("dtmController"));
    modules.controller = this;

    define(tblConfiguracao, QStringLiteral("SELECT * FROM CTR_CONFIGURACAO"), QStringLiteral("CTR_CONFIGURACAO"),
           QStringLiteral("ID_CONFIGURACAO"));
    define(tblPlanoContas, QStringLiteral("SELECT * FROM CTR_PLANOCONTAS ORDER BY CD_CLASSIFICACAO, TX_TITULO"),
           QStringLiteral("CTR_PLANOCONTAS"), QStringLiteral("ID_PLANOCONTA"));
    define(tblCentrosCusto,
           QStringLiteral("SELECT * FROM CTR_CENTROSCUSTO WHERE TP_SITUACAO = 'A' ORDER BY CD_CLASSIFICACAO, TX_TITULO"),
           QStringLiteral("CTR_CENTROSCUSTO"), QStringLiteral("ID_CENTROCUSTO"));
    define(tblClientes, QStringLiteral("SELECT * FROM CTR_CLIENTES ORDER BY TX_NOME"), QStringLiteral("CTR_CLIENTES"),
           QStringLiteral("ID_CLIENTE"));
    define(tblClientesComerciais, QStringLiteral("SELECT * FROM CTR_CLIENTES_COMERCIAIS WHERE ID_CLIENTE = :ID_CLIENTE"),
           QStringLiteral("CTR_CLIENTES_COMERCIAIS"), QStringLiteral("ID_REFERENCIA"));
    tblClientesComerciais.setMaster(&tblClientes, {QStringLiteral("ID_CLIENTE")});
    define(tblClientesBancos, QStringLiteral("SELECT * FROM CTR_CLIENTES_BANCOS WHERE ID_CLIENTE = :ID_CLIENTE"),
           QStringLiteral("CTR_CLIENTES_BANCOS"), QStringLiteral("ID_REFERENCIA"));
    tblClientesBancos.setMaster(&tblClientes, {QStringLiteral("ID_CLIENTE")});
    define(tblClientesRelacoes, QStringLiteral("SELECT * FROM CTR_CLIENTES_RELACOES WHERE ID_CLIENTE = :ID_CLIENTE"),
           QStringLiteral("CTR_CLIENTES_RELACOES"), QStringLiteral("ID_ITEM"));
    tblClientesRelacoes.setMaster(&tblClientes, {QStringLiteral("ID_CLIENTE")});
    define(tblClientesRecebimentos,
           QStringLiteral("SELECT * FROM CTR_RECEBIMENTOS WHERE ID_CONTA_DEBITO = :ID_CONTA_DEBITO "
                          "AND TP_RECEBIMENTO = 'R' ORDER BY DT_VENCIMENTO"),
           QStringLiteral("CTR_RECEBIMENTOS"), QStringLiteral("ID_RECEBIMENTO"));
    tblClientesRecebimentos.setMaster(&tblClientes, {QStringLiteral("ID_PLANOCONTA")}, {QStringLiteral("ID_CONTA_DEBITO")});
    define(tblRecebimentos, QStringLiteral("SELECT * FROM CTR_RECEBIMENTOS WHERE TP_RECEBIMENTO = 'R' ORDER BY DT_VENCIMENTO"),
           QStringLiteral("CTR_RECEBIMENTOS"), QStringLiteral("ID_RECEBIMENTO"));
    define(tblPagamentos, QStringLiteral("SELECT * FROM CTR_PAGAMENTOS WHERE TP_PAGAMENTO = 'R' ORDER BY DT_VENCIMENTO"),
           QStringLiteral("CTR_PAGAMENTOS"), QStringLiteral("ID_PAGAMENTO"));
    define(tblFormasRecebimento, QStringLiteral("SELECT * FROM CTR_FORMASRECEBIMENTO ORDER BY TX_DESCRICAO"),
           QStringLiteral("CTR_FORMASRECEBIMENTO"), QStringLiteral("ID_FORMARECEBIMENTO"));
    define(tblPrazosRecebimento,
           QStringLiteral("SELECT * FROM CTR_PRAZOSRECEBIMENTO WHERE TP_PRAZO IN ('P', 'F') ORDER BY TX_DESCRICAO"),
           QStringLiteral("CTR_PRAZOSRECEBIMENTO"), QStringLiteral("ID_PRAZORECEBIMENTO"));
    define(tblContasCaixa, QStringLiteral("SELECT * FROM CTR_CONTASCAIXA ORDER BY TX_DESCRICAO"),
           QStringLiteral("CTR_CONTASCAIXA"), QStringLiteral("ID_CONTACAIXA"));

    // The plain record defaults; the finance rules extend them.
    dtmSistema& s = *modules.sistema;
    InstallRecordDefaults(tblConfiguracao, s, RecordDefaults::keyed(QStringLiteral("ID_CONFIGURACAO"), QStringLiteral("CTR_CONFIGURACAO")));
    InstallRecordDefaults(tblClientesComerciais, s, RecordDefaults::keyed(QStringLiteral("ID_REFERENCIA"), QStringLiteral("CTR_CLIENTES_COMERCIAIS")));
    InstallRecordDefaults(tblClientesBancos, s, RecordDefaults::keyed(QStringLiteral("ID_REFERENCIA"), QStringLiteral("CTR_CLIENTES_BANCOS")));
    InstallRecordDefaults(tblClientesRelacoes, s, RecordDefaults::keyed(QStringLiteral("ID_ITEM"), QStringLiteral("CTR_CLIENTES_RELACOES")));
}

dtmController::~dtmController()
{
    if (m_modules.controller == this)
        m_modules.controller = nullptr;
}

} // namespace pdv
