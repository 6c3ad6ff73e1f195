/*
 * Drives the common behaviour of maintenance windows through a small one built over the printers
 * table. The tests click the navigator's real buttons and compare three things: the dialogs shown,
 * the state and current record of the dataset, and the rows in the database read by separate SQL.
 * The fixture starts with three printers, sorted by description as BALCAO, ESCRITORIO and ESTOQUE,
 * and many expectations rest on that order. The window works on the fixture's dataset, which has
 * to be open before it and outlive it.
 */
#include "GuiFixture.h"

#include "widgets/mstCadastro.h"

#include "platform/db/Dataset.h"
#include "platform/ui/PanelStatusBar.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

namespace pdv::test {
namespace {

using Button = DatasetNavigator::Button;

// A maintenance window over the report printers table, with one field
// stored when its box loses the focus, as a bound edit box does.
class cadImpressoras final : public mstCadastro {
public:
    cadImpressoras(dtmSistema& sistema, Dataset& printers) : mstCadastro(sistema, QStringLiteral("cadImpressoras"))
    {
        setWindowTitle(QStringLiteral("Cadastro de Impressoras"));
        auto* form = new QFormLayout(tabCadastro());
        form->addRow(QStringLiteral("Descrição"), description);
        form->addRow(QStringLiteral("Porta"), port);
        setDataset(&printers);
        setSearchColumns({{QStringLiteral("TX_DESCRICAO"), QStringLiteral("Descrição")},
                          {QStringLiteral("TX_PORTA"), QStringLiteral("Porta")}});
        // The text reaches the record only when editing of the box ends, by losing the focus or by
        // Enter. In Browse state no record is open for changes, so leaving the box then writes
        // nothing.
        connect(description, &QLineEdit::editingFinished, this, [this, &printers] {
            if (printers.state() != Dataset::State::Browse)
                printers.field(QStringLiteral("TX_DESCRICAO")).setString(description->text());
        });
    }

    // These initialisers run after the base constructor and before this constructor's body, so
    // tabCadastro() already exists and the form can add the boxes. Only the description is
    // connected to the dataset; the port box is just shown.
    QLineEdit* description = new QLineEdit(tabCadastro());
    QLineEdit* port = new QLineEdit(tabCadastro());
};

class CadastroFormTest : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        master = value(QStringLiteral("SELECT ID_USUARIO FROM SIS_USUARIOS WHERE TX_USUARIO = 'MASTER'")).toInt();
        // The three rows differ in what the status panel can show: a known user with a stamp, a
        // user number 777 that has no entry, and a known user without a stamp.
        addPrinter(1, "BALCAO", master, QDateTime(QDate(2026, 12, 1), QTime(9, 15, 30)));
        addPrinter(2, "ESCRITORIO", 777, QDateTime(QDate(2026, 12, 2), QTime(18, 0, 0)));
        addPrinter(3, "ESTOQUE", master, QDateTime());
        printers = std::make_unique<Dataset>(sistema->connection(), QStringLiteral("tblImpressoras"));
        printers->setSql(QStringLiteral("SELECT * FROM SIS_IMPRESSORAS ORDER BY TX_DESCRICAO"));
        printers->setUpdateTable(QStringLiteral("SIS_IMPRESSORAS"), {QStringLiteral("ID_IMPRESSORA")});
        printers->afterInsert = [this](Dataset& ds) {
            // The added 100 keeps a key given to a new record away from the low numbers that
            // addPrinter is called with.
            ds.field(QStringLiteral("ID_IMPRESSORA")).setInteger(sistema->NextKey(QStringLiteral("SIS_IMPRESSORAS")) + 100);
        };
        ASSERT_TRUE(printers->open());
        window = std::make_unique<cadImpressoras>(*sistema, *printers);
    }

    void TearDown() override
    {
        // The window goes first because it holds a reference to the dataset, and the dataset
        // before the base closes down what it was built on.
        window.reset();
        printers.reset();
        GuiFixture::TearDown();
    }

    // Writes past the dataset, as another workstation would: an open dataset doesn't show the row
    // until it is read again. An invalid stamp is stored as NULL.
    void addPrinter(int id, const char* description, int user, const QDateTime& stamp)
    {
        ASSERT_TRUE(sql(QStringLiteral("INSERT INTO SIS_IMPRESSORAS (ID_IMPRESSORA, TX_DESCRICAO, TX_PORTA, ID_USUARIO, "
                                       "DT_ATUALIZACAO) VALUES (?, ?, 'LPT1', ?, ?)"),
                        {id, QString::fromUtf8(description), user, stamp.isValid() ? QVariant(stamp) : QVariant()}));
    }

    int printerCount() { return value(QStringLiteral("SELECT COUNT(*) FROM SIS_IMPRESSORAS")).toInt(); }
    QString current() const { return printers->field(QStringLiteral("TX_DESCRICAO")).asString(); }
    // click() does nothing on a disabled button, so a test that expects no effect has to check
    // isEnabled() as well.
    void press(Button which) { window->navPrincipal()->button(which)->click(); }
    QString panel(int index) const { return window->stbStatus()->panelText(index); }

    int master = 0;
    std::unique_ptr<Dataset> printers;
    std::unique_ptr<cadImpressoras> window;
};

const QString kPending = QStringLiteral("Existem alterações pendentes, clique em CONFIRMAR ou CANCELAR.");

TEST_F(CadastroFormTest, TheWindowHasItsPagesNavigatorAndPanels)
{
    EXPECT_EQ(sistema->CurrentFormName, QStringLiteral("cadImpressoras"));
    ASSERT_EQ(window->pgcPrincipal()->count(), 2);
    EXPECT_EQ(window->pgcPrincipal()->tabText(0), QStringLiteral("&Cadastro"));
    EXPECT_EQ(window->pgcPrincipal()->tabText(1), QStringLiteral("&Procurar"));
    EXPECT_EQ(window->navPrincipal()->objectName(), QStringLiteral("navPrincipal"));
    QStringList captions;
    for (int i = 0; i < DatasetNavigator::ButtonCount; ++i)
        captions << window->navPrincipal()->button(static_cast<Button>(i))->text();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Primeiro"), QStringLiteral("Anterior"), QStringLiteral("Próximo"),
                                     QStringLiteral("Último"), QStringLiteral("Adicionar"), QStringLiteral("Modificar"),
                                     QStringLiteral("Confirmar"), QStringLiteral("Cancelar"), QStringLiteral("Apagar"),
                                     QStringLiteral("Atualizar")}));
    EXPECT_EQ(window->stbStatus()->panelCount(), 5);

    // The search page is chosen before the window is shown, so the next check proves that
    // activation returns to the first page.
    window->pgcPrincipal()->setCurrentIndex(1);
    showActive(*window);
    EXPECT_EQ(window->pgcPrincipal()->currentWidget(), window->tabCadastro());
    window->pgcPrincipal()->setCurrentWidget(window->tabProcurar());
    EXPECT_EQ(window->focusWidget(), window->edtProcurar());
}

TEST_F(CadastroFormTest, ClosingWhileARecordIsTypedIsRefused)
{
    showActive(*window);
    press(Button::Insert);
    ASSERT_EQ(printers->state(), Dataset::State::Insert);
    // close() returns false when the window refuses, and the open insert is left as it was.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(dialogs.texts(), QStringList{kPending});
    EXPECT_EQ(dialogs.shown().back().kind, Dialogs::Kind::Information);
    // Escape does nothing in a maintenance window.
    window->description->setFocus();
    QTest::keyClick(window->description, Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());

    // The answer is queued before the click, because the question is put and answered while the
    // click is being handled.
    dialogs.answer(Dialogs::Answer::Yes);
    press(Button::Cancel);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Deseja cancelar as modificações?"));
    EXPECT_EQ(printers->state(), Dataset::State::Browse);
    // All three printers use LPT1, so this filter hides none. It is there to show that closing the
    // window switches filtering off.
    printers->setFilter([](const Dataset& ds) { return ds.value(QStringLiteral("TX_PORTA")) == QStringLiteral("LPT1"); });
    printers->setFiltered(true);
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(printers->isFiltered());
    // Still three: the insert was cancelled before anything was posted.
    EXPECT_EQ(printerCount(), 3);
}

TEST_F(CadastroFormTest, MovingAddingAndRefreshingWaitForThePendingEdit)
{
    showActive(*window);
    // Starts on the second of three records, where every move would show: First and Prior would
    // lead to BALCAO, Next and Last to ESTOQUE.
    press(Button::Next);
    ASSERT_EQ(current(), QStringLiteral("ESCRITORIO"));
    press(Button::Edit);
    ASSERT_EQ(printers->state(), Dataset::State::Edit);
    for (const Button which : {Button::First, Button::Prior, Button::Next, Button::Last, Button::Insert,
                               Button::Refresh, Button::Delete}) {
        SCOPED_TRACE(DatasetNavigator::Caption(which).toStdString());
        dialogs.clear();
        // The buttons stay enabled during an edit and answer with the message, so the click does
        // reach the window.
        ASSERT_TRUE(window->navPrincipal()->button(which)->isEnabled());
        press(which);
        EXPECT_EQ(dialogs.texts(), QStringList{kPending});
        EXPECT_EQ(current(), QStringLiteral("ESCRITORIO"));
        EXPECT_EQ(printers->state(), Dataset::State::Edit);
    }
    // "Não" keeps the edit.
    dialogs.answer(Dialogs::Answer::No);
    press(Button::Cancel);
    EXPECT_EQ(printers->state(), Dataset::State::Edit);
}

// The order inside Confirmar is what counts. Moving the focus fires editingFinished, which copies
// the text into the record while it is still in Edit state. Posting first would return the dataset
// to Browse, and the handler would then drop the text.
TEST_F(CadastroFormTest, ConfirmStoresTheFieldBeingTyped)
{
    showActive(*window);
    press(Button::Edit);
    window->description->setFocus();
    // Selected so that the typed text replaces "BALCAO" instead of being added to it.
    window->description->selectAll();
    QTest::keyClicks(window->description, QStringLiteral("BALCAO 2"));
    // Nothing has left the box yet: Confirmar moves the focus on first.
    press(Button::Post);
    EXPECT_EQ(printers->state(), Dataset::State::Browse);
    // Read from the table itself, since the dataset alone could show a value that was not stored.
    EXPECT_EQ(value(QStringLiteral("SELECT TX_DESCRICAO FROM SIS_IMPRESSORAS WHERE ID_IMPRESSORA = 1")).toString(),
              QStringLiteral("BALCAO 2"));
}

TEST_F(CadastroFormTest, DeletingAsksFirstAndReportsDependencies)
{
    showActive(*window);
    dialogs.answer(Dialogs::Answer::No);
    press(Button::Delete);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Deseja apagar este registro?")});
    EXPECT_EQ(printerCount(), 3);

    dialogs.clear();
    dialogs.answer(Dialogs::Answer::Yes);
    press(Button::Delete);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Deseja apagar este registro?")});
    // The table and the dataset are counted separately, so a row removed from only one of them is
    // noticed.
    EXPECT_EQ(printerCount(), 2);
    EXPECT_EQ(printers->recordCount(), 2);

    // A record others depend on is refused by the data module's rule.
    printers->beforeDelete = [](Dataset&) { return false; };
    dialogs.clear();
    dialogs.answer(Dialogs::Answer::Yes);
    press(Button::Delete);
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Deseja apagar este registro?"),
                                            QStringLiteral("Este registro está sendo utilizado pelo sistema ou "
                                                           "contém dependências e não pode ser apagado")}));
    EXPECT_EQ(printerCount(), 2);
    EXPECT_EQ(printers->recordCount(), 2);
    // A refused delete is an ordinary outcome and must not ask the program to end.
    EXPECT_EQ(exit.requests, 0);
}

// Here no beforeDelete rule is set, so the refusal comes from the database when the delete is
// carried out.
TEST_F(CadastroFormTest, AnEngineRefusalOfTheDeleteShowsTheDependencyMessageOnly)
{
    // The reference has no ON DELETE action, so printer 1 can't be deleted while the row in this
    // table points to it.
    ASSERT_TRUE(sql(QStringLiteral("CREATE TABLE TESTE_USO (ID_IMPRESSORA INTEGER REFERENCES SIS_IMPRESSORAS)")));
    ASSERT_TRUE(sql(QStringLiteral("INSERT INTO TESTE_USO VALUES (1)")));
    showActive(*window);
    ASSERT_EQ(current(), QStringLiteral("BALCAO"));
    dialogs.answer(Dialogs::Answer::Yes);
    press(Button::Delete);
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Este registro está sendo utilizado pelo sistema ou contém "
                                                 "dependências e não pode ser apagado"));
    // The question and the dependency message, and no third dialog with the engine's own error.
    EXPECT_EQ(dialogs.texts().size(), 2);
    EXPECT_EQ(printerCount(), 3);
    // The dataset must keep the record and stay on it, as the row still exists.
    EXPECT_EQ(current(), QStringLiteral("BALCAO"));
    EXPECT_EQ(exit.requests, 0);
}

TEST_F(CadastroFormTest, TheSecondPanelShowsWhoChangedTheRecordAndWhen)
{
    ASSERT_TRUE(sql(QStringLiteral("UPDATE SIS_USUARIOS SET TX_NOME = 'MARIA SOUZA  DA SILVA' WHERE ID_USUARIO = ?"),
                    {master}));
    // The name was changed by SQL, and the panel takes it from this table, so it has to be read
    // again.
    ASSERT_TRUE(sistema->tblUsuarios.refresh());
    showActive(*window);
    EXPECT_EQ(panel(1), QStringLiteral("MARIA SOUZA - 01/12/2026 09:15:30"));
    press(Button::Next); // a user the table does not know
    EXPECT_EQ(panel(1), QStringLiteral("02/12/2026 18:00:00"));
    press(Button::Next); // no stamp
    EXPECT_EQ(panel(1), QStringLiteral("MARIA SOUZA - "));
    // BALCAO's user is known, yet without the open users table the panel falls back to the stamp
    // alone, as it does for user 777.
    sistema->tblUsuarios.close();
    press(Button::First);
    EXPECT_EQ(panel(1), QStringLiteral("01/12/2026 09:15:30"));
}

TEST_F(CadastroFormTest, ActivationShowsTheQualityCodeAndWhatOthersPosted)
{
    // The form name stored here equals the window title, not the class name; that is how the code
    // is found.
    ASSERT_TRUE(sql(QStringLiteral("INSERT INTO QLT_IDENTIFICACOES (ID_IDENTIFICACAO, TX_FORMULARIO, TX_IDENTIFICACAO) "
                                   "VALUES (1, 'Cadastro de Impressoras', 'FQ-07 rev. 2')")));
    // Added after SetUp opened the dataset, so the count of 4 below shows that activation reads
    // the table again.
    addPrinter(4, "ALMOXARIFADO", master, QDateTime());
    showActive(*window);
    EXPECT_EQ(panel(4), QStringLiteral("FQ-07 rev. 2"));
    EXPECT_EQ(printers->recordCount(), 4);

    addPrinter(5, "CAIXA 2", master, QDateTime());
    press(Button::Refresh);
    EXPECT_EQ(printers->recordCount(), 5);
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(CadastroFormTest, TheSearchPageFindsAsYouTypeAndFollowsTheRecord)
{
    showActive(*window);
    window->pgcPrincipal()->setCurrentWidget(window->tabProcurar());
    QTableView* grid = window->grdProcurar();
    ASSERT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Descrição"));
    EXPECT_EQ(grid->model()->index(1, 0).data().toString(), QStringLiteral("ESCRITORIO"));

    // ESTOQUE is the only description that starts with these letters, and it is stored in
    // capitals, so the search must ignore case. Row 2 of the grid shows that the selection moves
    // along with the dataset.
    QTest::keyClicks(window->edtProcurar(), QStringLiteral("est"));
    EXPECT_EQ(current(), QStringLiteral("ESTOQUE"));
    EXPECT_EQ(grid->currentIndex().row(), 2);

    // The other direction: choosing a cell, even in the port column, makes its row the current
    // record.
    grid->setCurrentIndex(grid->model()->index(0, 1));
    EXPECT_EQ(current(), QStringLiteral("BALCAO"));
}

} // namespace
} // namespace pdv::test
