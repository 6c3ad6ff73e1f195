/*
 * Drives the product search window through its navigator and grid model, then compares the shared
 * tblProdutos dataset with the rows really stored in STR_PRODUTOS. The fixture stores the point of
 * sale and three products before it opens the list, and each test builds its windows over that
 * open list. The windows work on the same dataset, so where one test step leaves the dataset is
 * where the next window finds it. Answers to questions must be queued in the scripted dialogs
 * before the navigator action that asks them.
 */
#include "../data/StoreFixture.h"
#include "../support/ScriptedDialogs.h"

#include "data/DatasetFields.h"
#include "stock/cadProdutosPdv.h"
#include "widgets/RecordNavigatorGuard.h"

#include "platform/ui/DatasetNavigator.h"

#include <QPushButton>
#include <QTableView>

namespace pdv::test {
namespace {

using Button = DatasetNavigator::Button;

// The product search window of a point of sale that may or may not change
// products, over three products in the list.
class ProductListChangesTest : public StoreFixture {
protected:
    void SetUp() override
    {
        // The order matters: the base fixture comes first, then configuration, point of sale and
        // products, and the list is opened last over rows that already exist.
        StoreFixture::SetUp();
        configure({{"TX_TABELA_A", QStringLiteral("VAREJO")}});
        // TP_PRECOS 'S' is what lets the window change products. Tests that need a refusal
        // overwrite it through allowChanges.
        addPointOfSale({{"TP_TABELA_A", QStringLiteral("S")}, {"TP_PRECOS", QStringLiteral("S")}});
        hammer = addProduct(QStringLiteral("0100"), QStringLiteral("7891000000100"), 30.0,
                            {{"TX_DESCRICAO", QStringLiteral("MARTELO")}});
        // Products are added in code order, but the window lists them by description. The bolt is
        // added second yet stands third, because "PAO" sorts before "PAR" once accents are
        // ignored.
        bolt = addProduct(QStringLiteral("0200"), QStringLiteral("7891000000200"), 1.5,
                          {{"TX_DESCRICAO", QStringLiteral("PARAFUSO")}});
        bread = addProduct(QStringLiteral("0300"), QStringLiteral("7892000000300"), 9.9,
                           {{"TX_DESCRICAO", QStringLiteral("PÃO DE QUEIJO")}});
        ASSERT_TRUE(store->OpenProductList(false));
    }

    void allowChanges(const QVariant& flag)
    {
        // The flag is written behind the open dataset's back, so tblPontosVenda has to be
        // refreshed before a window is built. A failed ASSERT here only leaves this helper, and
        // the calling test goes on.
        ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PONTOSVENDA SET TP_PRECOS = ?"), {flag}));
        ASSERT_TRUE(store->tblPontosVenda.refresh());
    }

    // Counts stored rows, so a product that is still being typed is not included although the grid
    // already shows it.
    int productCount() { return count(QStringLiteral("SELECT COUNT(*) FROM STR_PRODUTOS")); }

    int count(const QString& select)
    {
        const auto value = sistema->connection().selectValue(select);
        // A query that yields no value gives -1, which cannot be mistaken for an empty table's 0.
        return value ? value->toInt() : -1;
    }

    // The product shown in the grid's current row.
    int gridProduct(const cadProdutosPdv& window)
    {
        const QModelIndex at = window.grdProdutos()->currentIndex();
        // With no current row the result is 0, which differs from the keys the tests expect, so a
        // search that selects nothing fails the comparison instead of crashing.
        if (!at.isValid())
            return 0;
        // The grid shows the code in its first column: codes are unique here.
        return store->tblProdutos
            .lookup(QStringLiteral("CD_PRODUTO"), {at.siblingAtColumn(0).data()}, QStringLiteral("ID_PRODUTO"))
            .toInt();
    }

    // The grid's cell of the list's current product.
    QModelIndex currentCell(const cadProdutosPdv& window, int column)
    {
        QAbstractItemModel* grid = window.grdProdutos()->model();
        // The row is read again at each call because it moves: an inserted product can stand on
        // one row while typed and on another once posted. An index kept from before the post could
        // point at another product.
        const int row = window.grdProdutos()->currentIndex().row();
        return grid->index(row, column);
    }

    ScriptedDialogs dialogs;
    int hammer = 0, bolt = 0, bread = 0;
};

TEST_F(ProductListChangesTest, WithoutTheRightToChangePricesTheNavigatorIsHiddenAndNothingChanges)
{
    // Permission has to be given explicitly: 'N' and null both refuse. The flag is set before the
    // window is built, and each value gets a window of its own.
    for (const QVariant& flag : {QVariant(QStringLiteral("N")), QVariant(QString()), QVariant()}) {
        SCOPED_TRACE(flag.isNull() ? std::string("TP_PRECOS null") : "TP_PRECOS '" + flag.toString().toStdString() + "'");
        allowChanges(flag);
        cadProdutosPdv window(modules);
        EXPECT_TRUE(window.navPrincipal()->isHidden());
        QAbstractItemModel* grid = window.grdProdutos()->model();
        for (int row = 0; row < grid->rowCount(); ++row)
            for (int column = 0; column < grid->columnCount(); ++column) {
                EXPECT_FALSE(grid->flags(grid->index(row, column)) & Qt::ItemIsEditable) << row << "," << column;
                // Writing is tried directly on the model, past the flags a view would respect.
                // "1,00" is a well-formed price, so the refusal comes from the missing right and
                // not from the format.
                EXPECT_FALSE(grid->setData(grid->index(row, column), QStringLiteral("1,00")));
            }
        // The actions are run although the navigator is hidden, which proves that they are refused
        // themselves and not merely out of the user's reach.
        for (const Button b : {Button::Insert, Button::Delete, Button::Post, Button::Cancel})
            EXPECT_FALSE(window.navPrincipal()->run(b)) << static_cast<int>(b);
        EXPECT_EQ(store->tblProdutos.state(), Dataset::State::Browse);
        EXPECT_EQ(store->tblProdutos.recordCount(), 3);
        EXPECT_EQ(productCount(), 3);
        // The refusals are silent: no message may appear for actions the cashier was never
        // offered.
        EXPECT_TRUE(dialogs.shown().empty());
    }
}

TEST_F(ProductListChangesTest, TheNavigatorOffersAddDeleteConfirmAndCancelWhereChangesAreAllowed)
{
    cadProdutosPdv window(modules);
    EXPECT_FALSE(window.navPrincipal()->isHidden());
    // Walking the numeric values up to ButtonCount covers buttons added later too. They are
    // expected to be hidden unless they are also named in the condition below.
    for (int b = 0; b < DatasetNavigator::ButtonCount; ++b) {
        const auto which = static_cast<Button>(b);
        const bool offered = which == Button::Insert || which == Button::Delete || which == Button::Post
            || which == Button::Cancel;
        // isHidden is used because the window is never shown; isVisible would be false for each
        // button whatever the navigator decided.
        EXPECT_EQ(!window.navPrincipal()->button(which)->isHidden(), offered) << DatasetNavigator::Caption(which).toStdString();
    }
}

TEST_F(ProductListChangesTest, AnAddedProductTakesTheRecordDefaultsIsStoredAndIsFoundBySearch)
{
    // Dropping the table's counter makes numbering start over, which is why the new product is
    // expected to get the code 00001.
    ASSERT_TRUE(sql(QStringLiteral("DELETE FROM SIS_NUMERACAO WHERE TX_TABELA = 'STR_PRODUTOS'")));
    ASSERT_TRUE(insert(QStringLiteral("STR_TIPOS"), {{"ID_TIPO", 77}, {"TX_DESCRICAO", QStringLiteral("FERRAGENS")}}));
    ASSERT_TRUE(store->tblTipos.open());
    // Nothing types a product type into the grid. The 77 expected in the stored row comes from the
    // record tblTipos stands on here.
    ASSERT_TRUE(store->tblTipos.locate(QStringLiteral("ID_TIPO"), 77));

    cadProdutosPdv window(modules);
    QAbstractItemModel* grid = window.grdProdutos()->model();
    ASSERT_TRUE(window.navPrincipal()->run(Button::Insert));
    ASSERT_EQ(store->tblProdutos.state(), Dataset::State::Insert);
    // The row being inserted already counts in the grid, so there are four rows while STR_PRODUTOS
    // still holds three.
    EXPECT_EQ(grid->rowCount(), 4);
    // The new row is the grid's current one and its description is typed there.
    for (int column : {0, 1, 2, 3})
        EXPECT_TRUE(grid->flags(currentCell(window, column)) & Qt::ItemIsEditable) << column;
    ASSERT_TRUE(grid->setData(currentCell(window, 1), QStringLiteral("  SERROTE 20 POL ")));
    ASSERT_TRUE(grid->setData(currentCell(window, 2), QStringLiteral("7893000000400")));
    // Column 3 is price table A, the only one configured, and takes a decimal comma: "45,90" is
    // checked below as 45.90 in VL_VENDA_A.
    ASSERT_TRUE(grid->setData(currentCell(window, 3), QStringLiteral("45,90")));
    // Another product cannot be added while this one is being typed.
    EXPECT_FALSE(window.navPrincipal()->run(Button::Insert));
    // The refused second insert must explain itself, and the first product stays open so that the
    // post below can still store it.
    EXPECT_EQ(dialogs.lastText(), RecordNavigatorGuard::PendingChangesMessage);
    ASSERT_TRUE(window.navPrincipal()->run(Button::Post));

    const int id = store->tblProdutos.field(QStringLiteral("ID_PRODUTO")).asInteger();
    EXPECT_GT(id, bread);
    // Only the description, the EAN and the price were typed. The other values are what a new
    // record receives by itself, including the number just restarted and the user's key.
    const std::pair<const char*, QVariant> expected[] = {
        {"CD_PRODUTO", QStringLiteral("00001")}, {"TX_DESCRICAO", QStringLiteral("SERROTE 20 POL")},
        {"CD_EAN", QStringLiteral("7893000000400")}, {"TP_SITUACAO", QStringLiteral("A")},
        {"TP_VENDAS", QStringLiteral("S")}, {"TP_COMPRAS", QStringLiteral("S")},
        {"TP_ESTOQUE", QStringLiteral("N")}, {"TP_CALCULO", QStringLiteral("N")},
        {"TP_ICMS_VENDA", QStringLiteral("N")}, {"CD_SITUACAO_TRIBUTARIA", QStringLiteral("000")},
        {"ID_TIPO", 77}, {"ID_USUARIO", 1},
    };
    for (const auto& [column, value] : expected) {
        const QVariant was = stored(QStringLiteral("STR_PRODUTOS"), QString::fromLatin1(column), QStringLiteral("ID_PRODUTO"), id);
        // Stored text is trimmed before it is compared, so padding around a value plays no part in
        // this check.
        EXPECT_EQ(was.toString().trimmed(), value.toString()) << column;
    }
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("STR_PRODUTOS"), QStringLiteral("VL_VENDA_A"), QStringLiteral("ID_PRODUTO"), id).toDouble(),
                     45.90);
    EXPECT_FALSE(stored(QStringLiteral("STR_PRODUTOS"), QStringLiteral("DT_ATUALIZACAO"), QStringLiteral("ID_PRODUTO"), id).isNull());

    // Posted, it takes its place in the description order and the grid stays on it.
    EXPECT_EQ(gridProduct(window), id);
    EXPECT_EQ(window.grdProdutos()->currentIndex().row(), 3); // after MARTELO, PÃO DE QUEIJO, PARAFUSO
    // The same description cell was editable while the product was being inserted. Once posted,
    // the product falls under the rule for existing ones, where the name is locked.
    EXPECT_FALSE(grid->flags(currentCell(window, 1)) & Qt::ItemIsEditable);
    // The search has to cover the row added after the window was built, not just those loaded at
    // the start. "pao" also shows that accents and capitals are ignored.
    for (const auto& [typed, found] : {std::pair{"serrote", id}, std::pair{"pao", bread}, std::pair{"paraf", bolt}}) {
        window.Procurar(QString::fromLatin1(typed));
        EXPECT_EQ(gridProduct(window), found) << typed;
    }
    window.ChooseField(ProductSearch::Field::Code);
    window.Procurar(QStringLiteral("00001"));
    EXPECT_EQ(gridProduct(window), id);
}

TEST_F(ProductListChangesTest, DeleteRemovesTheGridsProductOnlyWhenTheCashierConfirms)
{
    // No has to come first: the Yes pass really removes the bread, and another pass could not find
    // it again.
    for (const Dialogs::Answer answer : {Dialogs::Answer::No, Dialogs::Answer::Yes}) {
        const bool deleted = answer == Dialogs::Answer::Yes;
        SCOPED_TRACE(deleted ? "Yes" : "No");
        // The list stands on another product than the one the grid shows.
        ASSERT_TRUE(store->tblProdutos.locate(QStringLiteral("ID_PRODUTO"), hammer));
        cadProdutosPdv window(modules);
        window.Procurar(QStringLiteral("pao"));
        ASSERT_EQ(gridProduct(window), bread);
        // Clearing drops what the previous pass recorded, so the comparison below sees exactly one
        // question.
        dialogs.clear();
        dialogs.answer(answer);
        window.navPrincipal()->run(Button::Delete);
        EXPECT_EQ(dialogs.texts(), QStringList{RecordNavigatorGuard::DeleteQuestion});
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM STR_PRODUTOS WHERE ID_PRODUTO = %1").arg(bread)), deleted ? 0 : 1);
        // The hammer is where the dataset stood before the search. It must survive, since the
        // deletion has to follow the grid's row and not that earlier position.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM STR_PRODUTOS WHERE ID_PRODUTO = %1").arg(hammer)), 1);
        EXPECT_EQ(window.grdProdutos()->model()->rowCount(), deleted ? 2 : 3);
        // The search no longer finds what was deleted, and still finds the rest.
        window.Procurar(QStringLiteral("queijo"));
        // Both sides are booleans: after No the bread is found again, and after Yes the same
        // search must not land on it.
        EXPECT_EQ(gridProduct(window) == bread, !deleted);
        window.Procurar(QStringLiteral("parafuso"));
        EXPECT_EQ(gridProduct(window), bolt);
    }
}

TEST_F(ProductListChangesTest, CancelUndoesWhatWasTypedOnlyWhenTheCashierConfirms)
{
    // The two ways to have pending work: typing over a stored product puts the dataset in edit,
    // adding one puts it in insert. isEditing is expected to hold for both.
    enum class Change { PriceOfAProduct, NewProduct };
    for (const Change change : {Change::PriceOfAProduct, Change::NewProduct}) {
        const bool added = change == Change::NewProduct;
        SCOPED_TRACE(added ? "a new product" : "a price");
        cadProdutosPdv window(modules);
        QAbstractItemModel* grid = window.grdProdutos()->model();
        window.Procurar(QStringLiteral("parafuso"));
        if (added) {
            // Inserting moves the grid's current row from the bolt to the new row, so the price
            // typed next belongs to the new product.
            ASSERT_TRUE(window.navPrincipal()->run(Button::Insert));
        }
        // For a stored product no edit is started explicitly; writing the cell does that, as the
        // next check confirms.
        ASSERT_TRUE(grid->setData(currentCell(window, 3), QStringLiteral("2,75")));
        ASSERT_TRUE(isEditing(store->tblProdutos));

        dialogs.clear();
        dialogs.answer(Dialogs::Answer::No);
        window.navPrincipal()->run(Button::Cancel);
        EXPECT_EQ(dialogs.texts(), QStringList{RecordNavigatorGuard::CancelQuestion});
        EXPECT_TRUE(isEditing(store->tblProdutos));
        // Answering No must keep the typed text as well as the editing state, so the cashier can
        // carry on from there.
        EXPECT_EQ(currentCell(window, 3).data().toString(), QStringLiteral("2,75"));

        dialogs.answer(Dialogs::Answer::Yes);
        EXPECT_TRUE(window.navPrincipal()->run(Button::Cancel));
        EXPECT_FALSE(isEditing(store->tblProdutos));
        EXPECT_EQ(grid->rowCount(), 3);
        EXPECT_EQ(productCount(), 3);
        window.Procurar(QStringLiteral("parafuso"));
        EXPECT_EQ(gridProduct(window), bolt);
        // The bolt shows its stored 1.5 as "1,50" in both cases: its typed 2,75 was undone, or it
        // had gone to a row that no longer exists.
        EXPECT_EQ(currentCell(window, 3).data().toString(), QStringLiteral("1,50"));
        EXPECT_DOUBLE_EQ(
            stored(QStringLiteral("STR_PRODUTOS"), QStringLiteral("VL_VENDA_A"), QStringLiteral("ID_PRODUTO"), bolt).toDouble(), 1.5);
    }
}

} // namespace
} // namespace pdv::test
