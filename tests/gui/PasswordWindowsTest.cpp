/*
 * Checks two password windows that differ in who judges the typed text. frmAutorizacao looks for
 * it among the salespeople, announces the outcome and leaves the matching row current in the
 * dataset it was given, so the dataset must be open before the window is used. frmAutenticacao
 * shows no message and only hands its text back to the caller.
 */
#include "GuiFixture.h"

#include "widgets/frmAutenticacao.h"
#include "widgets/frmAutorizacao.h"

#include "platform/db/Dataset.h"

#include <QLineEdit>
#include <QPushButton>

namespace pdv::test {
namespace {

class AuthorisationTest : public GuiFixture {
protected:
    void SetUp() override
    {
        // The base comes first, since the inserts and the dataset below need its database.
        GuiFixture::SetUp();
        // The rows cover two real passwords, a NULL one and an empty one. Sorted by name, DANIEL
        // comes last, so accepting "chefe" means searching past the first row.
        addSalesperson(1, "ANA", "Gerente1");
        addSalesperson(2, "BRUNO", nullptr);
        addSalesperson(3, "CARLA", "");
        addSalesperson(4, "DANIEL", "chefe");
        salespeople = std::make_unique<Dataset>(sistema->connection(), QStringLiteral("tblVendedores"));
        salespeople->setSql(QStringLiteral("SELECT * FROM STR_VENDEDORES ORDER BY TX_NOME"));
        ASSERT_TRUE(salespeople->open());
    }

    // A null pointer is bound as SQL NULL and "" as an empty string, so the two kinds of missing
    // password stay distinct in the table.
    void addSalesperson(int id, const char* name, const char* password)
    {
        ASSERT_TRUE(sql(QStringLiteral("INSERT INTO STR_VENDEDORES (ID_VENDEDOR, TX_NOME, TX_AUTORIZACAO, TP_SITUACAO) "
                                       "VALUES (?, ?, ?, 'A')"),
                        {id, QString::fromUtf8(name), password ? QVariant(QString::fromUtf8(password)) : QVariant()}));
    }

    QString currentSalesperson() const { return salespeople->field(QStringLiteral("TX_NOME")).asString(); }

    // Being a member of the derived fixture, it is destroyed before the base fixture's own
    // members.
    std::unique_ptr<Dataset> salespeople;
};

TEST_F(AuthorisationTest, TheRightPasswordIsAcceptedAndItsSalespersonStaysCurrent)
{
    frmAutorizacao window(*sistema, *salespeople);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Senha de Autorização"));
    EXPECT_EQ(window.edtSenha()->echoMode(), QLineEdit::Password);
    window.show();
    window.edtSenha()->setText(QStringLiteral("chefe"));
    window.btnOK()->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("AUTORIZAÇÃO ACEITA")});
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(currentSalesperson(), QStringLiteral("DANIEL"));
}

TEST_F(AuthorisationTest, AnyOtherTextIsDenied)
{
    // Exact comparison; a salesperson without a password authorises nothing.
    for (const char* typed : {"CHEFE", "Gerente", "errada", "", " chefe"}) {
        // Each text is a near miss: "CHEFE" differs in case, "Gerente" is only the start of
        // "Gerente1", " chefe" has a leading space, and "" would match CARLA if empty passwords
        // counted.
        SCOPED_TRACE(typed);
        dialogs.clear();
        // The previous pass may have left the dataset on any row, so each one starts again from
        // ANA.
        salespeople->first();
        frmAutorizacao window(*sistema, *salespeople);
        window.show();
        window.edtSenha()->setText(QString::fromUtf8(typed));
        window.btnOK()->click();
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("AUTORIZAÇÃO NEGADA")});
        EXPECT_EQ(window.result(), QDialog::Rejected);
        EXPECT_FALSE(window.isVisible());
    }
}

TEST_F(AuthorisationTest, CancelClosesWithoutAMessage)
{
    frmAutorizacao window(*sistema, *salespeople);
    window.show();
    // A valid password is typed, so the rejection can only come from the Cancel button.
    window.edtSenha()->setText(QStringLiteral("Gerente1"));
    window.btnCancelar()->click();
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

using AuthenticationTest = GuiFixture;

TEST_F(AuthenticationTest, TheCallerReadsTheTypedText)
{
    // The same text is typed in both cases and text() returns it even after Cancel, so a caller
    // has to look at result() before using it.
    const struct {
        bool ok;
        QDialog::DialogCode result;
    } cases[] = {{true, QDialog::Accepted}, {false, QDialog::Rejected}};
    for (const auto& c : cases) {
        frmAutenticacao window(*sistema);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Autenticação"));
        showActive(window);
        EXPECT_EQ(window.focusWidget(), window.edtSenha());
        QTest::keyClicks(window.edtSenha(), QStringLiteral("1234"));
        (c.ok ? window.btnOK() : window.btnCancelar())->click();
        EXPECT_EQ(window.result(), c.result);
        EXPECT_EQ(window.text(), QStringLiteral("1234"));
    }
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

} // namespace
} // namespace pdv::test
