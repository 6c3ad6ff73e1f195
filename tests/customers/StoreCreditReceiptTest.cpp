#include "../data/StoreFixture.h"

#include "customers/InstalmentCharges.h"
#include "customers/StoreCreditReceipts.h"
#include "customers/movCrediario.h"
#include "data/dtmController.h"
#include "platform/ui/DatasetTableModel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

namespace pdv::test {
namespace {

Currency money(double value)
{
    return Currency::fromDouble(value);
}

// ---- The charges of a receipt, without the database ----

TEST(InstalmentChargesTest, LateReceiptsPayFineAndInterestAndReceiptsByTheDueDateGetTheDiscount)
{
    const QDate due(2026, 5, 10);
    struct Case {
        const char* what;
        QDate cashDate;
        double fee;
        double storedDiscount, storedFine, storedInterest;
        double discount, fine, interest, received;
    };
    const Case cases[] = {
        {"five days late", QDate(2026, 5, 15), 0, 0, 0, 0, 0, 2.00, 1.65, 103.65},
        {"late, the fixed discount is not given", QDate(2026, 5, 11), 0, 0, 0, 0, 0, 2.00, 0.33, 102.33},
        {"on the due date", due, 0, 0, 0, 0, 3.00, 0, 0, 97.00},
        {"before the due date", QDate(2026, 5, 2), 0, 0, 0, 0, 3.00, 0, 0, 97.00},
        {"the fee is added to every receipt", QDate(2026, 5, 15), 1.50, 0, 0, 0, 0, 2.00, 1.65, 105.15},
        {"late keeps the stored discount", QDate(2026, 5, 15), 0, 0.40, 0, 0, 0.40, 2.00, 1.65, 103.25},
        {"early keeps the stored fine and interest", due, 0, 0, 0.10, 0.20, 3.00, 0.10, 0.20, 97.30},
        {"a year late, interest to four places", QDate(2027, 5, 10), 0, 0, 0, 0, 0, 2.00, 120.45, 222.45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const InstalmentCharges charges = InstalmentCharges::Compute(
            {due, money(100), money(2), money(0.33), money(3), money(c.fee), money(c.storedDiscount),
             money(c.storedFine), money(c.storedInterest)},
            c.cashDate);
        EXPECT_EQ(charges.discount, money(c.discount));
        EXPECT_EQ(charges.fine, money(c.fine));
        EXPECT_EQ(charges.interest, money(c.interest));
        EXPECT_EQ(charges.received, money(c.received));
    }
}

// ---- The window on a shop database ----

// A point of sale whose cash date is 15/05/2026 and two store-credit
// customers with their accounts; instalments are added as the head office
// stores them.
class StoreCreditReceiptTest : public StoreFixture {
protected:
    static constexpr int RenataAccount = 501;
    static constexpr int PauloAccount = 502;
    const QDate cashDate{2026, 5, 15};

    void SetUp() override
    {
        StoreFixture::SetUp();
        addPointOfSale({{"DT_CAIXA", cashDate.startOfDay()}});
        ASSERT_TRUE(insert(QStringLiteral("CTR_FORMASRECEBIMENTO"),
                           {{"ID_FORMARECEBIMENTO", 4}, {"TX_DESCRICAO", QStringLiteral("CREDIÁRIO")}, {"TP_SITUACAO", QStringLiteral("A")}}));
        ASSERT_TRUE(insert(QStringLiteral("CTR_CLIENTES"), {{"ID_CLIENTE", 1}, {"TX_NOME", QStringLiteral("RENATA MOURA")},
                                                             {"TP_SITUACAO", QStringLiteral("A")}, {"ID_PLANOCONTA", RenataAccount}}));
        ASSERT_TRUE(insert(QStringLiteral("CTR_CLIENTES"), {{"ID_CLIENTE", 2}, {"TX_NOME", QStringLiteral("PAULO VIANA")},
                                                             {"TP_SITUACAO", QStringLiteral("A")}, {"ID_PLANOCONTA", PauloAccount}}));
        ASSERT_TRUE(insert(QStringLiteral("CTR_CLIENTES"), {{"ID_CLIENTE", 3}, {"TX_NOME", QStringLiteral("ANTIGO CLIENTE")},
                                                             {"TP_SITUACAO", QStringLiteral("I")}, {"ID_PLANOCONTA", 503}}));
    }

    struct Instalment {
        int id;
        int account = RenataAccount;
        QString sale = QStringLiteral("1234");
        QString document;
        QDate due{2026, 5, 10};
        double amount = 100;
        double fine = 2;
        double interest = 0.33;
        double fixedDiscount = 0;
        double fee = 0;
        QVariant received{};
    };

    void add(const Instalment& i)
    {
        ASSERT_TRUE(insert(QStringLiteral("CTR_RECEBIMENTOS"),
                           {{"ID_RECEBIMENTO", i.id}, {"TP_RECEBIMENTO", QStringLiteral("R")}, {"TP_SITUACAO", QStringLiteral("A")},
                            {"ID_CONTA_DEBITO", i.account}, {"ID_FORMA_CREDITO", 4}, {"CD_CREDITO", i.sale},
                            {"CD_DEBITO", i.document.isEmpty() ? QString::number(i.id) : i.document},
                            {"DT_VENCIMENTO", i.due.startOfDay()}, {"VL_DOCUMENTO", i.amount}, {"VL_BOLETO_MULTA", i.fine},
                            {"VL_BOLETO_JUROS", i.interest}, {"VL_BOLETO_DESCONTO_FIXO", i.fixedDiscount},
                            {"VL_BOLETO_TAXA", i.fee}, {"VL_RECEBIMENTO", i.received}}));
    }

    QVariant column(int id, const char* name)
    {
        return stored(QStringLiteral("CTR_RECEBIMENTOS"), QString::fromLatin1(name), QStringLiteral("ID_RECEBIMENTO"), id);
    }

    // The grid's rows: "document due amount received".
    static QStringList listed(movCrediario& window)
    {
        QStringList rows;
        const QAbstractItemModel* model = window.grdRecebimentos()->model();
        Dataset& ds = *static_cast<const DatasetTableModel*>(model)->dataset();
        for (int row = 0; row < model->rowCount(); ++row)
            rows << ds.valueAt(row + 1, QStringLiteral("CD_DEBITO")).toString() + QLatin1Char(' ')
                        + model->index(row, 1).data().toString() + QLatin1Char(' ') + model->index(row, 2).data().toString()
                        + QLatin1Char(' ') + model->index(row, 6).data().toString();
        return rows;
    }

    void chooseCustomer(movCrediario& window, const QString& name)
    {
        window.cbxCliente()->setCurrentIndex(window.cbxCliente()->findText(name));
        ASSERT_EQ(window.cbxCliente()->currentText(), name);
    }

    void choose(movCrediario& window, int row)
    {
        window.grdRecebimentos()->setCurrentIndex(window.grdRecebimentos()->model()->index(row, 0));
        ASSERT_EQ(controller->tblRecebimentos.recNo(), row + 1);
    }
};

TEST_F(StoreCreditReceiptTest, AnInstalmentFiveDaysLateIsSettledWithFineAndInterestOnTheCashDate)
{
    add({.id = 10, .document = QStringLiteral("1234/1")});
    movCrediario window(modules);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Recebimento de Crediário"));
    chooseCustomer(window, QStringLiteral("RENATA MOURA"));
    window.Selecionar();
    ASSERT_EQ(listed(window), QStringList{QStringLiteral("1234/1 10/05/2026 100,00 ")});

    window.BaixarParcela();

    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(listed(window), QStringList{QStringLiteral("1234/1 10/05/2026 100,00 103,65")});
    EXPECT_EQ(column(10, "VL_JUROS").toDouble(), 1.65);
    EXPECT_EQ(column(10, "VL_MULTA").toDouble(), 2.0);
    EXPECT_EQ(column(10, "VL_RECEBIMENTO").toDouble(), 103.65);
    EXPECT_EQ(column(10, "TP_SITUACAO").toString(), QStringLiteral("B"));
    EXPECT_EQ(column(10, "DT_RECEBIMENTO").toDateTime(), cashDate.startOfDay());
    EXPECT_EQ(column(10, "DT_CREDITO").toDateTime(), cashDate.startOfDay());
    EXPECT_EQ(column(10, "ID_USUARIO").toInt(), 1);
}

TEST_F(StoreCreditReceiptTest, OnTheDueDateTheFixedDiscountAppliesAndTheFeeKeepsItOpen)
{
    struct Case {
        const char* what;
        Instalment instalment;
        double discount, fine, interest, received;
        const char* situation;
    };
    const Case cases[] = {
        {"due on the cash date", {.id = 20, .due = QDate(2026, 5, 15), .fixedDiscount = 5}, 5, 0, 0, 95, "B"},
        {"due after the cash date", {.id = 21, .due = QDate(2026, 6, 15), .fixedDiscount = 5}, 5, 0, 0, 95, "B"},
        {"a fee is received on top of the settled amount", {.id = 22, .fee = 1.5}, 0, 2, 1.65, 105.15, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        add(c.instalment);
        movCrediario window(modules);
        window.show();
        window.edtDuplicata()->setText(QString::number(c.instalment.id));
        window.Selecionar();
        window.BaixarParcela();
        EXPECT_EQ(column(c.instalment.id, "VL_DESCONTO").toDouble(), c.discount);
        EXPECT_EQ(column(c.instalment.id, "VL_MULTA").toDouble(), c.fine);
        EXPECT_EQ(column(c.instalment.id, "VL_JUROS").toDouble(), c.interest);
        EXPECT_EQ(column(c.instalment.id, "VL_RECEBIMENTO").toDouble(), c.received);
        EXPECT_EQ(column(c.instalment.id, "TP_SITUACAO").toString(), QString::fromLatin1(c.situation));
    }
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(StoreCreditReceiptTest, InstalmentsAreListedByDueDateAndSettledOnlyInThatOrder)
{
    // Typed in another order: the list follows the due dates, then the documents.
    add({.id = 32, .document = QStringLiteral("1234/3"), .due = QDate(2026, 7, 10)});
    add({.id = 31, .document = QStringLiteral("1234/2"), .due = QDate(2026, 6, 10)});
    add({.id = 30, .document = QStringLiteral("1234/1"), .due = QDate(2026, 5, 10)});
    add({.id = 33, .document = QStringLiteral("1234/0"), .due = QDate(2026, 7, 10)});
    movCrediario window(modules);
    window.show();
    window.edtVenda()->setText(QStringLiteral("1234"));
    window.Selecionar();
    ASSERT_EQ(listed(window), (QStringList{QStringLiteral("1234/1 10/05/2026 100,00 "), QStringLiteral("1234/2 10/06/2026 100,00 "),
                                           QStringLiteral("1234/0 10/07/2026 100,00 "), QStringLiteral("1234/3 10/07/2026 100,00 ")}));

    choose(window, 1);
    window.BaixarParcela();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral(
                                   "Existem recebimentos em aberto com data de vencimento posterior ao vencimento selecionado.")});
    EXPECT_TRUE(column(31, "VL_RECEBIMENTO").toDouble() == 0 && column(31, "DT_RECEBIMENTO").isNull());

    choose(window, 0);
    window.BaixarParcela();
    choose(window, 1);
    window.BaixarParcela();
    EXPECT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(column(30, "TP_SITUACAO").toString(), QStringLiteral("B"));
    EXPECT_EQ(column(31, "TP_SITUACAO").toString(), QStringLiteral("B"));
    EXPECT_EQ(column(31, "VL_RECEBIMENTO").toDouble(), 100.0); // due after the cash date: no charge
}

TEST_F(StoreCreditReceiptTest, TheCriteriaAreBoundPrefixesAndTheCustomerIsOneOfTheActiveOnes)
{
    add({.id = 40, .sale = QStringLiteral("1234")});
    add({.id = 41, .sale = QStringLiteral("123")});
    add({.id = 42, .sale = QStringLiteral("2123")});
    add({.id = 43, .sale = QStringLiteral("12%4")});
    add({.id = 44, .account = PauloAccount, .sale = QStringLiteral("1239")});
    add({.id = 45, .sale = QStringLiteral("1235"), .received = 50.0});
    add({.id = 46, .sale = QStringLiteral("12'5")});

    movCrediario window(modules);
    window.show();
    QStringList names;
    for (int i = 0; i < window.cbxCliente()->count(); ++i)
        names << window.cbxCliente()->itemText(i);
    EXPECT_EQ(names, (QStringList{QString(), QStringLiteral("PAULO VIANA"), QStringLiteral("RENATA MOURA")}));

    struct Case {
        const char* customer;
        const char* sale;
        const char* document;
        QStringList listed;
    };
    const Case cases[] = {
        {"", "123", "", {"40", "41", "44"}},
        {"RENATA MOURA", "123", "", {"40", "41"}},
        {"PAULO VIANA", "", "", {"44"}},
        {"", "12%", "", {"43"}},
        {"", "12'", "", {"46"}},
        {"", "12_4", "", {}},
        {"", "", "4", {"40", "41", "42", "43", "44", "46"}},
        {"", "1234", "41", {}},
        {"NINGUEM", "", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.customer) + "/" + c.sale + "/" + c.document);
        dialogs.clear();
        window.cbxCliente()->setEditText(QString::fromUtf8(c.customer));
        window.edtVenda()->setText(QString::fromUtf8(c.sale));
        window.edtDuplicata()->setText(QString::fromUtf8(c.document));
        window.Selecionar();
        QStringList documents;
        Dataset& ds = controller->tblRecebimentos;
        for (int row = 1; ds.isActive() && row <= ds.recordCount(); ++row)
            documents << ds.valueAt(row, QStringLiteral("CD_DEBITO")).toString();
        documents.sort();
        EXPECT_EQ(documents, c.listed);
        if (c.listed.isEmpty()) {
            EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Não existem recebimentos em aberto para esta seleção.")});
            EXPECT_FALSE(ds.isActive());
        } else {
            EXPECT_TRUE(dialogs.shown().empty());
        }
    }

    // No criterion at all: nothing happens.
    dialogs.clear();
    window.cbxCliente()->setEditText(QString());
    window.edtVenda()->clear();
    window.edtDuplicata()->clear();
    window.Selecionar();
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(StoreCreditReceiptTest, AnInstalmentReceivedAtAnotherCounterMeanwhileIsNotReceivedAgain)
{
    add({.id = 50, .document = QStringLiteral("777/1")});
    add({.id = 51, .document = QStringLiteral("777/2"), .due = QDate(2026, 6, 10)});
    controller->tblPagamentos.close();
    movCrediario window(modules);
    window.show();
    window.edtDuplicata()->setText(QStringLiteral("777"));
    window.Selecionar();
    ASSERT_EQ(listed(window).size(), 2);

    // Another counter settles the first one while this list is on screen.
    Connection other(db->options());
    ASSERT_TRUE(other.open());
    ASSERT_TRUE(other.execute(QStringLiteral("UPDATE CTR_RECEBIMENTOS SET VL_RECEBIMENTO = 103.65, TP_SITUACAO = 'B', "
                                             "ID_USUARIO = 9 WHERE ID_RECEBIMENTO = 50")));
    other.close();

    window.BaixarParcela();

    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Esta parcela já foi recebida em outro caixa. A lista foi atualizada.")});
    EXPECT_EQ(listed(window), QStringList{QStringLiteral("777/2 10/06/2026 100,00 ")});
    EXPECT_EQ(column(50, "ID_USUARIO").toInt(), 9);
    EXPECT_TRUE(column(50, "DT_RECEBIMENTO").isNull());
    EXPECT_EQ(column(50, "VL_RECEBIMENTO").toDouble(), 103.65);
}

TEST_F(StoreCreditReceiptTest, WithoutAListOrACashDateNothingIsWritten)
{
    add({.id = 60});
    {
        movCrediario window(modules);
        window.show();
        window.BaixarParcela();
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Selecione as parcelas em aberto antes de baixar uma parcela.")});
    }
    dialogs.clear();
    ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PONTOSVENDA SET DT_CAIXA = NULL")));
    ASSERT_TRUE(store->tblPontosVenda.refresh());
    movCrediario window(modules);
    window.show();
    window.edtDuplicata()->setText(QStringLiteral("60"));
    window.Selecionar();
    window.BaixarParcela();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Erro na Data do Caixa")});
    EXPECT_TRUE(column(60, "DT_RECEBIMENTO").isNull());
}

TEST_F(StoreCreditReceiptTest, TheReceivablesGetTheirFormerSelectionBackWhenTheWindowCloses)
{
    add({.id = 70, .sale = QStringLiteral("9")});
    Dataset& ds = controller->tblRecebimentos;
    const QString former = ds.sql();
    ASSERT_TRUE(ds.open());
    {
        movCrediario window(modules);
        window.show();
        window.edtVenda()->setText(QStringLiteral("9"));
        window.Selecionar();
        EXPECT_NE(ds.sql(), former);
        window.close();
    }
    EXPECT_EQ(ds.sql(), former);
    EXPECT_TRUE(ds.isActive());
}

} // namespace
} // namespace pdv::test
