/*
 * Drives the customer window as a user would, through its actions, navigators and edits, and
 * checks the messages shown, the dataset state and the rows left in the database. Rows that the
 * list must show on opening are added before open(), and an answer to a prompt is scripted before
 * the call that asks for it. The dialogs object records texts for the whole test, so the loops
 * that compare them clear it at each turn. Modal forms are played by assigning runModal, which
 * fills in the dialog and returns its result.
 */
#include "CustomerWindowFixture.h"

#include "platform/ui/DatasetNavigator.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace pdv::test {
namespace {

using Button = DatasetNavigator::Button;
using Option = cadClientesPdv::Option;

class CustomerRegistrationTest : public CustomerWindowFixture {
protected:
    // Counts the table itself, so inactive customers, which the window's list leaves out, are
    // included.
    int customerCount() { return count(QStringLiteral("SELECT COUNT(*) FROM CTR_CLIENTES")); }

    // The accounts of the chart of accounts under the customers' parent.
    QList<QVariantList> customerAccounts()
    {
        // The column order is what callers index by: 0 is the account id, 1 its title, 2 its
        // situation.
        const auto rows = sistema->connection().select(QStringLiteral(
            "SELECT ID_PLANOCONTA, TX_TITULO, TP_SITUACAO FROM CTR_PLANOCONTAS WHERE CD_CLASSIFICACAO = '1.1.03'"));
        // A failed query gives the same empty list as a parent without accounts. Callers notice
        // either one because they expect a size of 1.
        return rows ? rows->rows : QList<QVariantList>{};
    }

    QVariant stored(int id, const char* column)
    {
        // A placeholder can bind a value but not a column name, so the name is written into the
        // SQL and only the id is bound. Pass column names as literals from the tests.
        return value(QStringLiteral("SELECT %1 FROM CTR_CLIENTES WHERE ID_CLIENTE = ?").arg(QLatin1String(column)), {id});
    }

    // setText alone makes Qt emit textChanged but not textEdited, which is kept for typing by the
    // user. Emitting it by hand makes the window react as it would to the keyboard.
    void typeInto(const char* edit, const QString& text)
    {
        QLineEdit* box = window->edit(QLatin1String(edit));
        // A fatal assertion leaves only this helper. The calling test is marked as failed but
        // still runs on, without the text having been typed.
        ASSERT_NE(box, nullptr) << edit;
        box->setText(text);
        emit box->textEdited(text);
    }
};

// Runs each refused answer through Novo and expects the prompt followed by one message, with the
// dataset still browsing and the registration page locked.
TEST_F(CustomerRegistrationTest, NovoRefusesWhatIsNotANewValidDocumentAndAppendsNothing)
{
    // An inactive customer is not listed, but still registered.
    addCustomer(QStringLiteral("JOSE ANTIGO"), {{"TX_CPF", QStringLiteral("123.456.789-09")}, {"TP_SITUACAO", QStringLiteral("I")}});
    addCustomer(QStringLiteral("LOJA VIZINHA"), {{"TX_CNPJ", QStringLiteral("11.222.333/0001-81")}});
    // Received from another program without punctuation.
    addCustomer(QStringLiteral("MARIA IMPORTADA"), {{"TX_CPF", QStringLiteral("52998224725")}});
    // Opened only after the three customers exist, so that the next check on the list means
    // something.
    open();
    // Proves that the inactive customer is not in the list. The later "já está cadastrado" for
    // 12345678909 therefore cannot come from searching the listed rows alone.
    ASSERT_FALSE(customers().locate(QStringLiteral("TX_NOME"), QStringLiteral("JOSE ANTIGO")));
    // The answers separate form from check digits. "1234567890-" and "1234567890A" both have 11
    // characters, but the hyphen gets the punctuation message and the letter an invalid CPF.
    // 12345678901 has the right length, yet 123456789 requires 09 as its check digits;
    // 11222333000100 would need to end in 81. The last three are valid numbers that are already
    // stored, two with punctuation and one without.
    const struct {
        const char* answer;
        const char* message;
    } cases[] = {
        {"123", "Documento inválido. Digite sem pontos e traços."},
        {"123.456.789-09", "Documento inválido. Digite sem pontos e traços."}, // 14 characters, not a CNPJ
        {"1234567890-", "Documento inválido. Digite sem pontos e traços."},
        {"1234567890A", "CPF Inválido"},
        {"12345678901", "CPF Inválido"},
        {"11222333000100", "CNPJ Inválido"},
        {"12345678909", "Este cliente já está cadastrado"},
        {"11222333000181", "Este cliente já está cadastrado"},
        {"52998224725", "Este cliente já está cadastrado"},
    };
    const int before = customerCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        dialogs.clear();
        dialogs.type(QString::fromLatin1(c.answer));
        window->Novo();
        // The whole list is compared, so a second message or a missing prompt fails as well as a
        // wrong text.
        EXPECT_EQ(dialogs.texts(),
                  (QStringList{QStringLiteral("Digite sem pontos e traços o CNPJ ou CPF"), QString::fromUtf8(c.message)}));
        EXPECT_EQ(customers().state(), Dataset::State::Browse);
        EXPECT_FALSE(window->tabCadastro()->isEnabled());
    }
    // Compared once after the loop, so a row appended by any of the refused answers shows up here.
    EXPECT_EQ(customerCount(), before);
}

// A valid answer opens a new record with the document formatted, the customer type set and the
// captions switched to suit a person or a company.
TEST_F(CustomerRegistrationTest, NovoPresetsTheDocumentAndTheKindOfCustomer)
{
    open();
    // 11 digits fill TX_CPF and give type F, 14 digits fill TX_CNPJ and give type J, and spaces
    // around the number are ignored. An empty answer is accepted too: the record opens with no
    // document and no type, under the company captions.
    const struct {
        const char* answer;
        const char* cpf;
        const char* cnpj;
        const char* type;
        const char* captions[4]; // name, document, identity, date
    } cases[] = {
        {"52998224725", "529.982.247-25", "", "F", {"Nome", "CPF", "Carteira Identidade", "Data de Nascimento"}},
        {" 11222333000181 ", "", "11.222.333/0001-81", "J", {"Razão Social", "CNPJ", "Inscrição Estadual", "Data de Fundação"}},
        {"", "", "", "", {"Razão Social", "CNPJ", "Inscrição Estadual", "Data de Fundação"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // The dialogs are not cleared in this loop because the recorded texts are never compared
        // here.
        dialogs.type(QString::fromLatin1(c.answer));
        window->Novo();
        ASSERT_EQ(customers().state(), Dataset::State::Insert);
        EXPECT_EQ(customers().field(QStringLiteral("TX_CPF")).asString(), QLatin1String(c.cpf));
        EXPECT_EQ(customers().field(QStringLiteral("TX_CNPJ")).asString(), QLatin1String(c.cnpj));
        EXPECT_EQ(customers().field(QStringLiteral("TP_CLIENTE")).asString(), QLatin1String(c.type));
        // One edit serves both documents. The CPF is expected when the case has one, otherwise the
        // CNPJ, which is itself empty in the last case, so the edit must then be blank.
        EXPECT_EQ(window->edit(QStringLiteral("edtDocumento"))->text(), QLatin1String(*c.cpf ? c.cpf : c.cnpj));
        const char* edits[] = {"edtNome", "edtDocumento", "edtIdentidade", "edtNascimento"};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(window->captionOf(QLatin1String(edits[i])), QString::fromUtf8(c.captions[i])) << edits[i];
        EXPECT_TRUE(window->tabCadastro()->isEnabled());
        EXPECT_TRUE(window->tabRelacoes()->isEnabled());
        EXPECT_EQ(window->pgcPrincipal()->currentWidget(), window->tabCadastro());
        // Drops the unsaved record so that the next Novo starts from a dataset that is not already
        // inserting.
        customers().cancel();
    }
}

// Saves one customer again and again and checks after each save that its account was updated in
// place and not created a second time.
TEST_F(CustomerRegistrationTest, EachCustomerOwnsExactlyOneAccountThatFollowsItsNameAndSituation)
{
    open();
    dialogs.type(QStringLiteral("52998224725"));
    window->Novo();
    // Typed in lower case on purpose: the stored name is expected in capitals.
    typeInto("edtNome", QStringLiteral("ana souza"));
    ASSERT_TRUE(window->navPrincipal()->run(Button::Post));
    // Read after the post and kept, because the later steps look the row up by this id.
    const int id = window->currentCustomer();
    EXPECT_EQ(stored(id, "TX_NOME").toString(), QStringLiteral("ANA SOUZA"));
    EXPECT_FALSE(window->tabCadastro()->isEnabled());
    EXPECT_FALSE(window->tabInformacoes()->isEnabled());

    // The steps build on each other, each one editing the record as the previous left it. Blocking
    // (B) keeps the account active, while inactivating (I) makes the account inactive too.
    const struct {
        const char* step;
        const char* name;
        const char* situation;
        const char* accountSituation;
    } steps[] = {
        {"saved again", "ANA SOUZA", "A", "A"},
        {"renamed", "ANA SOUZA LIMA", "A", "A"},
        {"blocked: still owes", "ANA SOUZA LIMA", "B", "A"},
        {"inactivated", "ANA SOUZA LIMA", "I", "I"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        // Each successful post locks the pages again, so every step has to reopen the record for
        // editing.
        window->Modificar();
        ASSERT_EQ(customers().state(), Dataset::State::Edit);
        typeInto("edtNome", QLatin1String(s.name));
        customers().field(QStringLiteral("TP_SITUACAO")).setString(QLatin1String(s.situation));
        ASSERT_TRUE(window->navPrincipal()->run(Button::Post));
        // Queried anew at each step. A size of 1 shows that the save added no second account, and
        // the id comparison shows that the customer still points to the one that is there.
        const QList<QVariantList> accounts = customerAccounts();
        ASSERT_EQ(accounts.size(), 1);
        EXPECT_EQ(accounts.first().value(0).toInt(), stored(id, "ID_PLANOCONTA").toInt());
        EXPECT_EQ(accounts.first().value(1).toString(), QLatin1String(s.name));
        EXPECT_EQ(accounts.first().value(2).toString(), QLatin1String(s.accountSituation));
    }
}

// Starting a reference on a customer that is not yet saved must save the customer first, since the
// reference row carries its ID_CLIENTE, and must then leave it open for further typing.
TEST_F(CustomerRegistrationTest, AReferenceOfANewCustomerIsTypedInItsDetailsAndTheCustomerStaysOpen)
{
    open();
    // The empty answer opens a blank record, so this customer has no document.
    dialogs.type(QString());
    window->Novo();
    typeInto("edtNome", QStringLiteral("ANA"));
    // Each case pairs a navigator with the window method that opens its details, held as a member
    // pointer so that one loop covers both kinds of reference. The field name serves twice, as the
    // object name of the edit in the dialog and as the column read back.
    const struct {
        DatasetNavigator* navigator;
        void (cadClientesPdv::*details)();
        const char* table;
        const char* field;
        const char* text;
    } cases[] = {
        {window->navBancos(), &cadClientesPdv::DetalhesBancos, "CTR_CLIENTES_BANCOS", "TX_BANCO", "BANCO DO BRASIL"},
        {window->navComerciais(), &cadClientesPdv::DetalhesComerciais, "CTR_CLIENTES_COMERCIAIS", "TX_OBSERVACOES",
         "PAGA EM DIA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        ASSERT_TRUE(c.navigator->run(Button::Insert));
        // The customer was written first and is still being typed.
        EXPECT_EQ(customers().state(), Dataset::State::Edit);
        EXPECT_TRUE(window->tabCadastro()->isEnabled());
        EXPECT_TRUE(window->tabInformacoes()->isEnabled());
        // Must be set before the details method runs, because that call opens the dialog. The
        // lambda refers to the current case, so it is assigned anew on each turn.
        window->runModal = [&](QDialog& dialog) {
            dialog.findChild<QLineEdit*>(QLatin1String(c.field))->setText(QLatin1String(c.text));
            return int(QDialog::Accepted);
        };
        (window.get()->*c.details)();
        // Looked up by customer, which also proves that the reference was stored under the new
        // customer's id.
        EXPECT_EQ(value(QStringLiteral("SELECT %1 FROM %2 WHERE ID_CLIENTE = ?").arg(QLatin1String(c.field), QLatin1String(c.table)),
                        {window->currentCustomer()})
                      .toString(),
                  QLatin1String(c.text));
    }
    ASSERT_TRUE(window->navPrincipal()->run(Button::Post));
    // The customer has been written more than once by now, first for the reference and then by
    // this post, and still owns a single account.
    EXPECT_EQ(customerAccounts().size(), 1);
}

// Both actions are refused with a message alone. No answer is scripted, and the exact list of
// texts shows that no question was asked before the refusal.
TEST_F(CustomerRegistrationTest, TheDefaultRetailCustomerCanNeitherBeChangedNorDeleted)
{
    open();
    ASSERT_TRUE(locate(retail));
    window->Modificar();
    window->Apagar();
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("NÃO É POSSÍVEL MODIFICAR O CLIENTE PADRÃO DE VAREJO."),
                                            QStringLiteral("NÃO É POSSÍVEL APAGAR O CLIENTE PADRÃO DE VAREJO.")}));
    EXPECT_EQ(customers().state(), Dataset::State::Browse);
    EXPECT_FALSE(window->tabCadastro()->isEnabled());
    // Checked in the table as well, since a dataset in browse state would look the same after a
    // deletion.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CTR_CLIENTES WHERE ID_CLIENTE = ?"), {retail}), 1);
}

// Each case creates its own customer, gives it a sale or an instalment, and checks that customer
// and account either both stay or both go.
TEST_F(CustomerRegistrationTest, ApagarRefusesCustomersWithSalesOrOpenInstalmentsAndOtherwiseTakesTheAccountAlong)
{
    open();
    // In the instalment column a null pointer and an empty string differ: null stands for an
    // instalment whose situation is NULL, which counts as open, while empty means that no
    // instalment is inserted. Situation A blocks the deletion and B does not.
    const struct {
        const char* name;
        bool sale;
        const char* instalment; // situation of an instalment on its account; empty: none
        bool deleted;
    } cases[] = {
        {"COM VENDA", true, "", false},
        {"COM PARCELA ABERTA", false, "A", false},
        {"COM PARCELA SEM SITUACAO", false, nullptr, false},
        {"COM PARCELA PAGA", false, "B", true},
        {"SEM NADA", false, "", true},
    };
    // Supplies ids to both sales and instalments. It is raised before use, so the first row gets
    // 101 and no id repeats between cases.
    int key = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        // Created through the dataset and not by a plain insert, because posting is what gives the
        // customer the account that the rest of the case depends on.
        ASSERT_TRUE(customers().append());
        customers().field(QStringLiteral("TX_NOME")).setString(QLatin1String(c.name));
        ASSERT_TRUE(customers().post());
        const int id = window->currentCustomer();
        const int account = customers().field(QStringLiteral("ID_PLANOCONTA")).asInteger();
        ASSERT_NE(account, 0);
        if (c.sale) {
            ASSERT_TRUE(insert(QStringLiteral("STR_VENDAS"), {{"ID_VENDA", ++key}, {"ID_CLIENTE", id}}));
        }
        // The null test comes first so that a null pointer is never read. Null and "A" or "B"
        // insert a row; the empty string points at its terminator and inserts none.
        if (!c.instalment || *c.instalment) {
            // The instalment is tied to the customer only through the account, by ID_CONTA_DEBITO.
            ASSERT_TRUE(insert(QStringLiteral("CTR_RECEBIMENTOS"),
                               {{"ID_RECEBIMENTO", ++key}, {"ID_CONTA_DEBITO", account}, {"TP_RECEBIMENTO", QStringLiteral("R")},
                                {"TP_SITUACAO", c.instalment ? QVariant(QLatin1String(c.instalment)) : QVariant()}}));
        }
        // An answer is scripted only where the question is expected; a refusal has to come without
        // asking.
        if (c.deleted)
            dialogs.answer(Dialogs::Answer::Yes);
        window->Apagar();

        // Both ids were noted before the deletion, because afterwards there is no current record
        // left to read them from.
        const int customersLeft = count(QStringLiteral("SELECT COUNT(*) FROM CTR_CLIENTES WHERE ID_CLIENTE = ?"), {id});
        const int accountsLeft = count(QStringLiteral("SELECT COUNT(*) FROM CTR_PLANOCONTAS WHERE ID_PLANOCONTA = ?"), {account});
        EXPECT_EQ(customersLeft, c.deleted ? 0 : 1);
        EXPECT_EQ(accountsLeft, c.deleted ? 0 : 1);
        if (c.deleted)
            EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Deseja apagar este registro?")});
        else
            EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Este cliente tem vendas ou parcelas em aberto e não pode "
                                                                  "ser apagado. Inative-o (Situação \"Inativo\").")});
    }
}

// Tries each search option on three customers and then checks that the list either narrows to the
// expected names or stays as it was.
TEST_F(CustomerRegistrationTest, TheSelectionBarReloadsTheListWithTheTypedValuesBound)
{
    // The dates overlap on purpose: Ana and Bruno share July, Ana and Carla share the 15th. So
    // "07" must find two customers and "15/07" only Ana. Bruno is also inactive and has an
    // apostrophe in his name.
    addCustomer(QStringLiteral("ANA MARIA SOUZA"), {{"DT_NASCIMENTO", QDateTime(QDate(1980, 7, 15), QTime())},
                                                    {"CD_CLIENTE", QStringLiteral("00042")},
                                                    {"TX_CIDADE", QStringLiteral("SAO PAULO")}});
    addCustomer(QStringLiteral("BRUNO O'NEIL"), {{"DT_NASCIMENTO", QDateTime(QDate(1990, 7, 3), QTime())},
                                                 {"TP_SITUACAO", QStringLiteral("I")}});
    addCustomer(QStringLiteral("CARLA DIAS"), {{"DT_NASCIMENTO", QDateTime(QDate(1985, 8, 15), QTime())},
                                               {"TX_CIDADE", QStringLiteral("CAMPINAS")}});
    open();
    // The opening list in sorted order. Bruno is missing because he is inactive, and CONSUMIDOR is
    // there without having been added by this test.
    const QStringList opening{QStringLiteral("ANA MARIA SOUZA"), QStringLiteral("CARLA DIAS"), QStringLiteral("CONSUMIDOR")};
    // "ANA SOUZA" finds a name with another word in between, "42" finds the code 00042, and "CAMP"
    // finds CAMPINAS. O'NEIL shows that an apostrophe is taken as text and that a search reaches
    // inactive customers. A birthday must be two digits or dd/mm: "7", "1' OR" and "xx/07" leave
    // the list alone without any message.
    const struct {
        Option option;
        const char* text;
        QStringList listed; // empty: the list as it was
        const char* message;
    } cases[] = {
        {Option::Nome, "ANA SOUZA", {QStringLiteral("ANA MARIA SOUZA")}, nullptr},
        {Option::Nome, "O'NEIL", {QStringLiteral("BRUNO O'NEIL")}, nullptr},
        {Option::Codigo, "42", {QStringLiteral("ANA MARIA SOUZA")}, nullptr},
        {Option::Cidade, "CAMP", {QStringLiteral("CARLA DIAS")}, nullptr},
        {Option::Aniversariantes, "07", {QStringLiteral("ANA MARIA SOUZA"), QStringLiteral("BRUNO O'NEIL")}, nullptr},
        {Option::Aniversariantes, "15/07", {QStringLiteral("ANA MARIA SOUZA")}, nullptr},
        {Option::Aniversariantes, "7", {}, nullptr},
        {Option::Aniversariantes, "1' OR", {}, nullptr},
        {Option::Aniversariantes, "xx/07", {}, nullptr},
        {Option::Nome, "", {}, "Digite o que deseja pesquisar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(static_cast<int>(c.option)));
        // Brings back the full list first, so that "unchanged" has the same meaning in every case
        // whatever the previous search found.
        window->Todos();
        ASSERT_EQ(listed(), QStringList({QStringLiteral("ANA MARIA SOUZA"), QStringLiteral("CARLA DIAS"),
                                         QStringLiteral("CONSUMIDOR")}));
        dialogs.clear();
        window->rbtOpcao(c.option)->click();
        window->edtSelecionar()->setText(QLatin1String(c.text));
        window->Selecionar();
        if (c.listed.isEmpty()) {
            // Kept, in the order of the option chosen.
            QStringList names = listed();
            // Sorted before comparing because only the set of names matters here; the chosen
            // option decides their order.
            names.sort();
            EXPECT_EQ(names, opening);
        } else {
            EXPECT_EQ(listed(), c.listed);
        }
        EXPECT_EQ(dialogs.texts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
    }
    window->rbtOpcao(Option::Aniversariantes)->click();
    EXPECT_EQ(window->lblSelecionar()->text(),
              QStringLiteral("Digite o dia e o mês (dd/mm) ou somente o mês (mm) de aniversário dos clientes:"));
    window->close();
    EXPECT_TRUE(window->rbtOpcao(Option::Nome)->isChecked()); // closing goes back to "Nome"
    window->TodosOsClientes();
    EXPECT_EQ(listed().size(), 4);
    EXPECT_TRUE(window->action("actTodosClientes")->isChecked());
}

// The two customers differ only in ID_CENTROCUSTO. Just the one with 7 is expected, so the result
// rests on the fixture's point of sale being number 7.
TEST_F(CustomerRegistrationTest, ClientesDestaLojaListsTheCustomersRegisteredByThisPointOfSale)
{
    addCustomer(QStringLiteral("DA LOJA"), {{"ID_CENTROCUSTO", 7}});
    addCustomer(QStringLiteral("DE OUTRA LOJA"), {{"ID_CENTROCUSTO", 8}});
    open();
    window->ClientesDestaLoja();
    EXPECT_EQ(listed(), QStringList{QStringLiteral("DA LOJA")});
    EXPECT_TRUE(window->action("actClientesLoja")->isChecked());
}

// Opens the window once per case with a different lookup: one that is unavailable, one that does
// not know the code, and one that does.
TEST_F(CustomerRegistrationTest, ThePostalCodeFillsTheAddressOrSaysWhyNot)
{
    // The key has digits only, as the user types it. The hyphen in 01001-000 is added when the
    // code is put into the record.
    postal.streets.insert(QStringLiteral("01001000"),
                          {QStringLiteral("PCA DA SE"), QStringLiteral("SE"), QStringLiteral("SAO PAULO"), QStringLiteral("SP")});
    MemoryPostalLookup missing;
    missing.available = false;
    // TP_ENT_PRINCIPAL is set to S here, and TX_ENT_CEP is later expected to hold the same code as
    // TX_CEP.
    const int id = addCustomer(QStringLiteral("ANA"), {{"TP_ENT_PRINCIPAL", QStringLiteral("S")}});
    // The successful case has to come last: it stores a postal code in the one shared customer,
    // and the other two expect TX_CEP to be empty. A null answer means that no prompt may appear,
    // a null message that the lookup succeeds.
    const struct {
        const char* step;
        PostalAddressLookup* lookup;
        const char* answer;
        const char* message;
        const char* cep;
    } cases[] = {
        {"no postal database", &missing, nullptr, "Arquivo de CEP não disponível", ""},
        {"unknown", &postal, "99999999", "Este CEP não foi encontrado, por favor verifique.", ""},
        {"known", &postal, "01001000", nullptr, "01001-000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        dialogs.clear();
        open(false, c.lookup);
        ASSERT_TRUE(locate(id));
        if (c.answer)
            dialogs.type(QLatin1String(c.answer));
        window->action("actBuscarCep")->trigger();
        // Builds the expected texts in the order shown, the prompt and then the message. Without a
        // postal database the message comes alone; with a known code the prompt does.
        QStringList shown;
        if (c.answer)
            shown << QStringLiteral("Informe o CEP (somente números)");
        if (c.message)
            shown << QString::fromUtf8(c.message);
        EXPECT_EQ(dialogs.texts(), shown);
        EXPECT_EQ(customers().field(QStringLiteral("TX_CEP")).asString(), QLatin1String(c.cep));
        // On success the address is only filled into the open record. It reaches the table with
        // the post, after which the stored columns are compared.
        if (!c.message) {
            EXPECT_EQ(customers().state(), Dataset::State::Edit);
            EXPECT_EQ(window->edit(QStringLiteral("edtEndereco"))->text(), QStringLiteral("PCA DA SE"));
            EXPECT_EQ(window->edit(QStringLiteral("edtCep"))->text(), QStringLiteral("01001-000"));
            ASSERT_TRUE(window->navPrincipal()->run(Button::Post));
            for (const auto& [column, expected] : {std::pair{"TX_ENDERECO", "PCA DA SE"}, std::pair{"TX_BAIRRO", "SE"},
                                                   std::pair{"TX_CIDADE", "SAO PAULO"}, std::pair{"TX_ESTADO", "SP"},
                                                   std::pair{"TX_CEP", "01001-000"}, std::pair{"TX_ENT_CEP", "01001-000"}})
                EXPECT_EQ(stored(id, column).toString(), QLatin1String(expected)) << column;
        }
        // The window goes on without the postal database.
        dialogs.type(QStringLiteral("52998224725"));
        window->Novo();
        EXPECT_EQ(customers().state(), Dataset::State::Insert);
        // Ends the insert so that the next turn can open the window again with nothing pending.
        customers().cancel();
    }
}

// A relation is stored as two rows, one from each side, and the test follows it from Ana to Bruno
// and deletes it from his side.
TEST_F(CustomerRegistrationTest, RelationsAreKeptBothWaysAndLeadToTheRelatedCustomer)
{
    const int ana = addCustomer(QStringLiteral("ANA"));
    const int bruno = addCustomer(QStringLiteral("BRUNO"));
    open();
    ASSERT_TRUE(locate(ana));
    // Chooses Bruno in the dialog. It stays assigned for both Relacionar calls, which is how the
    // second one asks for the same pair.
    window->runModal = [&](QDialog& dialog) {
        auto* box = dialog.findChild<QComboBox*>(QStringLiteral("cbxCliente"));
        box->setCurrentIndex(box->findText(QStringLiteral("BRUNO")));
        return int(QDialog::Accepted);
    };
    window->Relacionar();
    window->Relacionar(); // the same pair again adds nothing
    // The parameters are the owner and then the related customer, so swapping them checks the
    // opposite row.
    const QString pairs = QStringLiteral("SELECT COUNT(*) FROM CTR_CLIENTES_RELACOES WHERE ID_CLIENTE = ? AND ID_RELACAO = ?");
    EXPECT_EQ(count(pairs, {ana, bruno}), 1);
    EXPECT_EQ(count(pairs, {bruno, ana}), 1);
    ASSERT_EQ(window->relatedCustomers()->rowCount(), 1);
    EXPECT_EQ(window->relatedCustomers()->data(window->relatedCustomers()->index(0, 0)).toString(), QStringLiteral("BRUNO"));

    // Answering No must leave the relation standing, so the same action can be tried again from
    // the other side.
    dialogs.answer(Dialogs::Answer::No);
    window->ApagarRelacao();
    EXPECT_EQ(count(pairs, {bruno, ana}), 1);
    // Moves to the related customer by reducing the list to Bruno alone; from here on
    // relatedCustomers() shows his relations.
    window->Localizar();
    EXPECT_EQ(listed(), QStringList{QStringLiteral("BRUNO")});
    ASSERT_EQ(window->relatedCustomers()->rowCount(), 1); // Bruno's side
    dialogs.answer(Dialogs::Answer::Yes);
    window->ApagarRelacao();
    // Both directions have to go together, although the deletion was made while Bruno was current.
    EXPECT_EQ(count(pairs, {ana, bruno}), 0);
    EXPECT_EQ(count(pairs, {bruno, ana}), 0);
    EXPECT_EQ(window->relatedCustomers()->rowCount(), 0);
}

// Compares a customer that has a password and a receivable with the default retail customer, which
// is expected to show neither the button nor the page.
TEST_F(CustomerRegistrationTest, ThePagesFollowTheCustomer)
{
    const int credit = addCustomer(QStringLiteral("CREDIARISTA"), {{"TP_CADASTRO", QStringLiteral("F")},
                                                                   {"TP_CLIENTE", QStringLiteral("F")},
                                                                   {"ID_PLANOCONTA", 900},
                                                                   {"TX_SENHA", QStringLiteral("1234")}});
    // Linked through account 900, the one given to the customer above, since the receivable names
    // an account and not a customer.
    ASSERT_TRUE(insert(QStringLiteral("CTR_RECEBIMENTOS"), {{"ID_RECEBIMENTO", 1}, {"ID_CONTA_DEBITO", 900},
                                                            {"TP_RECEBIMENTO", QStringLiteral("R")}}));
    open();
    const struct {
        int id;
        bool password, receivables;
        const char* situation;
        const char* nameCaption;
    } cases[] = {
        {credit, true, true, "Ativo", "Nome"},
        {retail, false, false, "Ativo", "Razão Social"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(locate(c.id));
        EXPECT_EQ(window->btnSenha()->isVisible(), c.password);
        EXPECT_EQ(window->isPageVisible(window->tabFinanceiro()), c.receivables);
        EXPECT_EQ(window->edtSituacao()->text(), QLatin1String(c.situation));
        EXPECT_EQ(window->captionOf(QStringLiteral("edtNome")), QString::fromUtf8(c.nameCaption));
        // Moving to a customer only shows it, so the pages stay locked until an edit begins.
        EXPECT_FALSE(window->tabCadastro()->isEnabled());
        EXPECT_FALSE(window->tabInformacoes()->isEnabled());
        EXPECT_FALSE(window->tabRelacoes()->isEnabled());
    }
}

// Plays the password window three times on one customer and checks what is stored after each
// attempt.
TEST_F(CustomerRegistrationTest, TheCustomerPasswordIsChangedThroughThePasswordWindow)
{
    const int credit = addCustomer(QStringLiteral("CREDIARISTA"), {{"TP_CADASTRO", QStringLiteral("F")},
                                                                   {"TX_SENHA", QStringLiteral("1234")}});
    open();
    ASSERT_TRUE(locate(credit));
    // The order matters: the two refused attempts must still find 1234 stored, and only the last
    // one replaces it. The first is refused for repeating the old password, the second because
    // 9876 and 9875 differ.
    const struct {
        const char* password;
        const char* confirmation;
        const char* stored;
        const char* message;
    } cases[] = {
        {"1234", "1234", "1234", "A SENHA DIGITADA NÃO PODE SER IGUAL A SENHA ANTERIOR."},
        {"9876", "9875", "1234", "AS SENHAS DIGITADAS NÃO COINCIDEM."},
        {"9876", "9876", "9876", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        dialogs.clear();
        window->runModal = [&](QDialog& dialog) {
            dialog.findChild<QLineEdit*>(QStringLiteral("edtSenha"))->setText(QLatin1String(c.password));
            dialog.findChild<QLineEdit*>(QStringLiteral("edtConfirmacao"))->setText(QLatin1String(c.confirmation));
            // Clicks the button and does not simply return Accepted, so that the dialog's own
            // checks run and decide the result.
            dialog.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
            return dialog.result();
        };
        window->btnSenha()->click();
        EXPECT_EQ(stored(credit, "TX_SENHA").toString(), QLatin1String(c.stored));
        EXPECT_EQ(dialogs.texts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
        // The new password is stored without leaving the customer record in edit state.
        EXPECT_EQ(customers().state(), Dataset::State::Browse);
    }
}

// Opens the window for viewing only, tries to change things in several ways, and then checks that
// the datasets, which outlive the window, can be edited again.
TEST_F(CustomerRegistrationTest, AWindowOpenedToLookChangesNothingAndGivesTheListsBackEditable)
{
    const int ana = addCustomer(QStringLiteral("ANA"));
    open(true);
    ASSERT_TRUE(locate(ana));
    // Tries both routes into a change, the window's own action and the navigator button; neither
    // may leave browse state.
    window->Novo();
    window->navPrincipal()->run(Button::Edit);
    EXPECT_EQ(customers().state(), Dataset::State::Browse);
    // Covers the customer list and the four detail lists, because a lock on the first alone would
    // still let the details grow.
    for (Dataset* ds : {&customers(), &controller->tblClientesBancos, &controller->tblClientesComerciais,
                        &controller->tblClientesRelacoes, &store->tblClientesMovimento}) {
        SCOPED_TRACE(ds->name().toStdString());
        EXPECT_TRUE(window->holdsReadOnly(*ds));
        EXPECT_FALSE(ds->append());
    }
    EXPECT_FALSE(customers().edit());
    for (const Button hidden : {Button::Insert, Button::Edit, Button::Delete})
        EXPECT_TRUE(window->navPrincipal()->button(hidden)->isHidden());
    EXPECT_TRUE(window->navBancos()->isHidden());
    // Destroys the window, which is the moment the lists must be given back.
    window.reset();
    // The lists' own rules are back: a new customer takes its defaults.
    ASSERT_TRUE(customers().append());
    EXPECT_EQ(customers().field(QStringLiteral("TP_CADASTRO")).asString(), QStringLiteral("O"));
    customers().cancel();
}

TEST_F(CustomerRegistrationTest, ConfirmarClienteParaVendaClosesWithTheCurrentCustomer)
{
    const int ana = addCustomer(QStringLiteral("ANA"));
    open();
    ASSERT_TRUE(locate(ana));
    // Triggers the action itself, so its connection to the window is tested along with its effect.
    window->action("actConfirmarCliente")->trigger();
    EXPECT_EQ(window->result(), QDialog::Accepted);
    // The caller reads the choice after the dialog has finished, so the current customer must
    // still be available then.
    EXPECT_EQ(window->currentCustomer(), ana);
}

} // namespace
} // namespace pdv::test
