/*
 * Builds a stored sale with its customer and payment forms, reopened in edit, and offers helpers
 * to vary it. SetUp inserts the reference rows, opens the tables and then fills the sale; the term
 * helpers insert a term and at once point the sale at it. Receivables are written through the
 * dataset but read back by a separate SELECT, so what stored() returns is what reached the
 * database, not what the dataset holds in memory. The helpers assert inside void functions, so a
 * failed assertion ends the helper but not the test that called it.
 */
#pragma once

#include "../../data/StoreFixture.h"

#include "data/dtmController.h"
#include "sales/SalePayment.h"

#include <QDate>
#include <vector>

namespace pdv::test {

// A point of sale whose store-credit form is StoreCreditForm (receiving
// account StoreCreditAccount), a customer, a cash form, and one sale in
// edit as the sale screen keeps it: sold on SaleDate, cash date CashDate.
// Terms and cash accounts are added by the tests that need them.
class PaymentFixture : public StoreFixture {
protected:
    static constexpr int CashForm = 1;
    static constexpr int StoreCreditForm = 3;
    static constexpr int StoreCreditAccount = 81;
    // Goes to the sale's ID_CONTA_CREDITO, while StoreCreditAccount goes to the column of the same
    // name on the point of sale. The different numbers tell which of the two a result came from.
    static constexpr int ReceivingAccount = 11;
    // One day after CashDate, so a result that took the wrong one of the two dates shows a
    // different day.
    static inline const QDate SaleDate {2026, 12, 14};
    static inline const QDate CashDate {2026, 12, 13};

    void SetUp() override
    {
        StoreFixture::SetUp();
        configure();
        addPointOfSale({{"ID_FORMA_CREDIARIO", StoreCreditForm}, {"ID_CONTA_CREDITO", StoreCreditAccount}});
        addCustomer(5, QStringLiteral("MARIA"), 55);
        addPaymentForm(CashForm, QStringLiteral("DINHEIRO"), QStringLiteral("A"), QStringLiteral("01"));
        addPaymentForm(StoreCreditForm, QStringLiteral("CREDIARIO"), QStringLiteral("A"), QStringLiteral("05"));
        // Opened after the inserts above, so the customer and both forms are there to be read. A
        // test that inserts more forms later has to refresh the table itself.
        ASSERT_TRUE(controller->tblClientes.open());
        ASSERT_TRUE(controller->tblFormasRecebimento.open());
        openForSales();
        ASSERT_TRUE(sales().append());
        setSale("DT_VENDA", SaleDate.startOfDay());
        setSale("DT_CAIXA", CashDate.startOfDay());
        setSale("ID_CLIENTE", 5);
        setSale("ID_FORMARECEBIMENTO", CashForm);
        setSale("ID_CONTA_CREDITO", ReceivingAccount);
        setSale("VL_TOTAL", 100.0);
        // Posting writes the sale before any receivable is added to it; the edit that follows puts
        // the dataset back in the state the tests start from.
        ASSERT_TRUE(sales().post());
        ASSERT_TRUE(sales().edit());
    }

    Dataset& sales() { return store->tblVendas; }
    Dataset& receivables() { return store->tblVendasRecebimentos; }

    // Writes one field of the current sale and leaves it unposted. From Browse it first enters
    // edit, so it also works after the sale has been posted; in any other state it writes to the
    // pending row, which is how SetUp fills the row it has just appended.
    void setSale(const char* field, const QVariant& v)
    {
        if (sales().state() == Dataset::State::Browse) {
            ASSERT_TRUE(sales().edit());
        }
        ASSERT_TRUE(sales().field(QString::fromLatin1(field)).setValue(v));
    }

    // The fiscal code is a QVariant so that a test can store NULL as well as blank text.
    void addPaymentForm(int id, const QString& name, const QString& situation, const QVariant& fiscalCode)
    {
        ASSERT_TRUE(insert(QStringLiteral("CTR_FORMASRECEBIMENTO"), {{"ID_FORMARECEBIMENTO", id},
                                                                     {"TX_DESCRICAO", name},
                                                                     {"TP_SITUACAO", situation},
                                                                     {"CD_FORMARECEBIMENTO", fiscalCode}}));
    }

    // A term "P" with one instalment per entry of `days`; the sale's term.
    void useInstalmentTerm(std::initializer_list<int> days, int id = 20)
    {
        ASSERT_TRUE(insert(QStringLiteral("CTR_PRAZOSRECEBIMENTO"), {{"ID_PRAZORECEBIMENTO", id},
                                                                     {"TX_DESCRICAO", QStringLiteral("PARCELADO")},
                                                                     {"TP_PRAZO", QStringLiteral("P")},
                                                                     {"NR_PARCELAS", static_cast<int>(days.size())},
                                                                     {"TP_SITUACAO", QStringLiteral("A")}}));
        // The columns count from 1, so n is raised before use: {0, 30, 60} gives NR_PARCELAS 3 and
        // NR_PRAZO_1 = 0, NR_PRAZO_2 = 30, NR_PRAZO_3 = 60. A column name cannot be a bound
        // parameter, so it is put into the text.
        int n = 0;
        for (int d : days)
            ASSERT_TRUE(sql(QStringLiteral("UPDATE CTR_PRAZOSRECEBIMENTO SET NR_PRAZO_%1 = ? WHERE ID_PRAZORECEBIMENTO = ?")
                                .arg(++n),
                            {d, id}));
        setSale("ID_PRAZORECEBIMENTO", id);
    }

    // A term "F" due on `day` of the next month; the sale's term.
    void useFixedDayTerm(int day, int id = 30)
    {
        // The default id differs from that of the instalment term, so one test can create both;
        // the helper called last decides the sale's term.
        ASSERT_TRUE(insert(QStringLiteral("CTR_PRAZOSRECEBIMENTO"), {{"ID_PRAZORECEBIMENTO", id},
                                                                     {"TX_DESCRICAO", QStringLiteral("DIA FIXO")},
                                                                     {"TP_PRAZO", QStringLiteral("F")},
                                                                     {"NR_DIA", day},
                                                                     {"TP_SITUACAO", QStringLiteral("A")}}));
        setSale("ID_PRAZORECEBIMENTO", id);
    }

    void addCashAccount(int id, int chartAccount, const QVariant& lastBooklet)
    {
        ASSERT_TRUE(insert(QStringLiteral("CTR_CONTASCAIXA"), {{"ID_CONTACAIXA", id},
                                                               {"TX_DESCRICAO", QStringLiteral("CAIXA")},
                                                               {"ID_PLANOCONTA", chartAccount},
                                                               {"CD_DOCUMENTO", lastBooklet}}));
    }

    // A receivable of the sale written through the dataset.
    void addReceivable(double value, const QDate& due, const QString& situation = QStringLiteral("A"))
    {
        ASSERT_TRUE(receivables().append());
        receivables().field(QStringLiteral("VL_DOCUMENTO")).setFloat(value);
        receivables().field(QStringLiteral("DT_VENCIMENTO")).setDateTime(due.startOfDay());
        receivables().field(QStringLiteral("TP_SITUACAO")).setString(situation);
        // Situation "B" also gets a received amount equal to the full value. For other situations
        // VL_RECEBIMENTO is not set here.
        if (situation == QLatin1String("B"))
            receivables().field(QStringLiteral("VL_RECEBIMENTO")).setFloat(value);
        ASSERT_TRUE(receivables().post());
    }

    // One stored receivable of the sale, read back from the database.
    struct Stored {
        // Values are converted from QVariant, so a NULL column reads as 0, an invalid date or an
        // empty text. A test that must tell NULL from zero has to query the column itself.
        double value = 0;
        QDate due;
        QString situation;
        double received = 0;
        QDate receivedOn;
        int instalment = 0;
        int instalments = 0;
        QString debitCode;
        QString creditCode;
        QVariantMap cheque;
    };

    // The sale's receivables as stored, in due-date order.
    std::vector<Stored> stored()
    {
        // Reads the table, so a receivable that is not yet posted does not appear. ID_RECEBIMENTO
        // breaks ties, which keeps the order fixed when two receivables share a due date.
        const auto rows = sistema->connection().select(
            QStringLiteral("SELECT * FROM CTR_RECEBIMENTOS WHERE ID_LANCAMENTO = ? AND TP_LANCAMENTO = 'STR' "
                           "ORDER BY DT_VENCIMENTO, ID_RECEBIMENTO"),
            {sales().value(QStringLiteral("ID_VENDA"))});
        std::vector<Stored> result;
        // A failed SELECT gives the same empty list as a sale without receivables, so check the
        // size before indexing the result.
        if (!rows)
            return result;
        for (int i = 0; i < rows->rows.size(); ++i) {
            auto v = [&](const char* c) { return rows->value(i, QString::fromLatin1(c)); };
            Stored s;
            s.value = v("VL_DOCUMENTO").toDouble();
            s.due = v("DT_VENCIMENTO").toDate();
            s.situation = v("TP_SITUACAO").toString();
            s.received = v("VL_RECEBIMENTO").toDouble();
            s.receivedOn = v("DT_RECEBIMENTO").toDate();
            s.instalment = v("NR_PARCELA").toInt();
            s.instalments = v("NR_PARCELAS").toInt();
            s.debitCode = v("CD_DEBITO").toString();
            s.creditCode = v("CD_CREDITO").toString();
            for (const char* c : {"TX_BANCO", "TX_AGENCIA", "TX_CONTA", "TX_CHEQUE", "TX_EMITENTE", "TX_DOCUMENTO"})
                s.cheque.insert(QString::fromLatin1(c), v(c));
            result.push_back(s);
        }
        return result;
    }

    // Keeps the order of stored(), so comparing the whole vector checks the count, the order and
    // each amount at once.
    std::vector<double> storedValues()
    {
        std::vector<double> values;
        for (const Stored& s : stored())
            values.push_back(s.value);
        return values;
    }
};

} // namespace pdv::test
