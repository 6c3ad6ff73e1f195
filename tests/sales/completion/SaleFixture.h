/*
 * Prepares a database, a fixed clock and a printer that is really a file, so that finishing and
 * printing a sale give the same result on each run. Tests first write rows with addSale, addItem
 * and addReceivable, then call openSale to load them, and afterwards read results with storedSale
 * or readFile. The order matters: openSale reads the sale once, so later changes to its row need
 * another call. The helpers store the amounts they are given and compute none, so a test has to
 * pass totals that agree with each other.
 */
#pragma once

#include "../../data/StoreFixture.h"
#include "ScriptedDialogs.h"

#include "data/dtmSistema.h"

#include <QFile>

namespace pdv::test {

// A shop ready to finish and print sales: the store configuration with its
// price-table names, one point of sale (header, footer, default customer 1,
// voucher validity), a payment form per case, products, and sales written
// straight into the database and then read into the sale datasets, as the
// sales management or "Reimprimir Venda" opens a saved sale.
class SaleFixture : public StoreFixture {
protected:
    static constexpr int DefaultCustomer = 1;
    static constexpr int Cash = 1;      // "DINHEIRO"
    static constexpr int Card = 2;      // "CARTAO" with its due date printed
    static constexpr int Employee = 3;  // "CONTA FUNCIONÁRIO"
    static constexpr int Booklet = 4;   // "CREDIÁRIO": needs a registered customer

    void SetUp() override
    {
        StoreFixture::SetUp();
        // Fixes "today" to the day addSale uses for DT_VENDA. Expected payment dates, and whether
        // a receivable is due now or later, depend on it.
        clock.setNow(QDateTime(QDate(2026, 3, 9), QTime(14, 5, 7)));
        configure({{"TX_TABELA_A", QStringLiteral("VAREJO")}, {"TX_TABELA_B", QStringLiteral("ATACADO")}});
        addPointOfSale({{"TX_CABECALHO", QStringLiteral("LOJA CENTRAL - RUA DAS FLORES, 10")},
                        {"TX_RODAPE", QStringLiteral("OBRIGADO PELA PREFERÊNCIA")},
                        {"ID_CLIENTE", DefaultCustomer},
                        {"NR_VALIDADE_VALE", 30},
                        {"ID_FORMA_CREDIARIO", Booklet}});
        addCustomer(DefaultCustomer, QStringLiteral("CONSUMIDOR"), QVariant());
        addForm(Cash, QStringLiteral("DINHEIRO"));
        addForm(Card, QStringLiteral("CARTÃO DE CRÉDITO VISA"), {{"TP_IMPRESSAO", QStringLiteral("S")}});
        addForm(Employee, QStringLiteral("CONTA FUNCIONÁRIO"));
        addForm(Booklet, QStringLiteral("CREDIÁRIO"), {{"TP_CLIENTE", QStringLiteral("S")}});
        addSalesperson(7, QStringLiteral("MARIA APARECIDA DOS SANTOS OLIVEIRA"));
        // The ids are kept because items refer to products by id, while "17" and "1234" are the
        // codes that belong to the product.
        pen = addProduct(QStringLiteral("17"), QString(), 2.5, {{"TX_DESCRICAO", QStringLiteral("CANETA AZUL ESFEROGRAFICA")}});
        shirt = addProduct(QStringLiteral("1234"), QString(), 60.0,
                           {{"TX_DESCRICAO", QStringLiteral("CAMISA POLO MASCULINA")},
                            {"TX_DESCRICAO_REDUZIDA", QStringLiteral("CAMISA POLO AZUL MARINHO")}});
        // Comes after the configuration, forms and products above, so that what it opens can
        // include them.
        openForSales();
        // Holds the customers inserted so far. A test that adds or changes one and needs it in
        // this dataset has to refresh it.
        ASSERT_TRUE(controller->tblClientes.open());

        // A file in the test's own folder takes the place of the printer device, so the bytes that
        // were printed can be read back.
        sistema->ReceiptPrinter.name = programFolder.filePath(QStringLiteral("lp0"));
        sistema->ReceiptPrinter.lineFeeds = 2;
        sistema->ReceiptPrinter.copies = 1;
        sistema->ReceiptPrinter.cut = QStringLiteral("N");
        sistema->ReceiptPrinter.type = QStringLiteral("M");
        // With "N" a counter sale finishes without a question or a receipt; tests about printing
        // choose another value.
        sistema->ReceiptPrinter.printing = QStringLiteral("N");
    }

    void addForm(int id, const QString& description, Columns columns = {})
    {
        ASSERT_TRUE(insert(QStringLiteral("CTR_FORMASRECEBIMENTO"), {{"ID_FORMARECEBIMENTO", id},
                                                                   {"TX_DESCRICAO", description},
                                                                   {"TP_SITUACAO", QStringLiteral("A")}}));
        // A column name cannot be a bound parameter, so it is put into the SQL text, while the
        // value is bound.
        for (const auto& [name, v] : columns)
            ASSERT_TRUE(sql(QStringLiteral("UPDATE CTR_FORMASRECEBIMENTO SET %1 = ? WHERE ID_FORMARECEBIMENTO = ?")
                                .arg(QString::fromLatin1(name)),
                            {v, id}));
    }

    // A waiting sale of 9 March 2026 with `columns` on top of its defaults.
    int addSale(const QString& code, Columns columns = {})
    {
        const int id = ++m_lastSale;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function must
        // return the id.
        EXPECT_TRUE(insert(QStringLiteral("STR_VENDAS"), {{"ID_VENDA", id},
                                                         {"CD_VENDA", code},
                                                         {"ID_SERIE", 1},
                                                         {"DT_VENDA", QDateTime(QDate(2026, 3, 9), QTime())},
                                                         {"TP_SITUACAO", QStringLiteral("A")},
                                                         {"TP_TABELA", QStringLiteral("A")},
                                                         {"ID_CLIENTE", DefaultCustomer},
                                                         {"ID_FORMARECEBIMENTO", Cash},
                                                         {"ID_CENTROCUSTO", 1}}));
        for (const auto& [name, v] : columns)
            EXPECT_TRUE(
                sql(QStringLiteral("UPDATE STR_VENDAS SET %1 = ? WHERE ID_VENDA = ?").arg(QString::fromLatin1(name)), {v, id}));
        return id;
    }

    // `discount` is a percentage and `total` is the line's final amount: 21 at 60,00 with 5 % off
    // is passed as 1197,00. A returned item has a negative quantity and total.
    void addItem(int sale, int product, double quantity, double unit, double discount, double total)
    {
        ASSERT_TRUE(insert(QStringLiteral("STR_VENDAS_PRODUTOS"), {{"ID_ITEM", ++m_lastItem},
                                                                  {"ID_VENDA", sale},
                                                                  {"ID_PRODUTO", product},
                                                                  {"NR_QUANTIDADE", quantity},
                                                                  {"VL_UNITARIO", unit},
                                                                  {"PR_DESCONTO", discount},
                                                                  {"VL_TOTAL", total}}));
    }

    // The receivable starts open, with status "A". Without a debitCode the column is NULL, which a
    // finish fills in; a given code stands for one typed by the cashier.
    void addReceivable(int sale, int form, const QDate& due, double value, const QString& debitCode = {})
    {
        ASSERT_TRUE(insert(QStringLiteral("CTR_RECEBIMENTOS"), {{"ID_RECEBIMENTO", ++m_lastReceivable},
                                                               {"ID_LANCAMENTO", sale},
                                                               {"TP_LANCAMENTO", QStringLiteral("STR")},
                                                               {"TP_RECEBIMENTO", QStringLiteral("R")},
                                                               {"TP_SITUACAO", QStringLiteral("A")},
                                                               {"DT_VENCIMENTO", QDateTime(due, QTime())},
                                                               {"VL_DOCUMENTO", value},
                                                               {"ID_FORMA_DEBITO", form},
                                                               {"CD_DEBITO", debitCode.isEmpty() ? QVariant() : debitCode}}));
    }

    // Reads the sale into the sale datasets, as a new screen would.
    void openSale(int id)
    {
        Dataset& sales = store->tblVendas;
        sales.close();
        sales.setSql(QStringLiteral("SELECT * FROM STR_VENDAS WHERE ID_VENDA = :ID_VENDA"));
        sales.setParam(QStringLiteral("ID_VENDA"), id);
        ASSERT_TRUE(sales.open());
        ASSERT_EQ(sales.recordCount(), 1);
    }

    // Asks the database and not tblVendas, so it shows what was really stored.
    QVariant storedSale(int id, const char* column)
    {
        return stored(QStringLiteral("STR_VENDAS"), QString::fromLatin1(column), QStringLiteral("ID_VENDA"), id);
    }

    // A missing file and an empty one both give an empty array, so callers that need to tell them
    // apart must check for the file itself.
    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    ScriptedDialogs dialogs;
    // Product ids, set in SetUp; 0 until then.
    int pen = 0;
    int shirt = 0;

private:
    // Raised before use, so the first ids are 101, 501 and 901. The distant starts keep the ids of
    // sales, items and receivables from coinciding in a test.
    int m_lastSale = 100;
    int m_lastItem = 500;
    int m_lastReceivable = 900;
};

} // namespace pdv::test
