/*
 * Fills the database of StoreFixture with the rows the cash windows read, so that a test states
 * just the values it cares about. SetUp() inserts the cost centre and the stock, openShop() then
 * adds the point of sale that refers to them and refreshes the store module, and the add helpers
 * place movements on `day` and CostCentre by default. The tests construct their window after these
 * calls. A failed ASSERT inside a helper marks the test as failed but leaves just the helper, so
 * the calling test goes on.
 */
#pragma once

#include "../data/StoreFixture.h"

#include "data/dtmController.h"

#include <QDate>
#include <QTest>
#include <QWidget>

namespace pdv::test {

// A shop with one point of sale (ID_PONTOVENDA 1) on cost centre 7
// "LOJA CENTRO" and stock 1, and small helpers that add the day's
// movements the cash windows total: sales with their items and
// receivables, payment forms, salespeople, expenses.
class CashFixture : public StoreFixture {
protected:
    // Tests use CostCentre + 1 for movements that must stay out of the totals.
    static constexpr int CostCentre = 7;
    const QDate day{2026, 12, 15}; // the fixture clock's today

    void SetUp() override
    {
        // The base class has to be set up first, since the inserts below need its database.
        StoreFixture::SetUp();
        ASSERT_TRUE(insert(QStringLiteral("CTR_CENTROSCUSTO"), {{"ID_CENTROCUSTO", CostCentre},
                                                                {"TX_TITULO", QStringLiteral("LOJA CENTRO")},
                                                                {"TP_SITUACAO", QStringLiteral("A")}}));
        ASSERT_TRUE(insert(QStringLiteral("STR_ESTOQUES"), {{"ID_ESTOQUE", 1},
                                                            {"TX_DESCRICAO", QStringLiteral("ESTOQUE LOJA")},
                                                            {"TP_SITUACAO", QStringLiteral("A")}}));
    }

    // The point of sale with its cost centre, stock and `columns`, current
    // in the store module, in `mode`.
    void openShop(Columns columns = {}, const QString& mode = QStringLiteral("LOJA"))
    {
        // Both ids refer to the rows inserted by SetUp() and must stay equal to them.
        addPointOfSale({{"ID_CENTROCUSTO", CostCentre}, {"ID_ESTOQUE", 1}});
        // A column name cannot be bound as a parameter, so it is put into the SQL text while its
        // value is bound. There is no WHERE clause: the update reaches every point of sale in the
        // table.
        for (const auto& [name, v] : columns)
            ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PONTOSVENDA SET %1 = ?").arg(QString::fromLatin1(name)), {v}));
        // The updates bypass the store module, so its current row is read again before a window
        // uses it.
        ASSERT_TRUE(store->tblPontosVenda.refresh());
        store->PointOfSaleMode = mode;
    }

    // The first moment of the day in local time, the form in which the helpers store their dates.
    static QDateTime at(const QDate& date) { return date.startOfDay(); }

    // Shows `window` off screen as the active window, so that focus moves
    // as at the counter.
    static void showActive(QWidget& window)
    {
        // Activation is requested from the window system and arrives later, so the helper waits
        // for it, up to a time limit.
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void addPaymentForm(int id, const QString& description)
    {
        ASSERT_TRUE(insert(QStringLiteral("CTR_FORMASRECEBIMENTO"),
                           {{"ID_FORMARECEBIMENTO", id}, {"TX_DESCRICAO", description}, {"TP_SITUACAO", QStringLiteral("A")}}));
    }

    // Tests fill this by position, so a field added or moved in the middle shifts their values. An
    // empty `{}` gives a null seller or, for cashDate, the fixture's day.
    struct Sale {
        int id;
        QString code;
        QString order;
        QString kind = QStringLiteral("C");
        QString state = QStringLiteral("E");
        double total = 0;
        double discount = 0;
        QVariant seller {};
        int items = 0;
        QDate cashDate {};
        int costCentre = CostCentre;
    };

    // Writes the sale's own row and nothing else: `items` goes to NR_ITENS as given and is not
    // compared with the rows of addSaleItem(), and payments need addReceivable().
    void addSale(const Sale& s)
    {
        ASSERT_TRUE(insert(QStringLiteral("STR_VENDAS"),
                           {{"ID_VENDA", s.id},
                            {"CD_VENDA", s.code},
                            {"CD_PEDIDO_CLIENTE", s.order},
                            {"TP_VENDA", s.kind},
                            {"TP_SITUACAO", s.state},
                            {"VL_TOTAL", s.total},
                            {"PR_DESCONTO", s.discount},
                            {"ID_VENDEDOR", s.seller},
                            {"NR_ITENS", s.items},
                            {"DT_CAIXA", at(s.cashDate.isValid() ? s.cashDate : day)},
                            {"ID_CENTROCUSTO", s.costCentre}}));
    }

    // The quantity may be fractional, as for 1.5 of fabric, or negative for a returned product.
    // Stock and sale totals are not touched.
    void addSaleItem(int sale, int product, double quantity, const QString& kind = QStringLiteral("P"))
    {
        ASSERT_TRUE(insert(QStringLiteral("STR_VENDAS_PRODUTOS"), {{"ID_ITEM", sistema->NextKey(QStringLiteral("STR_VENDAS_PRODUTOS"))},
                                                                   {"ID_VENDA", sale},
                                                                   {"ID_PRODUTO", product},
                                                                   {"NR_QUANTIDADE", quantity},
                                                                   {"TP_PRODUTO", kind}}));
    }

    // A receivable issued on `issued` (the fixture's day when invalid) in
    // the payment form `form`, for document `document` of origin `origin`.
    void addReceivable(int document, int form, double amount, const QString& origin = QStringLiteral("STR"),
                       QDate issued = {})
    {
        // The cost centre is fixed here, unlike in addSale() and addExpense(). ID_LANCAMENTO means
        // a sale only together with its origin, so the same number may occur under another one.
        ASSERT_TRUE(insert(QStringLiteral("CTR_RECEBIMENTOS"),
                           {{"ID_RECEBIMENTO", sistema->NextKey(QStringLiteral("CTR_RECEBIMENTOS"))},
                            {"TP_RECEBIMENTO", QStringLiteral("R")},
                            {"TP_LANCAMENTO", origin},
                            {"ID_LANCAMENTO", document},
                            {"ID_FORMA_DEBITO", form},
                            {"VL_DOCUMENTO", amount},
                            {"DT_EMISSAO", at(issued.isValid() ? issued : day)},
                            {"ID_CENTROCUSTO", CostCentre}}));
    }

    void addExpense(const QString& description, double amount, QDate paid = {}, int costCentre = CostCentre)
    {
        // One date serves as due date and payment date, and one amount as document and paid value,
        // so a total comes out the same whichever column it uses.
        const QDateTime when = at(paid.isValid() ? paid : day);
        ASSERT_TRUE(insert(QStringLiteral("CTR_PAGAMENTOS"),
                           {{"ID_PAGAMENTO", sistema->NextKey(QStringLiteral("CTR_PAGAMENTOS"))},
                            {"TP_PAGAMENTO", QStringLiteral("R")},
                            {"TP_SITUACAO", QStringLiteral("B")},
                            {"TX_DESCRICAO", description},
                            {"VL_DOCUMENTO", amount},
                            {"VL_PAGAMENTO", amount},
                            {"DT_VENCIMENTO", when},
                            {"DT_PAGAMENTO", when},
                            {"ID_CENTROCUSTO", costCentre}}));
    }

    // Reads the table itself and not the store module's row, so it shows what was really saved.
    // The column name goes into the SQL text unquoted.
    QVariant pointOfSaleValue(const char* column)
    {
        return value(QStringLiteral("SELECT %1 FROM STR_PONTOSVENDA WHERE ID_PONTOVENDA = 1").arg(QLatin1String(column)));
    }
};

} // namespace pdv::test
