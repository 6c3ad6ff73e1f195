/*
 * Checks the cancellation of a sale from the management window, both at the authority and in the
 * local tables. An issued note must first be cancelled there, and its items and receivables are
 * deleted after that; a counter sale skips the authority. The tests ring up a sale, bring it into
 * the state they need, open the window and cancel, then compare database, dialogs, log and the
 * authority's own record. The later ones cover refusals, a local failure, released orders and
 * credit, the justification's length and the window's totals.
 */
#include "SalesManagementFixture.h"

#include "sales/SaleCancellation.h"


#include <QFile>
#include <QLabel>

namespace pdv::test {

namespace {

// 26 characters, well above the minimum of 15, and plain ASCII, so its Latin-1 bytes can be
// searched for in the UTF-8 XML.
const QString kJustification = QStringLiteral("Cliente desistiu da compra");

// The name joins the note's key, the event type 110111 and the sequence 01, in a folder for the
// month. It must follow the naming used by the code that stores the event.
QString eventFile(const QString& programFolder, const QString& key)
{
    return programFolder + QStringLiteral("/NFe/Eventos/202612/") + key + QStringLiteral("-110111-01-procEventoNFe.xml");
}

} // namespace

TEST_F(SalesManagementTest, AnIssuedNoteCancelledInTimeEndsCancelledWithTheEventsProtocolAndItsProofKept)
{
    const QVariant id = ringUpDaySale(QStringLiteral("C"), 10.0);
    ASSERT_TRUE(issue()) << dialogs.texts().join(u'|').toStdString();
    // Read before cancelling, so that the cancellation's protocol can be shown to be a new number
    // and not a copy of the authorisation's.
    const QString key = column(id, "CD_NFE_CHAVE");
    const QString authorisation = column(id, "CD_NFE_PROTOCOLO");
    auto window = openManagement(id);

    ASSERT_TRUE(cancel(*window, kJustification));

    EXPECT_EQ(column(id, "TP_SITUACAO"), QStringLiteral("X"));
    const QString protocol = column(id, "CD_NFE_CANCELAMENTO");
    EXPECT_EQ(protocol.size(), 15);
    EXPECT_NE(protocol, authorisation);
    // The authority's own record is asked as well: 101 here against 100 for a note that is still
    // valid, as the rejected cancellation below shows.
    EXPECT_EQ(server->authority().noteSituation(key), QStringLiteral("101"));
    EXPECT_EQ(itemsOf(id), 0);
    EXPECT_EQ(receivablesOf(id), 0);
    EXPECT_TRUE(logged(QStringLiteral("Cancelou")));
    EXPECT_TRUE(dialogs.texts().filter(QStringLiteral("Falha")).isEmpty()) << dialogs.texts().join(u'|').toStdString();

    // The registered event, kept apart from the issued notes, valid and
    // signed as the standard's procEventoNFe.
    QFile kept(eventFile(programFolder.path(), key));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << kept.fileName().toStdString();
    const QByteArray xml = kept.readAll();
    EXPECT_TRUE(xml.contains("<nProt>" + protocol.toLatin1() + "</nProt>"));
    EXPECT_TRUE(xml.contains("<tpEvento>110111</tpEvento>"));
    EXPECT_TRUE(xml.contains("<xJust>" + kJustification.toLatin1() + "</xJust>"));
    // Two separate checks: the schema covers the structure, while xmlsec1 verifies the signature
    // over the infEvento element. A file can pass one and fail the other.
    QString output;
    EXPECT_TRUE(xmllintValidates(xml, nfeSchemaPackage(NfeLayout::V310) + QStringLiteral("/procEventoCancNFe_v1.00.xsd"),
                                 &output))
        << output.toStdString();
    EXPECT_TRUE(xmlsec1Verifies(QString::fromUtf8(xml), QStringLiteral("infEvento"), &output)) << output.toStdString();
    // The number of matching names is used as a condition, so zero passes. An event among the
    // issued notes could be taken for a note by code that reads that folder.
    EXPECT_FALSE(QDir(programFolder.path() + QStringLiteral("/NFe/Emitidas/202612"))
                     .entryList(QDir::Files)
                     .filter(QStringLiteral("Evento"))
                     .size());
}

TEST_F(SalesManagementTest, ARejectedCancellationLeavesTheSaleItsItemsAndReceivablesAndShowsTheAuthoritysReason)
{
    const QVariant id = ringUpDaySale(QStringLiteral("C"), 10.0);
    ASSERT_TRUE(issue());
    // Set after the note is issued: with zero seconds allowed, the cancellation comes too late and
    // is answered with 501.
    server->authority().setCancellationDeadline(std::chrono::seconds(0));
    auto window = openManagement(id);

    // True means that the attempt ran to its end, not that the sale was cancelled; the state read
    // next tells that.
    ASSERT_TRUE(cancel(*window, kJustification));

    EXPECT_EQ(column(id, "TP_SITUACAO"), QStringLiteral("E"));
    EXPECT_TRUE(column(id, "CD_NFE_CANCELAMENTO").isEmpty());
    EXPECT_EQ(itemsOf(id), 1);
    EXPECT_EQ(receivablesOf(id), 1);
    EXPECT_FALSE(logged(QStringLiteral("Cancelou")));
    ASSERT_FALSE(dialogs.texts().isEmpty());
    EXPECT_TRUE(dialogs.lastText().startsWith(SaleCancellation::FailureMessage));
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("501"))) << dialogs.lastText().toStdString();
    EXPECT_EQ(server->authority().noteSituation(column(id, "CD_NFE_CHAVE")), QStringLiteral("100"));
}

TEST_F(SalesManagementTest, ACounterSaleIsCancelledWithoutAJustificationOrAnyCallToTheAuthority)
{
    const QVariant id = ringUpDaySale(QStringLiteral("B"), 30.0);
    // Gives the sale a customer order number, so that the check below can show the cancellation
    // clearing it.
    ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_VENDAS SET TP_SITUACAO = 'E', CD_PEDIDO_CLIENTE = '77' WHERE ID_VENDA = ?"),
                    {id}));
    auto management = openManagement();
    // A counter sale is not in the list the window opens with. The mode is switched and the list
    // reloaded first, then the sale is made the current row, which is the one the cancellation
    // acts on.
    management->SwitchListMode(); // "Venda Balcão"
    management->Refresh();
    ASSERT_TRUE(store->tblVendas.locate(QStringLiteral("ID_VENDA"), id));

    ASSERT_TRUE(cancel(*management)); // no justification scripted: asking one would fail

    EXPECT_EQ(column(id, "TP_SITUACAO"), QStringLiteral("X"));
    EXPECT_TRUE(column(id, "CD_NFE_CANCELAMENTO").isEmpty());
    EXPECT_TRUE(column(id, "CD_PEDIDO_CLIENTE").isEmpty());
    EXPECT_EQ(itemsOf(id), 0);
    EXPECT_EQ(receivablesOf(id), 0);
    EXPECT_TRUE(server->requests().isEmpty());
}

// Cancelling twice would erase the cancellation protocol; a voided number
// is no note to cancel; a note sent without an answer may be authorised as
// it stands, so its sale keeps everything until the note is settled.
TEST_F(SalesManagementTest, ACancelledVoidedOrAwaitingSaleIsRefusedAndKeepsWhatItHas)
{
    const struct {
        const char* state;
        const char* protocol;
        const char* key;
        const char* refusal;
    } cases[] = {{"X", "333000000000123", "", "já está CANCELADA"},
                 {"I", "", "", "INUTILIZADO"},
                 {"A", "", "33261200000000000191650010000000421000000421", "aguarda resposta da SEFAZ"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        const QVariant id = ringUpDaySale(QStringLiteral("C"), 10.0);
        ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_VENDAS SET TP_SITUACAO = ?, CD_NFE_CANCELAMENTO = ?, "
                                       "CD_NFE_CHAVE = ? WHERE ID_VENDA = ?"),
                        {QString::fromLatin1(c.state), QString::fromLatin1(c.protocol), QString::fromLatin1(c.key), id}));
        auto management = openManagement(id);
        dialogs.clear();

        management->CancelarVenda(); // neither a confirmation nor a justification is asked

        // The dialogs were cleared just before, so one text means the refusal came first and no
        // question was asked.
        ASSERT_EQ(dialogs.texts().size(), 1);
        EXPECT_TRUE(dialogs.lastText().contains(QString::fromUtf8(c.refusal))) << dialogs.lastText().toStdString();
        EXPECT_EQ(column(id, "TP_SITUACAO"), QString::fromLatin1(c.state));
        EXPECT_EQ(column(id, "CD_NFE_CANCELAMENTO"), QString::fromLatin1(c.protocol));
        EXPECT_EQ(itemsOf(id), 1);
    }
    // Checked once after the loop for the three cases together. These sales were inserted without
    // being issued, so a request here could come only from a cancellation.
    EXPECT_TRUE(server->requests().isEmpty());
}

// A rule of the database refuses to delete the receivable after the
// authority registered the event: the note is cancelled there, so the sale
// must not stay "E" and go to the head office as valid.
TEST_F(SalesManagementTest, ALocalFailureAfterTheRegistrationStillStoresTheSaleCancelledWithItsProtocol)
{
    const QVariant id = ringUpDaySale(QStringLiteral("C"), 10.0);
    ASSERT_TRUE(issue());
    // The trigger makes each delete on CTR_RECEBIMENTOS raise the exception. It is created after
    // issuing, so that it affects the local part of the cancellation and nothing earlier.
    ASSERT_TRUE(sql(QStringLiteral("CREATE EXCEPTION E_RECEBIMENTO_CONCILIADO 'Recebimento conciliado'")));
    ASSERT_TRUE(sql(QStringLiteral("CREATE TRIGGER TG_RECEBIMENTO_CONCILIADO FOR CTR_RECEBIMENTOS BEFORE DELETE AS "
                                   "BEGIN EXCEPTION E_RECEBIMENTO_CONCILIADO; END")));
    auto window = openManagement(id);

    ASSERT_TRUE(cancel(*window, kJustification));

    EXPECT_EQ(server->authority().noteSituation(column(id, "CD_NFE_CHAVE")), QStringLiteral("101"));
    // The state and protocol survive although the deletions were rolled back, so they are stored
    // apart from that transaction. Without this, the protocol of an event already registered would
    // be lost.
    EXPECT_EQ(column(id, "TP_SITUACAO"), QStringLiteral("X"));
    const QString protocol = column(id, "CD_NFE_CANCELAMENTO");
    EXPECT_EQ(protocol.size(), 15);
    // The one transaction was rolled back whole: nothing half deleted.
    EXPECT_EQ(itemsOf(id), 1);
    EXPECT_EQ(receivablesOf(id), 1);
    // Exactly one dialog must tell the operator that the authority's side succeeded, and give the
    // protocol.
    EXPECT_TRUE(dialogs.texts().filter(QStringLiteral("cancelada na SEFAZ (protocolo ") + protocol).size() == 1)
        << dialogs.texts().join(u'|').toStdString();
    EXPECT_TRUE(logged(QStringLiteral("Cancelou")));
}

// The order items and service-order products the sale billed can be billed
// again; the store-credit customer gets back what the completion took.
TEST_F(SalesManagementTest, ACancelledSaleFreesWhatItBilledAndGivesBackTheCustomersCredit)
{
    const QVariant id = ringUpDaySale(QStringLiteral("B"), 30.0);
    ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_VENDAS SET TP_SITUACAO = 'E', ID_CLIENTE = ?, VL_VENDA = 30 WHERE ID_VENDA = ?"),
                    {int(Person), id}));
    // With 70 available and a sale of 30, the customer must end with 100 once the amount is given
    // back.
    ASSERT_TRUE(sql(QStringLiteral("UPDATE CTR_CLIENTES SET TP_CADASTRO = 'F', VL_DISPONIVEL = 70 WHERE ID_CLIENTE = ?"),
                    {int(Person)}));
    ASSERT_TRUE(insert(QStringLiteral("STR_PEDIDOS"), {{"ID_PEDIDO", 900}, {"CD_PEDIDO", QStringLiteral("900")},
                                                       {"TP_SITUACAO", QStringLiteral("T")}}));
    for (int item : {901, 902})
        ASSERT_TRUE(insert(QStringLiteral("STR_PEDIDOS_PRODUTOS"),
                           {{"ID_ITEM", item}, {"ID_PEDIDO", 900}, {"ID_PRODUTO", rice}, {"ID_VENDA", id}}));
    ASSERT_TRUE(insert(QStringLiteral("SRV_ORDENS"), {{"ID_ORDEMSERVICO", 950}, {"TP_SITUACAO_PRODUTOS", QStringLiteral("T")}}));
    ASSERT_TRUE(insert(QStringLiteral("SRV_ORDENS_PRODUTOS"),
                       {{"ID_ITEM", 951}, {"ID_ORDEMSERVICO", 950}, {"ID_PRODUTO", rice}, {"ID_VENDA", id}}));
    // Another sale's billed item stays billed.
    ASSERT_TRUE(insert(QStringLiteral("STR_PEDIDOS_PRODUTOS"),
                       {{"ID_ITEM", 903}, {"ID_PEDIDO", 900}, {"ID_PRODUTO", rice}, {"ID_VENDA", 123456}}));
    // The order was inserted by SQL, outside this dataset, so it is reloaded before the window
    // works with it.
    ASSERT_TRUE(store->tblPedidos.refresh());
    auto management = openManagement();
    management->SwitchListMode();
    management->Refresh();
    ASSERT_TRUE(store->tblVendas.locate(QStringLiteral("ID_VENDA"), id));

    ASSERT_TRUE(cancel(*management));

    EXPECT_EQ(column(id, "TP_SITUACAO"), QStringLiteral("X"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM STR_PEDIDOS_PRODUTOS WHERE ID_VENDA = ?"), id), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SRV_ORDENS_PRODUTOS WHERE ID_VENDA = ?"), id), 0);
    // 903 belongs to the same order but to another sale. It shows that items are released by sale
    // and not by order, and that the order returns from T to P while one of its three items is
    // still billed.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM STR_PEDIDOS_PRODUTOS WHERE ID_VENDA = ?"), 123456), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT TP_SITUACAO FROM STR_PEDIDOS WHERE ID_PEDIDO = 900")).toString(),
              QStringLiteral("P"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT VL_DISPONIVEL FROM CTR_CLIENTES WHERE ID_CLIENTE = ?"), {int(Person)})
                         .toDouble(),
                     100.0);
}

TEST_F(SalesManagementTest, AJustificationNeedsFifteenCharacters)
{
    // The limit lies between 14 and 15 characters. Surrounding spaces do not count: the third text
    // has 17 characters typed but 13 once trimmed.
    const struct {
        QString typed;
        bool accepted;
    } cases[] = {{QStringLiteral("12345678901234"), false},
                 {QStringLiteral("123456789012345"), true},
                 {QStringLiteral("  1234567890123  "), false}};
    for (const auto& c : cases)
        EXPECT_EQ(SaleCancellation::justificationAccepted(c.typed), c.accepted) << c.typed.toStdString();

    const QVariant id = ringUpDaySale(QStringLiteral("C"), 10.0);
    ASSERT_TRUE(issue());
    auto window = openManagement(id);
    const int requestsBefore = int(server->requests().size());
    dialogs.clear();
    // Queued in the order the window asks: first the confirmation, then the justification, which
    // is one character short.
    dialogs.answer(Dialogs::Answer::Yes);
    dialogs.type(QStringLiteral("12345678901234"));
    window->CancelarVenda();

    EXPECT_EQ(dialogs.lastText(), SaleCancellation::JustificationWarning);
    // The warning ends the attempt at once, so the window can be checked without waiting for a
    // signal, and neither the authority nor the sale is touched.
    EXPECT_FALSE(window->isCancelling());
    EXPECT_EQ(server->requests().size(), requestsBefore);
    EXPECT_EQ(column(id, "TP_SITUACAO"), QStringLiteral("E"));
}

TEST_F(SalesManagementTest, TheTotalsLeaveCancelledSalesOutAndCountCreditNotesAsVouchers)
{
    const struct {
        const char* state;
        double total;
    } sales[] = {{"E", 100.0}, {"A", 50.0}, {"E", -20.0}, {"X", 30.0}};
    for (const auto& s : sales) {
        const QVariant id = ringUpDaySale(QStringLiteral("C"), s.total);
        ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_VENDAS SET TP_SITUACAO = ? WHERE ID_VENDA = ?"),
                        {QString::fromLatin1(s.state), id}));
    }
    auto window = openManagement();

    // The cancelled sale is still listed, making four rows, but its 30,00 appears in none of the
    // totals.
    EXPECT_EQ(store->tblVendas.recordCount(), 4);
    // The credit note of -20 is not deducted here, which would give 80,00. It is shown as a
    // positive 20,00 among the vouchers, and the 50,00 in state A is kept apart as awaiting.
    EXPECT_EQ(window->lblVendas()->text(), QStringLiteral("100,00"));
    EXPECT_EQ(window->lblAguardando()->text(), QStringLiteral("50,00"));
    EXPECT_EQ(window->lblVales()->text(), QStringLiteral("20,00"));
}

} // namespace pdv::test
