/*
 * Exercises stock transfers from the document's rules up to the window that edits and prints them.
 * TransferDocument creates a transfer, takes items by scan or by choice in the grid, and confirms,
 * cancels, deletes or selects transfers; the checks mostly read the tables back instead of
 * trusting the datasets. The base fixture stores stocks, products and the point of sale before it
 * opens the document, and two derived fixtures add the window, one for the grid's pickers and one
 * for printing. A transfer goes from waiting, 'A', to issued, 'E', or cancelled, 'X', and that
 * situation decides what is still allowed.
 */
#include "../data/StoreFixture.h"

#include "db/ViewedReport.h"

#include "stock/TransferDocument.h"
#include "stock/TransferForm.h"
#include "stock/TransferTicket.h"
#include "stock/movTransferencias.h"

#include "platform/report/ReportLayout.h"

#include <QFile>
#include <functional>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>

namespace pdv::test {
namespace {

// Supplies two stocks, one transfer reason, two active products and an inactive one, and an opened
// document. The helpers create confirmed transfers and read back what was stored for the current
// one.
class TransferTest : public StoreFixture {
protected:
    int shirt = 0;
    int trousers = 0;

    void SetUp() override
    {
        StoreFixture::SetUp();
        ASSERT_TRUE(insert(QStringLiteral("STR_ESTOQUES"), {{"ID_ESTOQUE", 3}, {"TX_DESCRICAO", QStringLiteral("LOJA")}}));
        ASSERT_TRUE(insert(QStringLiteral("STR_ESTOQUES"), {{"ID_ESTOQUE", 4}, {"TX_DESCRICAO", QStringLiteral("DEPÓSITO")}}));
        ASSERT_TRUE(insert(QStringLiteral("STR_HISTORICO"),
                           {{"ID_HISTORICO", 1}, {"TX_DESCRICAO", QStringLiteral("REPOSIÇÃO")}, {"TP_SITUACAO", QStringLiteral("A")}}));
        // The point of sale belongs to stock 3, which a new transfer then takes as its exit stock.
        // Stock 4 is left as the destination.
        addPointOfSale({{"ID_ESTOQUE", 3}, {"TP_PORTA_BALCAO", QStringLiteral("M")}, {"TP_CORTE_BALCAO", QStringLiteral("S")}});
        // Table B gets no name, so it must be missing from the price tables offered to a transfer.
        configure({{"TX_TABELA_A", QStringLiteral("VAREJO")}, {"TX_TABELA_C", QStringLiteral("ATACADO")}});
        // The shirt has three different prices, 10 in table A, 8.75 in table C and a cost of 6.5,
        // so each price table can be recognised by its result.
        shirt = addProduct(QStringLiteral("001"), QStringLiteral("7890000000017"), 10,
                           {{"TX_UNIDADE_ESTOQUE", QStringLiteral("PÇ")},
                            {"TX_DESCRICAO", QStringLiteral("CAMISA POLO AZUL MARINHO")},
                            {"VL_VENDA_C", 8.75},
                            {"VL_CUSTO", 6.5}});
        trousers = addProduct(QStringLiteral("002"), QStringLiteral("7890000000024"), 25,
                              {{"TX_UNIDADE_ESTOQUE", QStringLiteral("UN")}, {"TX_DESCRICAO", QStringLiteral("CALÇA JEANS")}});
        // The inactive product's key is not kept, because the tests only check that its code 003
        // is neither found nor offered.
        addProduct(QStringLiteral("003"), QStringLiteral("7890000000031"), 1, {{"TP_SITUACAO", QStringLiteral("I")}});
        transferDocument = std::make_unique<TransferDocument>(modules);
        // The document is opened once the rows exist. Rows changed later by plain SQL need a
        // refresh before the document can be expected to see them.
        ASSERT_TRUE(document().Open());
    }

    // A transfer to the depot, confirmed, with the scanned items.
    void newTransfer(std::initializer_list<std::pair<const char*, const char*>> scans = {})
    {
        ASSERT_TRUE(document().New().done);
        // New fills in the exit stock but not the destination, and Confirm refuses a transfer
        // without one, so it is set here before confirming.
        document().transfer().field(QStringLiteral("ID_ESTOQUE_ENTRADA")).setValue(4);
        document().transfer().field(QStringLiteral("ID_HISTORICO")).setValue(1);
        for (const auto& [code, quantity] : scans)
            ASSERT_EQ(document().ScanCode(QLatin1String(code), QString::fromUtf8(quantity)), TransferDocument::Scan::Added);
        // Confirming leaves nothing pending. A failed ASSERT in this helper does not stop the
        // calling test, which would go on with an unfinished transfer.
        ASSERT_TRUE(document().Confirm().done);
    }

    // Product key -> (quantity, unit price, total) as stored.
    QMap<int, QList<double>> storedItems()
    {
        // The map has one entry per product, so a second row for the same product would replace
        // the first. Its keys come out in ascending order, and a failed select gives an empty map.
        QMap<int, QList<double>> items;
        const auto rows = sistema->connection().select(
            QStringLiteral("SELECT ID_PRODUTO, NR_QUANTIDADE, VL_UNITARIO, VL_TOTAL FROM STR_TRANSFERENCIAS_PRODUTOS"));
        for (int row = 0; rows && row < rows->rows.size(); ++row)
            items[rows->value(row, QStringLiteral("ID_PRODUTO")).toInt()] = {
                rows->value(row, QStringLiteral("NR_QUANTIDADE")).toDouble(),
                rows->value(row, QStringLiteral("VL_UNITARIO")).toDouble(),
                rows->value(row, QStringLiteral("VL_TOTAL")).toDouble()};
        return items;
    }

    QVariant header(const char* column)
    {
        // A column name cannot be bound as a parameter, so it is put into the text, while the key
        // is bound. The row read is the one the document stands on, so moving the document changes
        // what this returns.
        return value(QStringLiteral("SELECT %1 FROM STR_TRANSFERENCIAS WHERE ID_TRANSFERENCIA = ?").arg(QLatin1String(column)),
                     {document().transfer().field(QStringLiteral("ID_TRANSFERENCIA")).value()});
    }

    // Created in SetUp and not with the fixture, because it needs the modules and rows prepared
    // there. document() must not be called earlier.
    std::unique_ptr<TransferDocument> transferDocument;
    TransferDocument& document() { return *transferDocument; }
};

TEST_F(TransferTest, ANewTransferLeavesThePointOfSalesStockNumberedAndDatedToday)
{
    // Named tables come in letter order, and the cost price follows them as CUSTO with the letter
    // P, although no configuration names it.
    EXPECT_EQ(document().PriceTables(), (QList<QPair<QString, QString>>{
                                          {QStringLiteral("VAREJO"), QStringLiteral("A")},
                                          {QStringLiteral("ATACADO"), QStringLiteral("C")},
                                          {QStringLiteral("CUSTO"), QStringLiteral("P")}}));
    newTransfer();
    EXPECT_EQ(header("CD_TRANSFERENCIA").toString(), QStringLiteral("00001"));
    EXPECT_EQ(header("ID_ESTOQUE_SAIDA").toInt(), 3);
    // The day comes from the fixture's clock and is stored without a time of day, hence the
    // comparison with the start of that day.
    EXPECT_EQ(header("DT_TRANSFERENCIA").toDateTime(), QDate(2026, 12, 15).startOfDay());
    EXPECT_EQ(header("TP_SITUACAO").toString(), QStringLiteral("A"));
    // A new transfer starts on price table A until the user picks another.
    EXPECT_EQ(header("TP_TABELA").toString(), QStringLiteral("A"));
}

TEST_F(TransferTest, ScansAddUpOnOneItemPerProductAtTableAPrice)
{
    ASSERT_TRUE(document().New().done);
    // Table C would price the shirt at 8.75. The steps below still expect 10, because a scan uses
    // table A whatever table the transfer names.
    document().transfer().field(QStringLiteral("TP_TABELA")).setValue(QStringLiteral("C"));
    // The steps build on one another: each gives the whole stored state after its scan, with items
    // as quantity, unit price and total. Three shirts make 3 x 10 = 30, and blanks around a code
    // are ignored. Unknown and inactive codes change nothing. A quantity that is not a number
    // still adds the product, but with 0 pieces, so count and total stay at 3 and 30.
    const struct {
        const char* code;
        const char* quantity;
        TransferDocument::Scan result;
        QMap<int, QList<double>> items;
        int count;
        double total;
    } steps[] = {
        {"7890000000017", "1", TransferDocument::Scan::Added, {{shirt, {1, 10, 10}}}, 1, 10},
        {"7890000000017", "1", TransferDocument::Scan::Added, {{shirt, {2, 10, 20}}}, 2, 20},
        {" 7890000000017 ", "1", TransferDocument::Scan::Added, {{shirt, {3, 10, 30}}}, 3, 30},
        {"999", "1", TransferDocument::Scan::UnknownCode, {{shirt, {3, 10, 30}}}, 3, 30},
        {"003", "1", TransferDocument::Scan::UnknownCode, {{shirt, {3, 10, 30}}}, 3, 30}, // inactive
        {"002", "muitos", TransferDocument::Scan::Added, {{shirt, {3, 10, 30}}, {trousers, {0, 25, 0}}}, 3, 30},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.code);
        EXPECT_EQ(document().ScanCode(QLatin1String(s.code), QLatin1String(s.quantity)), s.result);
        EXPECT_EQ(storedItems(), s.items);
        // NR_ITENS counts pieces, not item rows: three scans of one shirt give 3 although there is
        // a single row.
        EXPECT_EQ(header("NR_ITENS").toInt(), s.count);
        EXPECT_DOUBLE_EQ(header("VL_TOTAL").toDouble(), s.total);
    }
    // The header is left for the user to confirm.
    EXPECT_EQ(document().transfer().state(), Dataset::State::Edit);
    // The unit is copied from the product's stock unit onto the item when it is scanned.
    EXPECT_EQ(value(QStringLiteral("SELECT TX_UNIDADE FROM STR_TRANSFERENCIAS_PRODUTOS WHERE ID_PRODUTO = ?"), {shirt})
                  .toString(),
              QStringLiteral("PÇ"));
}

TEST_F(TransferTest, PiecesAreCountedRoundingEachQuantityHalfToEven)
{
    // Only the piece count is rounded; the money uses the exact quantities. In the first case 1,5
    // and 2,5 both round to 2, giving 4 where rounding halves up would give 5, while the total is
    // 1.5 x 10 + 2.5 x 25 = 77.5.
    const struct {
        const char* shirts;
        const char* trousers;
        int count;
        double total;
    } cases[] = {
        {"1,5", "2,5", 4, 77.5}, // 2 + 2
        {"0,5", "3,5", 4, 92.5}, // 0 + 4
        {"1,4", "1,6", 3, 54},   // 1 + 2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shirts);
        // A new transfer per case keeps the quantities from adding up, and header() then reads the
        // one just made.
        newTransfer({{"001", c.shirts}, {"002", c.trousers}});
        EXPECT_EQ(header("NR_ITENS").toInt(), c.count);
        EXPECT_DOUBLE_EQ(header("VL_TOTAL").toDouble(), c.total);
    }
}

TEST_F(TransferTest, AProductChosenInTheGridTakesThePriceOfTheTransfersTable)
{
    const struct {
        const char* table;
        double price;
    } cases[] = {{"A", 10}, {"C", 8.75}, {"P", 6.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        ASSERT_TRUE(document().New().done);
        document().transfer().field(QStringLiteral("TP_TABELA")).setValue(QLatin1String(c.table));
        ASSERT_TRUE(document().items().append());
        // The former product has to be read before the field is overwritten, since ProductChosen
        // needs it to tell a real change from the same product chosen again.
        const QVariant former = document().items().field(QStringLiteral("ID_PRODUTO")).value();
        document().items().field(QStringLiteral("ID_PRODUTO")).setValue(shirt);
        document().ProductChosen(former);
        EXPECT_DOUBLE_EQ(document().items().field(QStringLiteral("VL_UNITARIO")).asFloat(), c.price);
        EXPECT_EQ(document().items().field(QStringLiteral("TX_UNIDADE")).asString(), QStringLiteral("PÇ"));
        EXPECT_EQ(document().items().field(QStringLiteral("NR_QUANTIDADE")).asFloat(), 1); // not 0
        // Choosing the product only fills the item's fields. Recomputing carries the item into the
        // stored header, where one piece makes the total equal to the unit price.
        ASSERT_TRUE(document().RecomputeItem());
        EXPECT_DOUBLE_EQ(header("VL_TOTAL").toDouble(), c.price);
        // Dropping the unconfirmed work lets the next case begin a transfer with nothing pending.
        document().CancelChanges();
    }
    // The same product again keeps a price typed over it.
    ASSERT_TRUE(document().New().done);
    ASSERT_TRUE(document().items().append());
    document().items().field(QStringLiteral("ID_PRODUTO")).setValue(shirt);
    document().items().field(QStringLiteral("VL_UNITARIO")).setValue(9.99);
    // Passing the shirt as the former product means that nothing changed, so the price is not
    // looked up again and the typed 9.99 survives. Without this, reopening the cell would discard
    // a negotiated price.
    document().ProductChosen(shirt);
    EXPECT_DOUBLE_EQ(document().items().field(QStringLiteral("VL_UNITARIO")).asFloat(), 9.99);
}

TEST_F(TransferTest, OnTheProductsPageOnlyProductsKeptInTheExitStockOrNotPerStockAreFound)
{
    // Marks the existing products as kept per stock. Product 004 is added afterwards on purpose,
    // so that it does not receive the mark.
    ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PRODUTOS SET TP_ESTOQUE = 'S'")));
    const int loose = addProduct(QStringLiteral("004"), QStringLiteral("7890000000048"), 2);
    // The shirt is kept in stock 3, where the transfer leaves from, and the trousers only in stock
    // 4. That difference alone decides which of them the products page finds.
    ASSERT_TRUE(insert(QStringLiteral("STR_PRODUTOS_ESTOQUES"), {{"ID_ITEM", 1}, {"ID_PRODUTO", shirt}, {"ID_ESTOQUE", 3}}));
    ASSERT_TRUE(insert(QStringLiteral("STR_PRODUTOS_ESTOQUES"), {{"ID_ITEM", 2}, {"ID_PRODUTO", trousers}, {"ID_ESTOQUE", 4}}));
    ASSERT_TRUE(document().products().refresh());
    ASSERT_TRUE(document().New().done);
    // The restriction applies from here until LeaveProducts. It follows the transfer's exit stock,
    // so the transfer has to be started first.
    ASSERT_TRUE(document().EnterProducts());
    const struct {
        const char* code;
        TransferDocument::Scan onThePage;
    } cases[] = {
        {"001", TransferDocument::Scan::Added},       // kept in the exit stock
        {"002", TransferDocument::Scan::UnknownCode}, // kept in another stock only
        {"004", TransferDocument::Scan::Added},       // not kept per stock
        {"003", TransferDocument::Scan::UnknownCode}, // inactive
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(document().ScanCode(QLatin1String(c.code), QStringLiteral("1")), c.onThePage);
    }
    document().LeaveProducts();
    // The code refused on the page is accepted once the page is left, so the restriction belongs
    // to the page and not to the transfer.
    EXPECT_EQ(document().ScanCode(QStringLiteral("002"), QStringLiteral("1")), TransferDocument::Scan::Added);
    // The map's keys are in ascending order, which here is also the order in which the products
    // were added.
    EXPECT_EQ(storedItems().keys(), (QList<int>{shirt, trousers, loose}));
}

TEST_F(TransferTest, TheStocksMustBeChosenBeforeConfirming)
{
    ASSERT_TRUE(document().New().done);
    // The exit stock is already filled in from the point of sale, so only the missing destination
    // can be the reason here. The exit stock has to be cleared by hand to reach the other refusal.
    EXPECT_EQ(document().Confirm().refusal, QStringLiteral("Selecione o estoque de ENTRADA"));
    document().transfer().field(QStringLiteral("ID_ESTOQUE_SAIDA")).clear();
    document().transfer().field(QStringLiteral("ID_ESTOQUE_ENTRADA")).setValue(4);
    EXPECT_EQ(document().Confirm().refusal, QStringLiteral("Selecione o estoque de SAÍDA"));
    // A refused confirmation must leave no header row behind.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM STR_TRANSFERENCIAS")).toInt(), 0);
}

TEST_F(TransferTest, OnlyTheLastWaitingTransferCanBeDeletedTheOthersOnlyCancelled)
{
    newTransfer({{"001", "1"}});
    // The key is kept because the next transfer moves the document away from this one.
    const QVariant first = document().transfer().field(QStringLiteral("ID_TRANSFERENCIA")).value();
    newTransfer({{"002", "2"}});

    ASSERT_TRUE(document().transfer().locate(QStringLiteral("ID_TRANSFERENCIA"), first));
    // The first transfer is still waiting, so it is refused only because a later one exists.
    // Deleting it would leave a gap in the numbers.
    EXPECT_EQ(document().CanDelete().refusal,
              QStringLiteral("Esta TRANSFERÊNCIA DE PRODUTOS não pode mais ser apagada, somente CANCELADA"));
    ASSERT_TRUE(document().CancelTransfer().done);
    EXPECT_EQ(header("TP_SITUACAO").toString(), QStringLiteral("X"));

    const struct {
        const char* situation;
        const char* modify;
        const char* remove;
    } refusals[] = {
        {"X", "Esta TRANSFERÊNCIA DE PRODUTOS foi CANCELADA e não pode ser MODIFICADA",
         "Esta TRANSFERÊNCIA DE PRODUTOS foi CANCELADA e não pode ser APAGADA."},
        {"E", "Esta TRANSFERÊNCIA DE PRODUTOS foi EMITIDA e não pode ser MODIFICADA",
         "Esta TRANSFERÊNCIA DE PRODUTOS foi EMITIDA e não pode ser APAGADA, somente CANCELADA."},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.situation);
        // The situation is forced by SQL so that both sets of messages can be checked on the same
        // transfer. The document must then be refreshed and placed on that record again before it
        // is asked.
        ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_TRANSFERENCIAS SET TP_SITUACAO = ? WHERE ID_TRANSFERENCIA = ?"),
                        {QLatin1String(r.situation), first}));
        ASSERT_TRUE(document().transfer().refresh());
        ASSERT_TRUE(document().transfer().locate(QStringLiteral("ID_TRANSFERENCIA"), first));
        EXPECT_EQ(document().Modify().refusal, QString::fromUtf8(r.modify));
        EXPECT_EQ(document().CanDelete().refusal, QString::fromUtf8(r.remove));
        // A refused Modify must not leave the transfer open for editing.
        EXPECT_EQ(document().transfer().state(), Dataset::State::Browse);
    }

    // The last one goes with its items, and its number is given again.
    ASSERT_TRUE(document().transfer().last());
    // Even the last waiting transfer cannot be deleted while it is being edited; the user has to
    // confirm or cancel first.
    ASSERT_TRUE(document().Modify().done);
    EXPECT_EQ(document().CanDelete().refusal, QStringLiteral("Existem alterações pendentes, clique em CONFIRMAR ou CANCELAR."));
    ASSERT_TRUE(document().Confirm().done);
    ASSERT_TRUE(document().CanDelete().done);
    ASSERT_TRUE(document().Delete().done);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM STR_TRANSFERENCIAS")).toInt(), 1);
    // Only the first transfer's shirt remains, so the deleted transfer took its trousers with it.
    EXPECT_EQ(storedItems().keys(), QList<int>{shirt});
    newTransfer();
    EXPECT_EQ(header("CD_TRANSFERENCIA").toString(), QStringLiteral("00002"));
}

TEST_F(TransferTest, TheArrivalDateIsSetOnceFromADate)
{
    newTransfer();
    // The text has the right shape but names a day that no month has. It is refused with the typed
    // text quoted, and the transfer keeps no arrival date.
    EXPECT_EQ(document().SetArrivalDate(QStringLiteral("32/12/2026")).refusal, QStringLiteral("'32/12/2026' não é uma data válida"));
    EXPECT_FALSE(document().HasArrivalDate());
    ASSERT_TRUE(document().SetArrivalDate(QStringLiteral("17/12/2026")).done);
    // Setting the date only edits the transfer; it is stored by the confirmation.
    ASSERT_TRUE(document().Confirm().done);
    EXPECT_EQ(header("DT_ENTRADA").toDateTime(), QDate(2026, 12, 17).startOfDay());
    ASSERT_TRUE(document().SetArrivalDate(QStringLiteral("20/12/2026")).done); // does nothing
    // The second call reports success but must not even open the transfer for editing, so nothing
    // is left to confirm and the first date stands.
    EXPECT_EQ(document().transfer().state(), Dataset::State::Browse);
    EXPECT_EQ(header("DT_ENTRADA").toDateTime(), QDate(2026, 12, 17).startOfDay());
}

TEST_F(TransferTest, TheSearchPageSelectsByNumberDateAndMissingArrival)
{
    newTransfer();
    // The clock moves on one day, so the two transfers differ in date. Only the second gets an
    // arrival date, which leaves the first as the one without.
    clock.setNow(QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
    newTransfer();
    ASSERT_TRUE(document().SetArrivalDate(QStringLiteral("16/12/2026")).done);
    ASSERT_TRUE(document().Confirm().done);
    const QString noRecords = QStringLiteral("NÃO EXISTEM REGISTROS PARA ESTA SELEÇÃO");
    const struct {
        const char* name;
        // Each selection is kept as a function so that it runs inside the loop, one after another,
        // and not while the table is being built. Both date limits include their own day. A
        // selection that finds nothing returns a refusal and shows all the transfers again, so the
        // list is not left empty.
        std::function<TransferStep()> select;
        QString refusal;
        QStringList numbers;
    } cases[] = {
        {"by number", [&] { return document().Select(QStringLiteral(" 00001 "), {}, {}); }, {}, {"00001"}},
        {"from a day", [&] { return document().Select({}, QDate(2026, 12, 16), {}); }, {}, {"00002"}},
        {"up to a day", [&] { return document().Select({}, {}, QDate(2026, 12, 15)); }, {}, {"00001"}},
        {"nothing: every one again", [&] { return document().Select({}, {}, QDate(2026, 12, 14)); }, noRecords,
         {"00001", "00002"}},
        {"without arrival", [&] { return document().SelectWithoutArrival(); }, {}, {"00001"}},
        {"every one", [&] { document().SelectAll(); return TransferStep::ok(); }, {}, {"00001", "00002"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.select().refusal, c.refusal);
        QStringList numbers;
        // Record numbers start at 1, unlike the rows of a grid model, so the loop includes
        // recordCount itself.
        for (int recNo = 1; recNo <= document().transfer().recordCount(); ++recNo)
            numbers << document().transfer().valueAt(recNo, QStringLiteral("CD_TRANSFERENCIA")).toString();
        EXPECT_EQ(numbers, c.numbers);
    }
}

// The item grid's code and description cells, driven as the view drives
// its delegate: the picker opened on the cell, a text left in it, the data
// committed and the editor closed.
class TransferGridTest : public TransferTest {
protected:
    void SetUp() override
    {
        TransferTest::SetUp();
        // The trousers had only a table A price. Giving them 20 in table C and a cost of 15 makes
        // each table recognisable for this product too.
        ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PRODUTOS SET VL_VENDA_C = 20, VL_CUSTO = 15 WHERE ID_PRODUTO = ?"),
                        {trousers}));
        ASSERT_TRUE(document().products().refresh());
        window = std::make_unique<movTransferencias>(modules);
        ASSERT_TRUE(window->isReady());
        // The window is shown because the tests open real editors inside its grid.
        window->show();
    }

    QComboBox* openPicker(int row, int column)
    {
        QTableView* grid = window->grdItens();
        const QModelIndex cell = grid->model()->index(row, column);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        // While a cell is being edited, indexWidget returns its editor. The result is null if no
        // editor opened or if it is not a combo box, so callers check it before use.
        return qobject_cast<QComboBox*>(grid->indexWidget(cell));
    }

    void leave(QComboBox* picker, const QString& text)
    {
        picker->setEditText(text);
        QAbstractItemDelegate* delegate = window->grdItens()->itemDelegate();
        // The order matters: the view takes the text from the picker on commitData and releases
        // the editor on closeEditor. Closing first would lose the text, and the picker must not be
        // used after this call.
        emit delegate->commitData(picker);
        emit delegate->closeEditor(picker, QAbstractItemDelegate::SubmitModelCache);
    }

    static QStringList offered(const QComboBox* picker)
    {
        QStringList texts;
        for (int i = 0; i < picker->count(); ++i)
            texts << picker->itemText(i);
        return texts;
    }

    QString storedUnit()
    {
        // There is no condition on the product, so this only makes sense while a single item is
        // stored.
        return value(QStringLiteral("SELECT TX_UNIDADE FROM STR_TRANSFERENCIAS_PRODUTOS")).toString();
    }

    std::unique_ptr<movTransferencias> window;
};

TEST_F(TransferGridTest, AProductPickedInTheGridTakesItsUnitThePriceOfTheTableAndAQuantity)
{
    enum Column { Code = 0, Description = 1 };
    window->Novo();
    // A scan of 0 pieces creates the one item row that the cases then change. It starts on the
    // trousers, so the first case, a shirt, is a real change of product.
    ASSERT_EQ(window->document().ScanCode(QStringLiteral("002"), QStringLiteral("0")), TransferDocument::Scan::Added);
    // The cases alternate between shirt and trousers, so each choice differs from the product
    // before it and has to fetch a new price. The lower-case "calça jeans" shows that capitals do
    // not matter.
    const struct {
        const char* table;
        Column column;
        const char* text;
        int product;
        double price;
        const char* unit;
    } cases[] = {
        {"A", Code, "001", shirt, 10, "PÇ"},
        {"C", Description, "calça jeans", trousers, 20, "UN"},
        {"P", Code, "001", shirt, 6.5, "PÇ"}, // "CUSTO"
        {"P", Description, "CALÇA JEANS", trousers, 15, "UN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.table), QString::fromUtf8(c.text)).toStdString());
        window->document().transfer().field(QStringLiteral("TP_TABELA")).setValue(QLatin1String(c.table));
        // Column 3 is the quantity. Setting it to 0 again forces each choice to put a 1 there, as
        // the stored item is expected to show.
        ASSERT_TRUE(window->grdItens()->model()->setData(window->grdItens()->model()->index(0, 3), QStringLiteral("0")));
        QComboBox* picker = openPicker(0, c.column);
        ASSERT_NE(picker, nullptr);
        leave(picker, QString::fromUtf8(c.text));
        // The comparison covers the whole table: the item's product was replaced, and no second
        // row was added. With one piece, the total equals the unit price.
        EXPECT_EQ(storedItems(), (QMap<int, QList<double>>{{c.product, {1, c.price, c.price}}}));
        EXPECT_EQ(storedUnit(), QString::fromUtf8(c.unit));
        EXPECT_DOUBLE_EQ(header("VL_TOTAL").toDouble(), c.price);
        EXPECT_EQ(header("NR_ITENS").toInt(), 1);
        // The code cell has to follow the product even when it was chosen through the description
        // cell.
        EXPECT_EQ(window->grdItens()->model()->index(0, Code).data().toString(),
                  c.product == shirt ? QStringLiteral("001") : QStringLiteral("002"));
    }

    // Only the active products are offered, in the order of the cell; a
    // text naming none of them, the inactive product's code included,
    // leaves the item as it was.
    QComboBox* codes = openPicker(0, Code);
    ASSERT_NE(codes, nullptr);
    EXPECT_EQ(offered(codes), (QStringList{QStringLiteral("001"), QStringLiteral("002")}));
    leave(codes, QStringLiteral("003"));
    QComboBox* descriptions = openPicker(0, Description);
    ASSERT_NE(descriptions, nullptr);
    // This picker is sorted by description, so the trousers come before the shirt, the reverse of
    // the code picker.
    EXPECT_EQ(offered(descriptions), (QStringList{QStringLiteral("CALÇA JEANS"), QStringLiteral("CAMISA POLO AZUL MARINHO")}));
    // The beginning of a description is not enough: the text has to name a product completely, or
    // the item keeps what it had.
    leave(descriptions, QStringLiteral("CAMISA"));
    // The item is still what the last case left: one pair of trousers at its cost of 15.
    EXPECT_EQ(storedItems(), (QMap<int, QList<double>>{{trousers, {1, 15, 15}}}));
}

class TransferPrintingTest : public TransferTest {
protected:
    void SetUp() override
    {
        TransferTest::SetUp();
        // The receipt printer is pointed at a file in the temporary folder, so the bytes sent to
        // it can be read back.
        sistema->ReceiptPrinter.name = folder.filePath(QStringLiteral("lp0"));
        window = std::make_unique<movTransferencias>(modules);
        ASSERT_TRUE(window->isReady());
        // Takes the place of the report viewer: it notes the layout's name and writes the report
        // to a PDF in the folder, so no test waits for a window to be closed.
        window->showReport = [this](const ReportLayout& layout, const ReportDataSource* source) {
            shownReports << layout.name;
            ASSERT_TRUE(WriteViewedReport(*sistema, layout, source, folder.filePath(QStringLiteral("relatorio.pdf"))).ok);
        };
    }

    QByteArray printed()
    {
        QFile device(sistema->ReceiptPrinter.name);
        // If nothing was printed the file may not exist, and that counts as empty output rather
        // than an error.
        return device.open(QIODevice::ReadOnly) ? device.readAll() : QByteArray();
    }

    // Declared before the window, so it is destroyed after it and the files outlive whatever the
    // window still does with them.
    QTemporaryDir folder;
    std::unique_ptr<movTransferencias> window;
    QStringList shownReports;
};

TEST_F(TransferPrintingTest, TheTicketMatchesTheSlipPrintersGoldenFile)
{
    // The time of day is fixed as well as the day, so that output depending on the clock is the
    // same on each run.
    clock.setNow(QDateTime(QDate(2026, 12, 15), QTime(16, 42, 9)));
    window->Novo();
    window->document().transfer().field(QStringLiteral("ID_ESTOQUE_ENTRADA")).setValue(4);
    for (const auto& [code, quantity] : {std::pair{"001", "1,5"}, {"002", "2,5"}, {"001", "1"}}) {
        window->edtCodigo()->setText(QLatin1String(code));
        window->edtQuantidade()->setText(QLatin1String(quantity));
        EXPECT_EQ(window->Escanear(), TransferDocument::Scan::Added);
    }
    // After a scan the quantity box goes back to 1, so a quantity typed for one product is not
    // applied to the next.
    EXPECT_EQ(window->edtQuantidade()->text(), QStringLiteral("1"));
    EXPECT_EQ(window->edtItens()->text(), QStringLiteral("4")); // 2,5 and 2,5 count 2 each
    // The two shirt scans add up to 2,5, so the total is 2.5 x 10 + 2.5 x 25 = 87.50.
    EXPECT_EQ(window->edtValorTotal()->text(), QStringLiteral("87,50"));

    // Printing before confirmation only shows a message. Nothing reaches the printer file, so the
    // comparison below sees the output of the second attempt alone.
    window->Imprimir();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("A TRANSFERÊNCIA deve ser confirmada antes da impressão")});
    EXPECT_TRUE(printed().isEmpty());
    window->Confirmar();
    window->Imprimir();

    QFile golden(QStringLiteral(PDV_SOURCE_DIR "/tests/stock/golden/transferencia.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // The comparison is byte for byte, so printer control codes, spacing and character encoding
    // count as much as the words.
    EXPECT_EQ(printed(), golden.readAll());
    // Printing marks the waiting transfer issued, both in the table and in the window's own
    // situation box.
    EXPECT_EQ(header("TP_SITUACAO").toString(), QStringLiteral("E"));
    EXPECT_EQ(window->edtSituacao()->text(), QStringLiteral("Emitida"));
}

TEST_F(TransferPrintingTest, PrintingMarksOnlyAWaitingTransferIssued)
{
    const struct {
        const char* before;
        // Pointing to the window's methods lets the same steps run for the three ways of printing:
        // the matrix printer, the general command and the form.
        void (movTransferencias::*print)();
        const char* after;
    } cases[] = {
        {"A", &movTransferencias::ImprimirMatricial, "E"},
        {"A", &movTransferencias::Imprimir, "E"},
        {"A", &movTransferencias::ImprimirFormulario, "E"},
        // A cancelled transfer printed again stays cancelled: the head
        // office must not take it as issued.
        {"X", &movTransferencias::ImprimirMatricial, "X"},
        {"X", &movTransferencias::Imprimir, "X"},
        {"X", &movTransferencias::ImprimirFormulario, "X"},
        {"E", &movTransferencias::ImprimirMatricial, "E"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        window->Novo();
        window->document().transfer().field(QStringLiteral("ID_ESTOQUE_ENTRADA")).setValue(4);
        window->Confirmar();
        // A new transfer is confirmed as waiting, and the before state is reached through the
        // window's own commands. A transfer is issued by printing it once, so the "E" case is
        // really a second printing.
        if (QLatin1String(c.before) == QLatin1String("X"))
            window->CancelarTransferencia();
        if (QLatin1String(c.before) == QLatin1String("E"))
            window->ImprimirMatricial();
        ASSERT_EQ(header("TP_SITUACAO").toString(), QLatin1String(c.before));
        ((*window).*(c.print))();
        EXPECT_EQ(header("TP_SITUACAO").toString(), QLatin1String(c.after));
    }
    // Checked once after all the cases: a confirmed transfer prints in any of these situations
    // without a question or a warning.
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(TransferPrintingTest, TheMatrixRouteMarksAWaitingTransferIssuedEvenWithChangesPending)
{
    window->Novo();
    window->document().transfer().field(QStringLiteral("ID_ESTOQUE_ENTRADA")).setValue(4);
    window->edtCodigo()->setText(QStringLiteral("001"));
    window->Escanear();
    // The scan stored its item but left the header in edit, which is the state in which Imprimir
    // refuses to print.
    ASSERT_EQ(window->document().transfer().state(), Dataset::State::Edit);
    window->ImprimirMatricial();
    // The matrix route does not ask for confirmation first. It prints and stores 'E' although the
    // transfer was still being edited.
    EXPECT_EQ(header("TP_SITUACAO").toString(), QStringLiteral("E"));
    EXPECT_FALSE(printed().isEmpty());
}

TEST_F(TransferPrintingTest, TheA4FormShowsTheTransferAndItsTotals)
{
    PDV_REQUIRE_PDF_TEXT();
    // The company name is set before anything is printed, so the form does not depend on what the
    // base fixture stored.
    ASSERT_TRUE(sql(QStringLiteral("UPDATE SIS_EMPRESA SET TX_NOME = 'LOJA MODELO'")));
    window->Novo();
    window->document().transfer().field(QStringLiteral("ID_ESTOQUE_ENTRADA")).setValue(4);
    window->document().transfer().field(QStringLiteral("ID_HISTORICO")).setValue(1);
    window->document().transfer().field(QStringLiteral("TL_OBSERVACOES")).setValue(QStringLiteral("Entregar pela manhã"));
    for (const auto& [code, quantity] : {std::pair{"001", "1,5"}, {"002", "2,5"}}) {
        window->edtCodigo()->setText(QLatin1String(code));
        window->edtQuantidade()->setText(QLatin1String(quantity));
        window->Escanear();
    }
    window->Confirmar();
    window->ImprimirFormulario();

    // The form goes through showReport exactly once and under this layout name. The PDF read next
    // was written by the fixture's replacement viewer.
    ASSERT_EQ(shownReports, QStringList{QStringLiteral("Transferência de Produtos")});
    const QString text = PdfText(folder.filePath(QStringLiteral("relatorio.pdf")));
    // The item lines carry quantity, unit, price and total in that order: 1,5 x 10,00 = 15,00 and
    // 2,5 x 25,00 = 62,50. The last line gives 2 + 2 = 4 pieces by half-to-even rounding and 77,50
    // in money.
    for (const char* expected :
         {"TRANFERÊNCIA DE PRODUTOS", "TRANSFRÊNCIA Nº 00001", "EMISSÃO: 15/12/2026", "Estoque Saída: LOJA",
          "Estoque Entrada: DEPÓSITO", "Histórico: REPOSIÇÃO", "Entregar pela manhã",
          "001 CAMISA POLO AZUL MARINHO 1,5 PÇ 10,00 15,00", "002 CALÇA JEANS 2,5 UN 25,00 62,50", "TOTAL: 4 77,50"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    }
    EXPECT_EQ(header("TP_SITUACAO").toString(), QStringLiteral("E"));
}

} // namespace
} // namespace pdv::test
