#include "dtmCustomer.h"

#include "DatasetFields.h"
#include "RecordDefaults.h"
#include "dtmController.h"
#include "dtmSistema.h"

#include "platform/text/Clock.h"

namespace pdv {

namespace {

void define(Dataset& ds, const QString& table, const QString& key, const QString& where = {})
{
    ds.setSql(QStringLiteral("SELECT * FROM ") + table + where);
    ds.setUpdateTable(table, {key});
}

} // namespace

dtmCustomer::dtmCustomer(DataModules& modules, QObject* parent)
    : QObject(parent)
    , tblConfiguracao(modules.sistema->connection(), QStringLiteral("tblConfiguracao"))
    , tblOrigens(modules.sistema->connection(), QStringLiteral("tblOrigens"))
    , tblSegmentos(modules.sistema->connection(), QStringLiteral("tblSegmentos"))
    , tblAtividades(modules.sistema->connection(), QStringLiteral("tblAtividades"))
    , tblAcoes(modules.sistema->connection(), QStringLiteral("tblAcoes"))
    , tblPotenciais(modules.sistema->connection(), QStringLiteral("tblPotenciais"))
    , tblPotenciaisContatos(modules.sistema->connection(), QStringLiteral("tblPotenciaisContatos"))
    , tblPotenciaisHistorico(modules.sistema->connection(), QStringLiteral("tblPotenciaisHistorico"))
    , tblClientesHistorico(modules.sistema->connection(), QStringLiteral("tblClientesHistorico"))
    , tblFornecedoresHistorico(modules.sistema->connection(), QStringLiteral("tblFornecedoresHistorico"))
    , tblPerfisClientes(modules.sistema->connection(), QStringLiteral("tblPerfisClientes"))
    , tblPerfisFornecedores(modules.sistema->connection(), QStringLiteral("tblPerfisFornecedores"))
    , tblPerfisPotenciais(modules.sistema->connection(), QStringLiteral("tblPerfisPotenciais"))
    , tblRegioes(modules.sistema->connection(), QStringLiteral("tblRegioes"))
    , tblPaises(modules.sistema->connection(), QStringLiteral("tblPaises"))
    , tblEstados(modules.sistema->connection(), QStringLiteral("tblEstados"))
    , tblCidades(modules.sistema->connection(), QStringLiteral("tblCidades"))
    , tblBairros(modules.sistema->connection(), QStringLiteral("tblBairros"))
    , tblSituacoes(modules.sistema->connection(), QStringLiteral("tblSituacoes"))
    , tblAtendentes(modules.sistema->connection(), QStringLiteral("tblAtendentes"))
    , m_modules(modules)
{
    setObjectName(QStringLiteral("dtmCustomer"));
    modules.customer = this;
    defineDatasets();
    installDefaults();
}

dtmCustomer::~dtmCustomer()
{
    if (m_modules.customer == this)
        m_modules.customer = nullptr;
}

void dtmCustomer::defineDatasets()
{
    define(tblConfiguracao, S("CRM_CONFIGURACAO"), S("ID_CONFIGURACAO"));
    define(tblOrigens, S("CRM_ORIGENS"), S("ID_ORIGEM"), S(" ORDER BY TX_DESCRICAO"));
    define(tblSegmentos, S("CRM_SEGMENTOS"), S("ID_SEGMENTO"), S(" ORDER BY TX_DESCRICAO"));
    define(tblAtividades, S("CRM_ATIVIDADES"), S("ID_ATIVIDADE"), S(" ORDER BY TX_DESCRICAO"));
    define(tblAcoes, S("CRM_ACOES"), S("ID_ACAO"), S(" ORDER BY TX_DESCRICAO"));
    define(tblPotenciais, S("CRM_POTENCIAIS"), S("ID_POTENCIAL"), S(" ORDER BY TX_NOME"));
    define(tblPotenciaisContatos, S("CRM_POTENCIAIS_CONTATOS"), S("ID_CONTATO"),
           S(" WHERE ID_POTENCIAL = :ID_POTENCIAL ORDER BY TX_NOME"));
    tblPotenciaisContatos.setMaster(&tblPotenciais, {S("ID_POTENCIAL")});
    define(tblPotenciaisHistorico, S("CRM_POTENCIAIS_HISTORICO"), S("ID_HISTORICO"),
           S(" WHERE ID_POTENCIAL = :ID_POTENCIAL ORDER BY DT_HISTORICO, HR_HISTORICO"));
    tblPotenciaisHistorico.setMaster(&tblPotenciais, {S("ID_POTENCIAL")});
    define(tblClientesHistorico, S("CRM_CLIENTES_HISTORICO"), S("ID_HISTORICO"),
           S(" WHERE ID_CLIENTE = :ID_CLIENTE ORDER BY DT_HISTORICO, HR_HISTORICO"));
    define(tblFornecedoresHistorico, S("CRM_FORNECEDORES_HISTORICO"), S("ID_HISTORICO"),
           S(" WHERE ID_FORNECEDOR = :ID_FORNECEDOR ORDER BY DT_HISTORICO, HR_HISTORICO"));
    define(tblPerfisClientes, S("CRM_PERFISCLIENTES"), S("ID_PERFIL"), S(" ORDER BY TX_DESCRICAO"));
    define(tblPerfisFornecedores, S("CRM_PERFISFORNECEDORES"), S("ID_PERFIL"), S(" ORDER BY TX_DESCRICAO"));
    define(tblPerfisPotenciais, S("CRM_PERFISPOTENCIAIS"), S("ID_PERFIL"), S(" ORDER BY TX_DESCRICAO"));
    define(tblRegioes, S("CRM_REGIOES"), S("ID_REGIAO"), S(" ORDER BY TX_DESCRICAO"));
    define(tblPaises, S("CRM_PAISES"), S("ID_PAIS"), S(" ORDER BY TX_DESCRICAO"));
    define(tblEstados, S("CRM_ESTADOS"), S("ID_ESTADO"), S(" ORDER BY TX_DESCRICAO"));
    define(tblCidades, S("CRM_CIDADES"), S("ID_CIDADE"), S(" ORDER BY TX_DESCRICAO"));
    define(tblBairros, S("CRM_BAIRROS"), S("ID_BAIRRO"), S(" ORDER BY TX_DESCRICAO"));
    define(tblSituacoes, S("CRM_SITUACOES"), S("ID_SITUACAO"), S(" ORDER BY TX_DESCRICAO"));
    define(tblAtendentes, S("HMN_FUNCIONARIOS"), S("ID_FUNCIONARIO"), S(" ORDER BY TX_NOME"));
}

void dtmCustomer::installDefaults()
{
    dtmSistema& s = *m_modules.sistema;
    const struct {
        Dataset* dataset;
        const char* key;
        const char* counter;
    } plain[] = {{&tblConfiguracao, "ID_CONFIGURACAO", "CRM_CONFIGURACAO"},
                 {&tblOrigens, "ID_ORIGEM", "CRM_ORIGENS"},
                 {&tblSegmentos, "ID_SEGMENTO", "CRM_SEGMENTOS"},
                 {&tblAtividades, "ID_ATIVIDADE", "CRM_ATIVIDADES"},
                 {&tblAcoes, "ID_ACAO", "CRM_ACAO"},
                 {&tblPotenciaisContatos, "ID_CONTATO", "CRM_POTENCIAIS_CONTATOS"},
                 {&tblRegioes, "ID_REGIAO", "CRM_REGIOES"},
                 {&tblPaises, "ID_PAIS", "CRM_PAISES"},
                 {&tblEstados, "ID_ESTADO", "CRM_ESTADOS"},
                 {&tblCidades, "ID_CIDADE", "CRM_CIDADES"},
                 {&tblBairros, "ID_BAIRRO", "CRM_BAIRROS"},
                 {&tblSituacoes, "ID_SITUACAO", "CRM_SITUACOES"}};
    for (const auto& p : plain)
        InstallRecordDefaults(*p.dataset, s, RecordDefaults::keyed(S(p.key), S(p.counter)));

    const struct {
        Dataset* dataset;
        const char* table;
    } profiles[] = {{&tblPerfisClientes, "CRM_PERFISCLIENTES"},
                    {&tblPerfisFornecedores, "CRM_PERFISFORNECEDORES"},
                    {&tblPerfisPotenciais, "CRM_PERFISPOTENCIAIS"}};
    for (const auto& p : profiles)
        InstallRecordDefaults(*p.dataset, s,
                              RecordDefaults::keyed(S("ID_PERFIL"), S(p.table)).value(S("TP_SITUACAO"), S("A")));

    RecordDefaults prospect = RecordDefaults::keyed(S("ID_POTENCIAL"), S("CRM_POTENCIAIS")).value(S("TP_SITUACAO"), S("A"));
    prospect.afterInsert = [](Dataset& ds) { ds.field(S("DT_CADASTRO")).setDateTime(Clock::instance().now()); };
    InstallRecordDefaults(tblPotenciais, s, prospect);

    RecordDefaults attendant =
        RecordDefaults::keyed(S("ID_FUNCIONARIO"), S("HMN_FUNCIONARIOS")).value(S("TP_SITUACAO"), S("A"));
    attendant.afterInsert = [this](Dataset& ds) {
        if (!tblConfiguracao.isActive())
            tblConfiguracao.open();
        ds.field(S("ID_FUNCAO")).setValue(tblConfiguracao.value(S("ID_FUNCAO_ATENDENTE")));
    };
    InstallRecordDefaults(tblAtendentes, s, attendant);

    installHistory(tblPotenciaisHistorico, S("CRM_POTENCIAIS_HISTORICO"));
    installHistory(
        tblClientesHistorico, S("CRM_CLIENTES_HISTORICO"), [this] { return financeCustomers(); }, S("ID_CLIENTE"));
    installHistory(
        tblFornecedoresHistorico, S("CRM_FORNECEDORES_HISTORICO"), [this] { return financeSuppliers(); },
        S("ID_FORNECEDOR"));
}

void dtmCustomer::installHistory(Dataset& history, const QString& table, std::function<Dataset*()> parent,
                                 const QString& parentKey)
{
    RecordDefaults d = RecordDefaults::keyed(S("ID_HISTORICO"), table).documentDate(S("DT_HISTORICO"));
    d.afterInsert = [parent, parentKey](Dataset& ds) {
        ds.field(S("HR_HISTORICO")).setString(Clock::instance().now().time().toString(QStringLiteral("hh:mm")));
        if (Dataset* p = parent ? parent() : nullptr; p && p->isActive())
            ds.field(parentKey).setValue(p->value(parentKey));
    };
    InstallRecordDefaults(history, *m_modules.sistema, d);
    if (parent) {
        history.beforeInsert = [parent](Dataset&) {
            Dataset* p = parent();
            return !p || PostNewMaster(*p);
        };
    }
}

Dataset* dtmCustomer::financeCustomers() const
{
    return m_modules.controller ? &m_modules.controller->tblClientes : nullptr;
}

Dataset* dtmCustomer::financeSuppliers() const
{
    return m_modules.controller ? &m_modules.controller->tblFornecedores : nullptr;
}

} // namespace pdv
