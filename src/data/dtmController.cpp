#include "dtmController.h"

#include "AmountInWordsText.h"
#include "ChartAccountLink.h"
#include "DatasetFields.h"
#include "OverdueCharges.h"
#include "PointOfSaleCostCentre.h"
#include "ReceivableSituation.h"
#include "RecordDefaults.h"
#include "dtmCustomer.h"
#include "dtmSistema.h"

#include "platform/text/Clock.h"

#include <array>

namespace pdv {

namespace {

// TP_GRUPO of an account: the group whose configured code is the first
// character of the classification; the groups are tested in this order and
// a later match wins. An unconfigured group matches nothing.
QString AccountGroup(const QString& classification, dtmController& finance)
{
    static const std::array<std::pair<const char*, const char*>, 4> groups{{{"CD_CONTA_ATIVO", "A"},
                                                                            {"CD_CONTA_PASSIVO", "P"},
                                                                            {"CD_CONTA_RECEITAS", "R"},
                                                                            {"CD_CONTA_DESPESAS", "D"}}};
    const QString first = classification.left(1);
    QString group;
    for (const auto& [column, code] : groups) {
        const QString configured = finance.configurationValue(S(column)).toString();
        if (!configured.isEmpty() && first == configured)
            group = S(code);
    }
    return group;
}

// Billing and delivery addresses marked "same as the main address"
// (TP_COB_PRINCIPAL, TP_ENT_PRINCIPAL "S") are kept as copies of it, so that
// the suite's documents that print them find them filled in.
void copyMainAddress(Dataset& customer)
{
    struct Column {
        const char* main;
        const char* billing;
        const char* delivery;
    };
    static const std::array<Column, 7> columns{{{"TX_ENDERECO", "TX_COB_ENDERECO", "TX_ENT_ENDERECO"},
                                                {"NR_NUMERO", "NR_COB_NUMERO", "NR_ENT_NUMERO"},
                                                {"TX_COMPLEMENTO", "TX_COB_COMPLEMENTO", "TX_ENT_COMPLEMENTO"},
                                                {"TX_BAIRRO", "TX_COB_BAIRRO", "TX_ENT_BAIRRO"},
                                                {"TX_CIDADE", "TX_COB_CIDADE", "TX_ENT_CIDADE"},
                                                {"TX_ESTADO", "TX_COB_ESTADO", "TX_ENT_ESTADO"},
                                                {"TX_CEP", "TX_COB_CEP", "TX_ENT_CEP"}}};
    const bool billing = isYes(customer, "TP_COB_PRINCIPAL");
    const bool delivery = isYes(customer, "TP_ENT_PRINCIPAL");
    for (const Column& c : columns) {
        const QVariant value = customer.value(S(c.main));
        if (billing)
            customer.field(S(c.billing)).setValue(value);
        if (delivery)
            customer.field(S(c.delivery)).setValue(value);
    }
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
    , tblFornecedores(modules.sistema->connection(), QStringLiteral("tblFornecedores"))
    , m_modules(modules)
{
    setObjectName(QStringLiteral("dtmController"));
    modules.controller = this;

    defineDatasets();
    installChartRules();
    installCustomerRules();
    installReceivableRules();
    installPayableRules();
    installRegisterRules();
}

dtmController::~dtmController()
{
    if (m_modules.controller == this)
        m_modules.controller = nullptr;
}

QVariant dtmController::configurationValue(const QString& field)
{
    if (!tblConfiguracao.isActive() && !tblConfiguracao.open())
        return {};
    if (tblConfiguracao.isEmpty())
        return {};
    return tblConfiguracao.value(field);
}

void dtmController::defineDatasets()
{
    defineTable(tblConfiguracao, QStringLiteral("SELECT * FROM CTR_CONFIGURACAO"), QStringLiteral("CTR_CONFIGURACAO"),
           QStringLiteral("ID_CONFIGURACAO"));
    defineTable(tblPlanoContas, QStringLiteral("SELECT * FROM CTR_PLANOCONTAS ORDER BY CD_CLASSIFICACAO, TX_TITULO"),
           QStringLiteral("CTR_PLANOCONTAS"), QStringLiteral("ID_PLANOCONTA"));
    defineTable(tblCentrosCusto,
           QStringLiteral("SELECT * FROM CTR_CENTROSCUSTO WHERE TP_SITUACAO = 'A' ORDER BY CD_CLASSIFICACAO, TX_TITULO"),
           QStringLiteral("CTR_CENTROSCUSTO"), QStringLiteral("ID_CENTROCUSTO"));
    defineTable(tblClientes, QStringLiteral("SELECT * FROM CTR_CLIENTES ORDER BY TX_NOME"), QStringLiteral("CTR_CLIENTES"),
           QStringLiteral("ID_CLIENTE"));
    defineTable(tblClientesComerciais, QStringLiteral("SELECT * FROM CTR_CLIENTES_COMERCIAIS WHERE ID_CLIENTE = :ID_CLIENTE"),
           QStringLiteral("CTR_CLIENTES_COMERCIAIS"), QStringLiteral("ID_REFERENCIA"));
    tblClientesComerciais.setMaster(&tblClientes, {QStringLiteral("ID_CLIENTE")});
    defineTable(tblClientesBancos, QStringLiteral("SELECT * FROM CTR_CLIENTES_BANCOS WHERE ID_CLIENTE = :ID_CLIENTE"),
           QStringLiteral("CTR_CLIENTES_BANCOS"), QStringLiteral("ID_REFERENCIA"));
    tblClientesBancos.setMaster(&tblClientes, {QStringLiteral("ID_CLIENTE")});
    defineTable(tblClientesRelacoes, QStringLiteral("SELECT * FROM CTR_CLIENTES_RELACOES WHERE ID_CLIENTE = :ID_CLIENTE"),
           QStringLiteral("CTR_CLIENTES_RELACOES"), QStringLiteral("ID_ITEM"));
    tblClientesRelacoes.setMaster(&tblClientes, {QStringLiteral("ID_CLIENTE")});
    defineTable(tblClientesRecebimentos,
           QStringLiteral("SELECT * FROM CTR_RECEBIMENTOS WHERE ID_CONTA_DEBITO = :ID_CONTA_DEBITO "
                          "AND TP_RECEBIMENTO = 'R' ORDER BY DT_VENCIMENTO"),
           QStringLiteral("CTR_RECEBIMENTOS"), QStringLiteral("ID_RECEBIMENTO"));
    tblClientesRecebimentos.setMaster(&tblClientes, {QStringLiteral("ID_PLANOCONTA")}, {QStringLiteral("ID_CONTA_DEBITO")});
    defineTable(tblRecebimentos, QStringLiteral("SELECT * FROM CTR_RECEBIMENTOS WHERE TP_RECEBIMENTO = 'R' ORDER BY DT_VENCIMENTO"),
           QStringLiteral("CTR_RECEBIMENTOS"), QStringLiteral("ID_RECEBIMENTO"));
    defineTable(tblPagamentos, QStringLiteral("SELECT * FROM CTR_PAGAMENTOS WHERE TP_PAGAMENTO = 'R' ORDER BY DT_VENCIMENTO"),
           QStringLiteral("CTR_PAGAMENTOS"), QStringLiteral("ID_PAGAMENTO"));
    defineTable(tblFormasRecebimento, QStringLiteral("SELECT * FROM CTR_FORMASRECEBIMENTO ORDER BY TX_DESCRICAO"),
           QStringLiteral("CTR_FORMASRECEBIMENTO"), QStringLiteral("ID_FORMARECEBIMENTO"));
    defineTable(tblPrazosRecebimento,
           QStringLiteral("SELECT * FROM CTR_PRAZOSRECEBIMENTO WHERE TP_PRAZO IN ('P', 'F') ORDER BY TX_DESCRICAO"),
           QStringLiteral("CTR_PRAZOSRECEBIMENTO"), QStringLiteral("ID_PRAZORECEBIMENTO"));
    defineTable(tblContasCaixa, QStringLiteral("SELECT * FROM CTR_CONTASCAIXA ORDER BY TX_DESCRICAO"),
           QStringLiteral("CTR_CONTASCAIXA"), QStringLiteral("ID_CONTACAIXA"));
    defineTable(tblFornecedores, QStringLiteral("SELECT * FROM CTR_FORNECEDORES ORDER BY TX_NOME"),
           QStringLiteral("CTR_FORNECEDORES"), QStringLiteral("ID_FORNECEDOR"));
}

void dtmController::installChartRules()
{
    dtmSistema& s = *m_modules.sistema;

    RecordDefaults chart = RecordDefaults::keyed(S("ID_PLANOCONTA"), S("CTR_PLANOCONTAS"))
                               .value(S("TP_CONTACORRENTE"), S("N"))
                               .value(S("TP_SITUACAO"), S("A"))
                               .value(S("TP_CUSTO"), S("D"))
                               .value(S("TP_CONTABILIZAR"), S("N"))
                               .value(S("TP_APROPRIACAO"), S("D"));
    chart.beforePost = [this](Dataset& ds) {
        ds.field(S("TP_GRUPO")).setString(AccountGroup(ds.field(S("CD_CLASSIFICACAO")).asString(), *this));
        return true;
    };
    InstallRecordDefaults(tblPlanoContas, s, chart);
    // Accounts are listed by classification: a new or renamed one moves.
    tblPlanoContas.afterPost = [](Dataset& ds) { ds.refresh(); };

    InstallRecordDefaults(tblCentrosCusto, s,
                          RecordDefaults::keyed(S("ID_CENTROCUSTO"), S("CTR_CENTROSCUSTO"))
                              .value(S("TP_SITUACAO"), S("A"))
                              .value(S("TP_CONTABILIZAR"), S("S"))
                              .value(S("TP_CUSTO"), S("S"))
                              .value(S("TP_APROPRIACAO"), S("D")));
    tblCentrosCusto.afterPost = [](Dataset& ds) { ds.refresh(); };

    ChartAccountLink::Entity cashEntity;
    cashEntity.parentClassification = S("CD_CONTA_CONTASCAIXA");
    cashEntity.currentAccount = S("S");
    cashEntity.titleField = S("TX_DESCRICAO");
    cashEntity.accountSituation = [](const Dataset& ds) { return ds.field(S("TP_SITUACAO")).asString(); };
    m_cashAccount = std::make_unique<ChartAccountLink>(*this, cashEntity);
    RecordDefaults cash = RecordDefaults::keyed(S("ID_CONTACAIXA"), S("CTR_CONTASCAIXA")).value(S("TP_SITUACAO"), S("A"));
    cash.beforePost = [this](Dataset& ds) { return m_cashAccount->beforePost(ds); };
    InstallRecordDefaults(tblContasCaixa, s, cash);
    m_cashAccount->install(tblContasCaixa);
}

void dtmController::installCustomerRules()
{
    dtmSistema& s = *m_modules.sistema;

    ChartAccountLink::Entity customerEntity;
    customerEntity.parentClassification = S("CD_CONTA_CLIENTES");
    customerEntity.currentAccount = S("N");
    customerEntity.titleField = S("TX_NOME");
    customerEntity.linkWhenZero = true;
    // A blocked customer still owes: only an inactive one closes its account.
    customerEntity.accountSituation = [](const Dataset& ds) {
        return ds.field(S("TP_SITUACAO")).asString() == QLatin1String("I") ? S("I") : S("A");
    };
    m_customerAccount = std::make_unique<ChartAccountLink>(*this, customerEntity);

    RecordDefaults customer = RecordDefaults::keyed(S("ID_CLIENTE"), S("CTR_CLIENTES"))
                                  .value(S("TP_CADASTRO"), S("O"))
                                  .value(S("TP_SITUACAO"), S("A"))
                                  .value(S("TP_TABELA"), S("A"))
                                  .documentDate(S("DT_CADASTRO"))
                                  .value(S("TP_COB_PRINCIPAL"), S("S"))
                                  .value(S("TP_ENT_PRINCIPAL"), S("S"));
    customer.afterInsert = [this](Dataset& ds) {
        if (m_modules.sistema->ModuleName != QLatin1String("PDV"))
            return;
        if (const auto costCentre = PointOfSaleCostCentre(m_modules))
            ds.field(S("ID_CENTROCUSTO")).setInteger(*costCentre);
    };
    customer.beforePost = [this](Dataset& ds) {
        // The code typed at registration (the customer's old card number)
        // wins over the counter, which still counts.
        if (ds.state() == Dataset::State::Insert) {
            const QString number = m_modules.sistema->NextDocumentNumber(S("CTR_CLIENTES"));
            Field& code = ds.field(S("CD_CLIENTE"));
            if (!number.isEmpty() && code.asString().isEmpty())
                code.setString(number);
        }
        if (!m_customerAccount->beforePost(ds))
            return false;
        copyMainAddress(ds);
        return true;
    };
    InstallRecordDefaults(tblClientes, s, customer);
    m_customerAccount->install(tblClientes);

    // Segment and activity names come from the customer-relations module,
    // built before this one.
    if (dtmCustomer* crm = m_modules.customer) {
        tblClientes.addLookupField(S("TX_SEGMENTO"), S("ID_SEGMENTO"), &crm->tblSegmentos, S("ID_SEGMENTO"),
                                   S("TX_DESCRICAO"));
        tblClientes.addLookupField(S("TX_ATIVIDADE"), S("ID_ATIVIDADE"), &crm->tblAtividades, S("ID_ATIVIDADE"),
                                   S("TX_DESCRICAO"));
    }

    InstallRecordDefaults(tblClientesComerciais, s, RecordDefaults::keyed(S("ID_REFERENCIA"), S("CTR_CLIENTES_COMERCIAIS")));
    InstallRecordDefaults(tblClientesBancos, s, RecordDefaults::keyed(S("ID_REFERENCIA"), S("CTR_CLIENTES_BANCOS")));
    InstallRecordDefaults(tblClientesRelacoes, s, RecordDefaults::keyed(S("ID_ITEM"), S("CTR_CLIENTES_RELACOES")));
}

void dtmController::installReceivableRules()
{
    dtmSistema& s = *m_modules.sistema;

    RecordDefaults receivable = RecordDefaults::keyed(S("ID_RECEBIMENTO"), S("CTR_RECEBIMENTOS"))
                                    .value(S("TP_RECEBIMENTO"), S("R"))
                                    .value(S("TP_SITUACAO"), S("A"))
                                    .documentDate(S("DT_LANCAMENTO"))
                                    .value(S("TP_CONFERIDO"), S("N"))
                                    .value(S("TP_CONTABILIZAR"), S("N"))
                                    .value(S("TP_CUSTO"), S("N"))
                                    .value(S("TP_LANCAMENTO"), S("CTR"));
    receivable.afterInsert = [this](Dataset& ds) {
        static const std::array<std::pair<const char*, const char*>, 4> rates{
            {{"PR_BOLETO_JUROS", "PR_JUROS"},
             {"PR_BOLETO_MULTA", "PR_MULTA"},
             {"PR_BOLETO_DESCONTO_DIA", "PR_DESCONTO_DIA"},
             {"PR_BOLETO_DESCONTO_FIXO", "PR_DESCONTO_FIXO"}}};
        for (const auto& [field, rate] : rates)
            ds.field(S(field)).setValue(configurationValue(S(rate)));
    };
    receivable.beforePost = [this](Dataset& ds) {
        if (ds.field(S("DT_CREDITO")).isNull())
            ds.field(S("DT_CREDITO")).setValue(ds.value(S("DT_RECEBIMENTO")));
        Field& situation = ds.field(S("TP_SITUACAO"));
        situation.setString(ReceivableSituation::Settle(
            situation.asString(), ds.field(S("TP_PRIORIDADE")).asString(),
            {ds.field(S("VL_RECEBIMENTO")).asCurrency(), ds.field(S("VL_DOCUMENTO")).asCurrency(),
             ds.field(S("VL_DESCONTO")).asCurrency(), ds.field(S("VL_MULTA")).asCurrency(),
             ds.field(S("VL_JUROS")).asCurrency()}));
        if (!settleWaitingPayable(ds))
            return false;
        if (ds.field(S("ID_LANCAMENTO")).asInteger() == 0)
            ds.field(S("ID_LANCAMENTO")).setInteger(ds.field(S("ID_RECEBIMENTO")).asInteger());
        return true;
    };
    InstallRecordDefaults(tblRecebimentos, s, receivable);

    for (const char* money : {"VL_JUROS_ATUAL", "VL_MULTA_ATUAL", "VL_DESCONTO_ATUAL", "VL_DEVIDO", "PR_IMPOSTO",
                              "VL_IMPOSTO"})
        tblRecebimentos.addCalculatedField(S(money), ColumnInfo::Kind::Float);
    tblRecebimentos.addCalculatedField(S("NR_DIAS_ATRASO"), ColumnInfo::Kind::Integer);
    tblRecebimentos.addCalculatedField(S("TX_EXTENSO"), ColumnInfo::Kind::Text);
    tblRecebimentos.onCalcFields = [this](Dataset& ds) {
        ds.field(S("TX_EXTENSO")).setString(AmountInWordsText(ds.field(S("VL_RECEBIMENTO")).asCurrency()));
        const Currency document = ds.field(S("VL_DOCUMENTO")).asCurrency();
        ds.field(S("PR_IMPOSTO")).setFloat(2);
        ds.field(S("VL_IMPOSTO")).setCurrency(document * 2.0 / 100.0);
        const OverdueCharges c = OverdueCharges::Compute(
            ds.field(S("DT_VENCIMENTO")).asDateTime(), Clock::instance().today(), document,
            ds.field(S("VL_BOLETO_DESCONTO_FIXO")).asCurrency(), configurationValue(S("PR_JUROS")).toDouble(),
            configurationValue(S("PR_MULTA")).toDouble());
        ds.field(S("NR_DIAS_ATRASO")).setInteger(c.days);
        ds.field(S("VL_JUROS_ATUAL")).setCurrency(c.interest);
        ds.field(S("VL_MULTA_ATUAL")).setCurrency(c.fine);
        ds.field(S("VL_DESCONTO_ATUAL")).setCurrency(c.discount);
        ds.field(S("VL_DEVIDO")).setCurrency(c.due);
    };

    // The customer's receivables are only listed at the point of sale.
    InstallRecordDefaults(tblClientesRecebimentos, s, RecordDefaults::keyed(S("ID_RECEBIMENTO"), S("CTR_RECEBIMENTOS")));
}

bool dtmController::settleWaitingPayable(const Dataset& receivable)
{
    // Done before the receivable is written, so that a payable that cannot
    // be saved stops the receivable's post with nothing of it stored.
    if (receivable.field(S("TP_SITUACAO")).asString() != QLatin1String("B") || !tblPagamentos.isActive())
        return true;
    if (!tblPagamentos.locate(S("ID_RECEBIMENTO"), receivable.field(S("ID_RECEBIMENTO")).asInteger()))
        return true;
    if (!tblPagamentos.edit())
        return false;
    tblPagamentos.field(S("DT_PAGAMENTO")).setValue(receivable.value(S("DT_RECEBIMENTO")));
    tblPagamentos.field(S("VL_PAGAMENTO")).setValue(tblPagamentos.value(S("VL_DOCUMENTO")));
    if (!tblPagamentos.post()) {
        tblPagamentos.cancel();
        return false;
    }
    return true;
}

void dtmController::installPayableRules()
{
    RecordDefaults payable = RecordDefaults::keyed(S("ID_PAGAMENTO"), S("CTR_PAGAMENTOS"))
                                 .value(S("TP_PAGAMENTO"), S("R"))
                                 .value(S("TP_SITUACAO"), S("A"))
                                 .documentDate(S("DT_LANCAMENTO"));
    for (const char* flag : {"TP_CONFERIDO", "TP_APROVADO", "TP_CONTABILIZAR", "TP_CUSTO", "TP_LIBERADO", "TP_COBRANCA",
                             "TP_NOTAFISCAL"})
        payable.value(S(flag), S("N"));
    payable.value(S("TP_LANCAMENTO"), S("CTR"));
    payable.beforePost = [](Dataset& ds) {
        Field& situation = ds.field(S("TP_SITUACAO"));
        const QString current = situation.asString();
        if (current == QLatin1String("A") || current == QLatin1String("B"))
            situation.setString(ds.field(S("VL_PAGAMENTO")).asCurrency() > Currency() ? S("B") : S("A"));
        return true;
    };
    InstallRecordDefaults(tblPagamentos, *m_modules.sistema, payable);

    tblPagamentos.addCalculatedField(S("TX_EXTENSO"), ColumnInfo::Kind::Text);
    tblPagamentos.onCalcFields = [](Dataset& ds) {
        ds.field(S("TX_EXTENSO")).setString(AmountInWordsText(ds.field(S("VL_PAGAMENTO")).asCurrency()));
    };
}

void dtmController::installRegisterRules()
{
    dtmSistema& s = *m_modules.sistema;
    InstallRecordDefaults(tblConfiguracao, s, RecordDefaults::keyed(S("ID_CONFIGURACAO"), S("CTR_CONFIGURACAO")));
    InstallRecordDefaults(tblFormasRecebimento, s,
                          RecordDefaults::keyed(S("ID_FORMARECEBIMENTO"), S("CTR_FORMASRECEBIMENTO"))
                              .value(S("TP_SITUACAO"), S("A")));
    // The list holds instalment terms ("P") and fixed-day terms ("F"); a new
    // term starts as a single instalment.
    InstallRecordDefaults(tblPrazosRecebimento, s,
                          RecordDefaults::keyed(S("ID_PRAZORECEBIMENTO"), S("CTR_PRAZOSRECEBIMENTO"))
                              .value(S("TP_SITUACAO"), S("A"))
                              .value(S("TP_PRAZO"), S("P"))
                              .value(S("NR_PARCELAS"), 1));
    InstallRecordDefaults(tblFornecedores, s,
                          RecordDefaults::keyed(S("ID_FORNECEDOR"), S("CTR_FORNECEDORES"))
                              .code(S("CD_FORNECEDOR"), S("CTR_FORNECEDORES"))
                              .value(S("TP_SITUACAO"), S("A")));
}

} // namespace pdv
