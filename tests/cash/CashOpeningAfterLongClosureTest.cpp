/*
 * Checks which cash dates frmAberturaCaixa accepts when the last one lies far back. SetUp() stores
 * a cash date 20 days old and a salesperson with an authorisation password. Each case then chooses
 * a date, and a replaced runModal plays the person at the authorisation window. The outcome is
 * judged by the dialogs shown, the number of authorisations and the date left in the table.
 */
#include "CashFixture.h"

#include "cash/frmAberturaCaixa.h"
#include "widgets/CurrencyEdit.h"
#include "widgets/frmAutorizacao.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

namespace pdv::test {
namespace {

// A shop that stayed closed longer than the "LOJA" window: the cash date
// 20 days ago allows dates up to 10 days ago, while the day's sales are
// today's.
class CashOpeningAfterLongClosureTest : public CashFixture {
protected:
    // The last cash date is 25/11/2026, so the 10-day window ends on 05/12/2026, the date named in
    // the refusal text.
    void SetUp() override
    {
        CashFixture::SetUp();
        addSalesperson(3, QStringLiteral("GERENTE"));
        ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_VENDEDORES SET TX_AUTORIZACAO = 'chefe' WHERE ID_VENDEDOR = 3")));
        openShop({{"DT_CAIXA", at(lastCashDate)}, {"VL_SALDO_FINAL", 40.0}});
    }

    QVariant storedCashDate()
    {
        return value(QStringLiteral("SELECT DT_CAIXA FROM STR_PONTOSVENDA WHERE ID_PONTOVENDA = 1"));
    }

    // The base class is constructed first, so `day` already has its value here.
    const QDate lastCashDate = day.addDays(-20);
};

TEST_F(CashOpeningAfterLongClosureTest, TodayIsProposedAndNeedsAnAdministratorPastTheWindow)
{
    const QString refusal = QStringLiteral("O caixa está fechado há mais de 10 dias: neste ponto de venda a data do "
                                           "caixa pode ir só até 05/12/2026.\r\rA abertura em data posterior precisa "
                                           "da autorização de um administrador.");
    // An empty password means the window is asked for and cancelled, while nullptr means it must
    // not be asked for. The last case chooses 03/12/2026, two days inside the limit.
    const struct {
        const char* name;
        QDate chosen;
        const char* password; // typed in the authorisation window; nullptr: not asked
        bool opened;
    } cases[] = {
        {"today, refused password", day, "errada", false},
        {"today, authorisation cancelled", day, "", false},
        {"today, authorised", day, "chefe", true},
        {"a day inside the window needs nobody", day.addDays(-12), nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The authorised case moves the cash date to today, so each case puts the old one back
        // first.
        ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PONTOSVENDA SET DT_CAIXA = ?"), {at(lastCashDate)}));
        ASSERT_TRUE(store->tblPontosVenda.refresh());
        dialogs.clear();
        frmAberturaCaixa window(modules);
        int authorisations = 0;
        // Works the authorisation window without an event loop: a click ends the dialog and
        // result() tells how. The counter also catches a request in the case that expects none.
        window.runModal = [&](QDialog& inner) {
            ++authorisations;
            auto* authorisation = dynamic_cast<frmAutorizacao*>(&inner);
            if (!authorisation)
                return int(QDialog::Rejected);
            if (QString::fromLatin1(c.password).isEmpty()) {
                authorisation->btnCancelar()->click();
            } else {
                authorisation->edtSenha()->setText(QString::fromLatin1(c.password));
                authorisation->btnOK()->click();
            }
            return authorisation->result();
        };

        EXPECT_EQ(window.dteData()->date(), day) << "no older date proposed";
        EXPECT_EQ(window.dteData()->minimumDate(), lastCashDate);
        EXPECT_EQ(window.dteData()->maximumDate(), day.addDays(10));

        window.dteData()->setDate(c.chosen);
        // The confirmation is queued just for the cases that are expected to get as far as
        // opening.
        if (c.opened)
            dialogs.answer(Dialogs::Answer::Yes);
        EXPECT_EQ(window.AbrirCaixa(), c.opened);

        // The pointer is tested, not the text, so the cancelled case with its empty password
        // counts as one authorisation.
        EXPECT_EQ(authorisations, c.password ? 1 : 0);
        if (c.password) {
            ASSERT_FALSE(dialogs.shown().empty());
            // The refusal has to be the first dialog; further ones may follow it.
            EXPECT_EQ(dialogs.shown().front().text, refusal);
        } else {
            EXPECT_FALSE(dialogs.texts().contains(refusal));
        }
        // A refused or cancelled opening must leave the old date in the table.
        EXPECT_EQ(storedCashDate().toDate(), c.opened ? c.chosen : lastCashDate);
    }
}

TEST_F(CashOpeningAfterLongClosureTest, TheAdministrativeModeKeepsItsFreePicker)
{
    store->PointOfSaleMode = QStringLiteral("ADMINISTRATIVO");
    frmAberturaCaixa window(modules);
    // The same 20-day gap must not lead to an authorisation here, so a call to this hook fails the
    // test.
    window.runModal = [](QDialog&) -> int {
        ADD_FAILURE() << "no authorisation in the administrative mode";
        return QDialog::Rejected;
    };
    EXPECT_EQ(window.dteData()->date(), day);
    dialogs.answer(Dialogs::Answer::Yes);

    EXPECT_TRUE(window.AbrirCaixa());

    EXPECT_EQ(storedCashDate().toDate(), day);
}

} // namespace
} // namespace pdv::test
