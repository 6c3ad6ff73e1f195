/*
 * Checks that the menu entry and the toolbar button both open the product search, with one grid
 * row for every record of the store's open product dataset.
 */
#include "ShellFixture.h"

#include "stock/cadProdutosPdv.h"

#include <QAbstractItemModel>
#include <QTableView>

namespace pdv::test {
namespace {

class ProductsWindowTest : public ShellFixture {};

TEST_F(ProductsWindowTest, TheMenuAndTheToolbarOpenTheProductSearchOnThePointOfSalesList)
{
    window->runLoginSequence();
    ASSERT_TRUE(store->tblProdutos.isActive());
    for (const char* name : {"mnuProdutos", "btnProdutos"}) {
        SCOPED_TRACE(name);
        int shown = -1;
        inspect = [&](QDialog& dialog) {
            if (auto* search = qobject_cast<cadProdutosPdv*>(&dialog))
                shown = search->grdProdutos()->model()->rowCount();
        };
        // The fixture adds a name for each dialog it closes, so without this the second entry
        // could pass on the first one's record.
        opened.clear();
        entry(name)->trigger();
        EXPECT_TRUE(opened.contains(QStringLiteral("cadProdutosPdv")));
        EXPECT_EQ(shown, store->tblProdutos.recordCount());
        EXPECT_GT(shown, 0);
    }
}

} // namespace
} // namespace pdv::test
