#include "dtmService.h"

#include "DatasetFields.h"
#include "RecordDefaults.h"
#include "ServiceStartup.h"
#include "dtmSistema.h"

namespace pdv {

namespace {

// How the products and the services of an order stand towards billing.
QString SituationText(const QString& code)
{
    if (code == QLatin1String("A"))
        return QStringLiteral("Aguardando");
    if (code == QLatin1String("X"))
        return QStringLiteral("Cancelado");
    if (code == QLatin1String("T"))
        return QStringLiteral("Faturado Total");
    if (code == QLatin1String("P"))
        return QStringLiteral("Faturado Parcial");
    return {};
}

// The defaults shared by the receivables of orders and notes.
RecordDefaults ServiceReceivable()
{
    return RecordDefaults::keyed(S("ID_RECEBIMENTO"), S("CTR_RECEBIMENTOS"))
        .value(S("TP_LANCAMENTO"), S("SRV"))
        .value(S("TP_RECEBIMENTO"), S("R"))
        .value(S("TP_SITUACAO"), S("A"));
}

} // namespace

dtmService::dtmService(DataModules& modules, QObject* parent)
    : QObject(parent)
    , tblConfiguracao(modules.sistema->connection(), QStringLiteral("tblConfiguracao"))
    , tblSeries(modules.sistema->connection(), QStringLiteral("tblSeries"))
    , tblOrdens(modules.sistema->connection(), QStringLiteral("tblOrdens"))
    , tblOrdensProdutos(modules.sistema->connection(), QStringLiteral("tblOrdensProdutos"))
    , tblOrdensServicos(modules.sistema->connection(), QStringLiteral("tblOrdensServicos"))
    , tblOrdensRecebimentos(modules.sistema->connection(), QStringLiteral("tblOrdensRecebimentos"))
    , tblNotas(modules.sistema->connection(), QStringLiteral("tblNotas"))
    , tblNotasRecebimentos(modules.sistema->connection(), QStringLiteral("tblNotasRecebimentos"))
    , tblOrcamentos(modules.sistema->connection(), QStringLiteral("tblOrcamentos"))
    , m_modules(modules)
{
    setObjectName(QStringLiteral("dtmService"));
    modules.service = this;
    defineDatasets();
    installOrderRules();
    installNoteRules();
    installReceivableRules();
}

dtmService::~dtmService()
{
    if (m_modules.service == this)
        m_modules.service = nullptr;
}

bool dtmService::Start()
{
    dtmSistema& s = *m_modules.sistema;
    return ServiceStartup(s.connection(), [&s] { return s.CurrentUserId; }).run();
}

void dtmService::defineDatasets()
{
    defineTable(tblConfiguracao, S("SELECT * FROM SRV_CONFIGURACAO"), S("SRV_CONFIGURACAO"), S("ID_CONFIGURACAO"));
    defineTable(tblSeries, S("SELECT * FROM SRV_SERIES ORDER BY CD_SERIE"), S("SRV_SERIES"), S("ID_SERIE"));
    defineTable(tblOrdens, S("SELECT * FROM SRV_ORDENS ORDER BY CD_ORDEMSERVICO"), S("SRV_ORDENS"), S("ID_ORDEMSERVICO"));
    defineTable(tblOrdensProdutos, S("SELECT * FROM SRV_ORDENS_PRODUTOS WHERE ID_ORDEMSERVICO = :ID_ORDEMSERVICO ORDER BY ID_ITEM"),
           S("SRV_ORDENS_PRODUTOS"), S("ID_ITEM"));
    tblOrdensProdutos.setMaster(&tblOrdens, {S("ID_ORDEMSERVICO")});
    defineTable(tblOrdensServicos, S("SELECT * FROM SRV_ORDENS_SERVICOS WHERE ID_ORDEMSERVICO = :ID_ORDEMSERVICO ORDER BY ID_ITEM"),
           S("SRV_ORDENS_SERVICOS"), S("ID_ITEM"));
    tblOrdensServicos.setMaster(&tblOrdens, {S("ID_ORDEMSERVICO")});
    defineTable(tblOrdensRecebimentos,
           S("SELECT * FROM CTR_RECEBIMENTOS WHERE TP_LANCAMENTO = 'SRV' AND TP_RECEBIMENTO = 'R' "
             "AND ID_LANCAMENTO = :ID_LANCAMENTO ORDER BY DT_VENCIMENTO"),
           S("CTR_RECEBIMENTOS"), S("ID_RECEBIMENTO"));
    tblOrdensRecebimentos.setMaster(&tblOrdens, {S("ID_ORDEMSERVICO")}, {S("ID_LANCAMENTO")});
    defineTable(tblNotas, S("SELECT * FROM SRV_NOTAS ORDER BY CD_NOTA"), S("SRV_NOTAS"), S("ID_NOTA"));
    defineTable(tblNotasRecebimentos,
           S("SELECT * FROM CTR_RECEBIMENTOS WHERE TP_LANCAMENTO = 'SRV' AND TP_RECEBIMENTO = 'R' "
             "AND ID_LANCAMENTO = :ID_LANCAMENTO ORDER BY DT_VENCIMENTO"),
           S("CTR_RECEBIMENTOS"), S("ID_RECEBIMENTO"));
    tblNotasRecebimentos.setMaster(&tblNotas, {S("ID_NOTA")}, {S("ID_LANCAMENTO")});
    defineTable(tblOrcamentos, S("SELECT * FROM SRV_ORCAMENTOS ORDER BY CD_ORCAMENTO"), S("SRV_ORCAMENTOS"),
           S("ID_ORCAMENTO"));
}

void dtmService::installOrderRules()
{
    dtmSistema& s = *m_modules.sistema;
    InstallRecordDefaults(tblConfiguracao, s, RecordDefaults::keyed(S("ID_CONFIGURACAO"), S("SRV_CONFIGURACAO")));
    InstallRecordDefaults(tblSeries, s, RecordDefaults::keyed(S("ID_SERIE"), S("SRV_SERIES")).value(S("TP_SITUACAO"), S("A")));
    InstallRecordDefaults(tblOrdens, s,
                          RecordDefaults::keyed(S("ID_ORDEMSERVICO"), S("SRV_ORDENS"))
                              .code(S("CD_ORDEMSERVICO"), S("SRV_ORDENS"))
                              .value(S("TP_SITUACAO"), S("A"))
                              .value(S("TP_SITUACAO_SERVICOS"), S("A"))
                              .value(S("TP_SITUACAO_PRODUTOS"), S("A"))
                              .documentDate(S("DT_EMISSAO")),
                          &LastDocumentNumber);
    tblOrdens.addCalculatedField(S("TX_SITUACAO_PRODUTOS"), ColumnInfo::Kind::Text);
    tblOrdens.addCalculatedField(S("TX_SITUACAO_SERVICOS"), ColumnInfo::Kind::Text);
    tblOrdens.onCalcFields = [](Dataset& ds) {
        ds.field(S("TX_SITUACAO_PRODUTOS")).setString(SituationText(ds.field(S("TP_SITUACAO_PRODUTOS")).asString()));
        ds.field(S("TX_SITUACAO_SERVICOS")).setString(SituationText(ds.field(S("TP_SITUACAO_SERVICOS")).asString()));
    };
    InstallRecordDefaults(tblOrdensProdutos, s, RecordDefaults::keyed(S("ID_ITEM"), S("SRV_ORDENS_PRODUTOS")));
    InstallRecordDefaults(tblOrdensServicos, s, RecordDefaults::keyed(S("ID_ITEM"), S("SRV_ORDENS_SERVICOS")));
    InstallRecordDefaults(tblOrcamentos, s,
                          RecordDefaults::keyed(S("ID_ORCAMENTO"), S("SRV_ORCAMENTOS"))
                              .code(S("CD_ORCAMENTO"), S("SRV_ORCAMENTOS"))
                              .value(S("TP_SITUACAO"), S("A"))
                              .documentDate(S("DT_ORCAMENTO")),
                          &LastDocumentNumber);
}

void dtmService::installNoteRules()
{
    // Notes and orders share one key counter: the suite's service module
    // numbers them as one sequence.
    RecordDefaults note = RecordDefaults::keyed(S("ID_NOTA"), S("SRV_ORDENS"))
                              .value(S("PR_INSS_BASE"), 100)
                              .documentDate(S("DT_EMISSAO"));
    note.afterInsert = [this](Dataset& ds) {
        if (tblSeries.isActive() && !tblSeries.isEmpty())
            ds.field(S("ID_SERIE")).setValue(tblSeries.value(S("ID_SERIE")));
    };
    // Each series counts its own notes, so the numbering name follows the
    // note's series at its first post.
    note.beforePost = [this](Dataset& ds) {
        if (ds.state() != Dataset::State::Insert)
            return true;
        const QString series = QStringLiteral("%1").arg(ds.field(S("ID_SERIE")).asInteger(), 3, 10, QLatin1Char('0'));
        const QString number = m_modules.sistema->NextDocumentNumber(S("SRV_NOTAS_") + series);
        LastDocumentNumber = number;
        if (!number.isEmpty())
            ds.field(S("CD_NOTA")).setString(number);
        return true;
    };
    InstallRecordDefaults(tblNotas, *m_modules.sistema, note);
}

void dtmService::installReceivableRules()
{
    RecordDefaults order = ServiceReceivable();
    order.beforePost = [this](Dataset& ds) {
        ds.field(S("ID_CONTA_DEBITO")).setValue(customerAccount(tblOrdens.value(S("ID_CLIENTE"))));
        ds.field(S("DT_EMISSAO")).setValue(tblOrdens.value(S("DT_TERMINO")));
        ds.field(S("TX_DESCRICAO")).setString(QStringLiteral("Ordem de Serviço nº ")
                                              + tblOrdens.field(S("CD_ORDEMSERVICO")).asString());
        return true;
    };
    InstallRecordDefaults(tblOrdensRecebimentos, *m_modules.sistema, order);

    RecordDefaults note = ServiceReceivable();
    note.afterInsert = [this](Dataset& ds) {
        ds.field(S("ID_CONTA_DEBITO")).setValue(customerAccount(tblNotas.value(S("ID_CLIENTE"))));
        for (const char* copied : {"ID_CONTA_CREDITO", "ID_CONTA_RECEITA", "ID_CENTROCUSTO", "ID_TIPODOCUMENTO"})
            ds.field(S(copied)).setValue(tblNotas.value(S(copied)));
        ds.field(S("ID_FORMA_DEBITO")).setValue(tblNotas.value(S("ID_FORMARECEBIMENTO")));
        ds.field(S("ID_FORMA_CREDITO")).setValue(tblNotas.value(S("ID_FORMARECEBIMENTO")));
        ds.field(S("DT_LANCAMENTO")).setValue(tblNotas.value(S("DT_EMISSAO")));
        ds.field(S("DT_EMISSAO")).setValue(tblNotas.value(S("DT_EMISSAO")));
        ds.field(S("TX_DESCRICAO")).setString(tblNotas.field(S("CD_NOTA")).asString());
    };
    InstallRecordDefaults(tblNotasRecebimentos, *m_modules.sistema, note);
}

QVariant dtmService::customerAccount(const QVariant& customer)
{
    if (customer.isNull())
        return {};
    return m_modules.sistema->connection()
        .selectValue(QStringLiteral("SELECT ID_PLANOCONTA FROM CTR_CLIENTES WHERE ID_CLIENTE = ?"), {customer})
        .value_or(QVariant());
}

} // namespace pdv
