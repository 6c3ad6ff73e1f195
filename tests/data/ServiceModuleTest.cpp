#include "DataModulesFixture.h"

namespace pdv::test {
namespace {

class ServiceModuleTest : public DataModulesFixture {
protected:
    QString numbering(const char* name)
    {
        return value(QStringLiteral("SELECT CD_NUMERACAO FROM SIS_NUMERACAO WHERE TX_TABELA = ?"),
                     {QString::fromLatin1(name)})
            .toString();
    }

    // A module built again on the same database, as at the next start.
    void restart()
    {
        service.reset();
        service = std::make_unique<dtmService>(modules);
        ASSERT_TRUE(service->Start());
    }

    Dataset& orders() { return service->tblOrdens; }
    QDateTime today() const { return QDateTime(QDate(2026, 12, 15), QTime(0, 0)); }
};

// ---- Start-up ----

TEST_F(ServiceModuleTest, AFreshDatabaseGetsTheConfigurationRowAndTheServiceNumberingsOnce)
{
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SRV_CONFIGURACAO WHERE ID_CONFIGURACAO = 1")), 1);
    struct Case {
        const char* name;
        const char* description;
    } cases[] = {{"SRV_ORCAMENTOS", "Orçamentos de Serviço"},
                 {"SRV_ORDENS", "Ordens de Serviço"},
                 {"SRV_NOTAS", "Notas de Serviço"}};
    for (const Case& c : cases) {
        const auto row = sistema->connection().select(
            QStringLiteral("SELECT * FROM SIS_NUMERACAO WHERE TX_TABELA = ?"), {QString::fromLatin1(c.name)});
        ASSERT_TRUE(row && row->rows.size() == 1) << c.name;
        EXPECT_EQ(row->value(0, QStringLiteral("TX_DESCRICAO")).toString(), QString::fromUtf8(c.description));
        EXPECT_EQ(row->value(0, QStringLiteral("CD_NUMERACAO")).toString(), QStringLiteral("00000"));
        EXPECT_EQ(row->value(0, QStringLiteral("TP_AUTOMATICO")).toString(), QStringLiteral("S"));
    }

    // The next start finds them and leaves them as the counters left them.
    EXPECT_EQ(sistema->NextDocumentNumber(QStringLiteral("SRV_ORDENS")), QStringLiteral("00001"));
    restart();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SRV_CONFIGURACAO")), 1);
    EXPECT_EQ(numbering("SRV_ORDENS"), QStringLiteral("00001"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SIS_NUMERACAO WHERE TX_TABELA LIKE 'SRV%'")), 3);
}

TEST_F(ServiceModuleTest, MissingNumberingsContinueFromTheHighestCodes)
{
    ASSERT_TRUE(sql(QStringLiteral("DELETE FROM SIS_NUMERACAO")));
    int key = 100; // clear of the keys the counters give
    for (const char* code : {"00009", "10", "ABC", " 8"})
        ASSERT_TRUE(insert(QStringLiteral("SRV_ORDENS"), {{"ID_ORDEMSERVICO", key++}, {"CD_ORDEMSERVICO", QString::fromLatin1(code)}}));
    ASSERT_TRUE(insert(QStringLiteral("SRV_NOTAS"), {{"ID_NOTA", key++}, {"CD_NOTA", QStringLiteral("00120")}}));
    ASSERT_TRUE(insert(QStringLiteral("SRV_ORCAMENTOS"), {{"ID_ORCAMENTO", key++}, {"CD_ORCAMENTO", QStringLiteral("X-1")}}));
    restart();
    EXPECT_EQ(numbering("SRV_ORDENS"), QStringLiteral("00010"));
    EXPECT_EQ(numbering("SRV_NOTAS"), QStringLiteral("00120"));
    EXPECT_EQ(numbering("SRV_ORCAMENTOS"), QStringLiteral("00000"));

    ASSERT_TRUE(orders().open());
    ASSERT_TRUE(orders().append());
    ASSERT_TRUE(orders().post());
    EXPECT_EQ(orders().field(QStringLiteral("CD_ORDEMSERVICO")).asString(), QStringLiteral("00011"));
}

TEST_F(ServiceModuleTest, OldServiceReceivablesAreRelabelled)
{
    ASSERT_TRUE(insert(QStringLiteral("CTR_RECEBIMENTOS"), {{"ID_RECEBIMENTO", 1}, {"TP_LANCAMENTO", QStringLiteral("SNF")}}));
    ASSERT_TRUE(insert(QStringLiteral("CTR_RECEBIMENTOS"), {{"ID_RECEBIMENTO", 2}, {"TP_LANCAMENTO", QStringLiteral("STR")}}));
    restart();
    EXPECT_EQ(value(QStringLiteral("SELECT TP_LANCAMENTO FROM CTR_RECEBIMENTOS WHERE ID_RECEBIMENTO = 1")).toString(),
              QStringLiteral("SRV"));
    EXPECT_EQ(value(QStringLiteral("SELECT TP_LANCAMENTO FROM CTR_RECEBIMENTOS WHERE ID_RECEBIMENTO = 2")).toString(),
              QStringLiteral("STR"));
}

// ---- Orders ----

TEST_F(ServiceModuleTest, ANewOrderWaitsOnEverythingAndIsNumbered)
{
    ASSERT_TRUE(orders().open());
    ASSERT_TRUE(orders().append());
    for (const char* situation : {"TP_SITUACAO", "TP_SITUACAO_SERVICOS", "TP_SITUACAO_PRODUTOS"})
        EXPECT_EQ(orders().field(QString::fromLatin1(situation)).asString(), QStringLiteral("A")) << situation;
    EXPECT_EQ(orders().field(QStringLiteral("DT_EMISSAO")).asDateTime(), today());
    EXPECT_EQ(orders().field(QStringLiteral("ID_ORDEMSERVICO")).asInteger(), 1);
    ASSERT_TRUE(orders().post());
    EXPECT_EQ(orders().field(QStringLiteral("CD_ORDEMSERVICO")).asString(), QStringLiteral("00001"));
    EXPECT_EQ(service->LastDocumentNumber, QStringLiteral("00001"));
}

TEST_F(ServiceModuleTest, TheSituationsOfProductsAndServicesAreShownAsText)
{
    struct Case {
        const char* code;
        const char* text;
    } cases[] = {{"A", "Aguardando"}, {"X", "Cancelado"}, {"T", "Faturado Total"}, {"P", "Faturado Parcial"},
                 {"E", ""},           {"", ""}};
    int key = 100;
    for (const Case& c : cases) {
        ASSERT_TRUE(insert(QStringLiteral("SRV_ORDENS"), {{"ID_ORDEMSERVICO", key++},
                                                          {"TP_SITUACAO_PRODUTOS", QString::fromLatin1(c.code)},
                                                          {"TP_SITUACAO_SERVICOS", QString::fromLatin1(c.code)}}));
    }
    ASSERT_TRUE(orders().open());
    key = 100;
    for (const Case& c : cases) {
        ASSERT_TRUE(orders().locate(QStringLiteral("ID_ORDEMSERVICO"), key++));
        EXPECT_EQ(orders().field(QStringLiteral("TX_SITUACAO_PRODUTOS")).asString(), QString::fromLatin1(c.text)) << c.code;
        EXPECT_EQ(orders().field(QStringLiteral("TX_SITUACAO_SERVICOS")).asString(), QString::fromLatin1(c.text)) << c.code;
    }
    // Billing changes the text at once.
    ASSERT_TRUE(orders().locate(QStringLiteral("ID_ORDEMSERVICO"), 100));
    ASSERT_TRUE(orders().edit());
    ASSERT_TRUE(orders().field(QStringLiteral("TP_SITUACAO_PRODUTOS")).setString(QStringLiteral("P")));
    EXPECT_EQ(orders().field(QStringLiteral("TX_SITUACAO_PRODUTOS")).asString(), QStringLiteral("Faturado Parcial"));
}

TEST_F(ServiceModuleTest, AnOrdersReceivableCarriesTheCustomerAccountEndDateAndOrderCode)
{
    ASSERT_TRUE(insert(QStringLiteral("CTR_CLIENTES"), {{"ID_CLIENTE", 9}, {"ID_PLANOCONTA", 440}}));
    ASSERT_TRUE(orders().open());
    ASSERT_TRUE(orders().append());
    ASSERT_TRUE(orders().field(QStringLiteral("ID_CLIENTE")).setInteger(9));
    ASSERT_TRUE(orders().field(QStringLiteral("DT_TERMINO")).setDateTime(QDateTime(QDate(2026, 12, 10), QTime(0, 0))));
    Dataset& receivables = service->tblOrdensRecebimentos;
    ASSERT_TRUE(receivables.append()); // writes the new order first
    ASSERT_TRUE(receivables.field(QStringLiteral("VL_DOCUMENTO")).setFloat(80));
    ASSERT_TRUE(receivables.post());
    const auto row = sistema->connection().select(QStringLiteral("SELECT * FROM CTR_RECEBIMENTOS"));
    ASSERT_TRUE(row && row->rows.size() == 1);
    EXPECT_EQ(row->value(0, QStringLiteral("TP_LANCAMENTO")).toString(), QStringLiteral("SRV"));
    EXPECT_EQ(row->value(0, QStringLiteral("TP_RECEBIMENTO")).toString(), QStringLiteral("R"));
    EXPECT_EQ(row->value(0, QStringLiteral("TP_SITUACAO")).toString(), QStringLiteral("A"));
    EXPECT_EQ(row->value(0, QStringLiteral("ID_LANCAMENTO")).toInt(), orders().field(QStringLiteral("ID_ORDEMSERVICO")).asInteger());
    EXPECT_EQ(row->value(0, QStringLiteral("ID_CONTA_DEBITO")).toInt(), 440);
    EXPECT_EQ(row->value(0, QStringLiteral("DT_EMISSAO")).toDateTime(), QDateTime(QDate(2026, 12, 10), QTime(0, 0)));
    EXPECT_EQ(row->value(0, QStringLiteral("TX_DESCRICAO")).toString(), QStringLiteral("Ordem de Serviço nº 00001"));
}

// ---- Notes ----

TEST_F(ServiceModuleTest, ANoteSharesTheOrdersKeysAndIsNumberedPerSeries)
{
    ASSERT_TRUE(insert(QStringLiteral("SRV_SERIES"), {{"ID_SERIE", 3}, {"CD_SERIE", QStringLiteral("B")}}));
    ASSERT_TRUE(insert(QStringLiteral("SIS_NUMERACAO"), {{"TX_TABELA", QStringLiteral("SRV_NOTAS_003")},
                                                         {"CD_NUMERACAO", QStringLiteral("00041")},
                                                         {"TP_AUTOMATICO", QStringLiteral("S")}}));
    ASSERT_TRUE(service->tblSeries.open());
    ASSERT_TRUE(orders().open());
    ASSERT_TRUE(orders().append());
    ASSERT_TRUE(orders().post());

    Dataset& notes = service->tblNotas;
    ASSERT_TRUE(notes.open());
    ASSERT_TRUE(notes.append());
    EXPECT_EQ(notes.field(QStringLiteral("ID_NOTA")).asInteger(), 2);
    EXPECT_EQ(notes.field(QStringLiteral("ID_SERIE")).asInteger(), 3);
    EXPECT_DOUBLE_EQ(notes.field(QStringLiteral("PR_INSS_BASE")).asFloat(), 100.0);
    EXPECT_EQ(notes.field(QStringLiteral("DT_EMISSAO")).asDateTime(), today());
    ASSERT_TRUE(notes.post());
    EXPECT_EQ(notes.field(QStringLiteral("CD_NOTA")).asString(), QStringLiteral("00042"));
    EXPECT_EQ(numbering("SRV_NOTAS_003"), QStringLiteral("00042"));
    EXPECT_EQ(numbering("SRV_ORDENS"), QStringLiteral("00001")); // orders count apart
}

TEST_F(ServiceModuleTest, ANotesReceivableTakesTheNotesAccountsFormsDateAndCode)
{
    ASSERT_TRUE(insert(QStringLiteral("CTR_CLIENTES"), {{"ID_CLIENTE", 9}, {"ID_PLANOCONTA", 440}}));
    ASSERT_TRUE(insert(QStringLiteral("SRV_NOTAS"), {{"ID_NOTA", 60},
                                                     {"CD_NOTA", QStringLiteral("00007")},
                                                     {"ID_CLIENTE", 9},
                                                     {"ID_CONTA_CREDITO", 11},
                                                     {"ID_CONTA_RECEITA", 12},
                                                     {"ID_CENTROCUSTO", 13},
                                                     {"ID_TIPODOCUMENTO", 14},
                                                     {"ID_FORMARECEBIMENTO", 15},
                                                     {"DT_EMISSAO", QDateTime(QDate(2026, 12, 1), QTime(0, 0))}}));
    ASSERT_TRUE(service->tblNotas.open());
    Dataset& r = service->tblNotasRecebimentos;
    ASSERT_TRUE(r.append());
    const std::pair<const char*, int> keys[] = {{"ID_LANCAMENTO", 60},   {"ID_CONTA_DEBITO", 440},
                                                {"ID_CONTA_CREDITO", 11}, {"ID_CONTA_RECEITA", 12},
                                                {"ID_CENTROCUSTO", 13},   {"ID_TIPODOCUMENTO", 14},
                                                {"ID_FORMA_DEBITO", 15},  {"ID_FORMA_CREDITO", 15}};
    for (const auto& [name, v] : keys)
        EXPECT_EQ(r.field(QString::fromLatin1(name)).asInteger(), v) << name;
    EXPECT_EQ(r.field(QStringLiteral("TX_DESCRICAO")).asString(), QStringLiteral("00007"));
    EXPECT_EQ(r.field(QStringLiteral("TP_LANCAMENTO")).asString(), QStringLiteral("SRV"));
    for (const char* date : {"DT_LANCAMENTO", "DT_EMISSAO"})
        EXPECT_EQ(r.field(QString::fromLatin1(date)).asDateTime(), QDateTime(QDate(2026, 12, 1), QTime(0, 0))) << date;
    ASSERT_TRUE(r.post());
    EXPECT_TRUE(dialogs.shown().empty());
}

} // namespace
} // namespace pdv::test
