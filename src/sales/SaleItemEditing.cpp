/*
 * Turns the cashier's choices in the item grid into field writes on the current tblVendasProdutos
 * row, and tidies the sale's rows when the grid is left. The Choose methods check the choice first
 * and call editItem last, so a rejected one does not put the row in edit. They calculate no
 * totals: ColumnLeft and GridLeft hand the row to SaleTotals for that. The caller must have the
 * intended item current, since the methods take no item key.
 */
#include "SaleItemEditing.h"

#include "SaleItemEntry.h"
#include "SaleTotals.h"

#include "data/DatasetFields.h"
#include "data/dtmStore.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/text/Clock.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSaleItemEditing, "pdv.sales.items.grid")

namespace pdv {

namespace {

const QString kProduct = QStringLiteral("ID_PRODUTO");
const QString kItem = QStringLiteral("ID_ITEM");
const QString kDescription = QStringLiteral("TX_DESCRICAO");
const QString kRate = QStringLiteral("PR_CALCULO");

} // namespace

SaleItemEditing::SaleItemEditing(DataModules& modules, SaleTotals& totals) : m_modules(modules), m_totals(totals) {}

void SaleItemEditing::OrderProductsBy(const QString& field)
{
    Dataset& products = m_modules.store->tblProdutos;
    if (products.order() != field)
        products.setOrder(field);
}

Dataset& SaleItemEditing::Products() const
{
    return m_modules.store->tblProdutos;
}

bool SaleItemEditing::editItem()
{
    Dataset& items = m_modules.store->tblVendasProdutos;
    // The order of the tests matters: edit() is reached only on an open dataset that has a row,
    // and callers write fields right after a true result.
    return items.isActive() && !items.isEmpty() && items.edit();
}

QVariant SaleItemEditing::itemProduct() const
{
    return m_modules.store->tblVendasProdutos.value(kProduct);
}

bool SaleItemEditing::ChooseProduct(const QVariant& productId)
{
    dtmStore& store = *m_modules.store;
    Dataset& items = store.tblVendasProdutos;
    Dataset& products = store.tblProdutos;
    if (productId.isNull() || !items.isActive() || items.isEmpty())
        return false;
    // Keys are compared as integers, whatever type each QVariant holds. A line that has no product
    // yet skips this test and takes its first one.
    const QVariant current = itemProduct();
    if (!current.isNull() && current.toLongLong() == productId.toLongLong())
        return false;
    // Moves the product list to the chosen row, which the field copies and UnitPrice below read
    // from.
    if (!products.locate(kProduct, productId)) {
        qCInfo(lcSaleItemEditing) << "product not in the list:" << productId;
        return false;
    }
    if (!editItem())
        return false;
    items.field(kProduct).setValue(products.value(kProduct));
    // The joined texts follow at once; the grid shows them before any
    // refresh.
    items.field(QStringLiteral("CD_PRODUTO")).setValue(products.value(QStringLiteral("CD_PRODUTO")));
    items.field(QStringLiteral("TX_PRODUTO")).setValue(products.value(kDescription));
    const QString table = store.tblVendas.field(QStringLiteral("TP_TABELA")).asString();
    items.field(QStringLiteral("VL_UNITARIO")).setCurrency(SaleItemEntry::UnitPrice(products, table));
    items.field(QStringLiteral("TX_UNIDADE")).setString(products.field(QStringLiteral("TX_UNIDADE_ESTOQUE")).asString());
    items.field(QStringLiteral("PR_ICMS")).setValue(products.value(QStringLiteral("PR_ICMS_VENDA")));
    // A quantity of 0 becomes 1, while a typed 2.5 stays 2.5 when the product changes.
    Field& quantity = items.field(QStringLiteral("NR_QUANTIDADE"));
    if (quantity.asFloat() == 0)
        quantity.setFloat(1);
    return true;
}

QStringList SaleItemEditing::UnitChoices() const
{
    const Dataset& products = m_modules.store->tblProdutos;
    QStringList units;
    for (const char* field : {"TX_UNIDADE_ESTOQUE", "TX_UNIDADE_EMBALAGEM"}) {
        // Searches by the item's product key, because the list's current row may stand on another
        // product.
        const QString unit = products.lookup(kProduct, {itemProduct()}, QString::fromLatin1(field)).toString().trimmed();
        if (!unit.isEmpty())
            units << unit;
    }
    return units;
}

bool SaleItemEditing::ChooseUnit(const QString& unit)
{
    // Blank text is refused before the row goes into edit. Other text is stored trimmed, as
    // UnitChoices lists it, without being checked against that list.
    if (unit.trimmed().isEmpty() || !editItem())
        return false;
    m_modules.store->tblVendasProdutos.field(QStringLiteral("TX_UNIDADE")).setString(unit.trimmed());
    return true;
}

QList<SaleItemEditing::Choice> SaleItemEditing::ApplicationChoices() const
{
    QList<Choice> choices;
    const QVariant product = itemProduct();
    if (product.isNull())
        return choices;
    // Read apart from tblProdutosAplicacoes, which follows the product list
    // rather than the item.
    const auto rows = m_modules.store->tblVendasProdutos.connection().select(
        QStringLiteral("SELECT ID_APLICACAO, TX_DESCRICAO FROM STR_PRODUTOS_APLICACOES WHERE ID_PRODUTO = ? "
                       "ORDER BY TX_DESCRICAO"),
        {product});
    if (!rows)
        return choices;
    for (int r = 0; r < rows->rows.size(); ++r) {
        const QVariant id = rows->value(r, QStringLiteral("ID_APLICACAO"));
        const QString name = rows->value(r, kDescription).toString();
        // Fills the cache of ApplicationName, so names listed here need no query of their own; an
        // older text under the same key is replaced.
        m_applicationNames.insert(id.toLongLong(), name);
        choices.append({id, name});
    }
    return choices;
}

QString SaleItemEditing::ApplicationName(const QVariant& applicationId) const
{
    if (applicationId.isNull())
        return {};
    const qint64 key = applicationId.toLongLong();
    if (const auto known = m_applicationNames.constFind(key); known != m_applicationNames.cend())
        return *known;
    const auto name = m_modules.store->tblVendasProdutos.connection().selectValue(
        QStringLiteral("SELECT TX_DESCRICAO FROM STR_PRODUTOS_APLICACOES WHERE ID_APLICACAO = ?"), {applicationId});
    if (!name)
        return {}; // not kept: the next paint asks again
    // An invalid value is kept as an empty text, so that key is not queried again. Entries last as
    // long as this object, unless ApplicationChoices reads the name anew.
    m_applicationNames.insert(key, name->toString());
    return name->toString();
}

QList<SaleItemEditing::Choice> SaleItemEditing::FinishChoices() const
{
    Dataset& finishes = m_modules.store->tblAcabamentos;
    QList<Choice> choices;
    // The finishes are opened on first use; when that fails the list is simply empty.
    if (!finishes.isActive() && !finishes.open())
        return choices;
    for (int r = 1; r <= finishes.recordCount(); ++r)
        choices.append({finishes.valueAt(r, QStringLiteral("ID_ACABAMENTO")), finishes.valueAt(r, kDescription).toString()});
    return choices;
}

bool SaleItemEditing::ChooseApplication(const QVariant& applicationId)
{
    // Matching on both keys refuses an application that belongs to another product. An item
    // without a product matches nothing either, as SQL equality with NULL is never true.
    const auto rate = m_modules.store->tblVendasProdutos.connection().selectValue(
        QStringLiteral("SELECT PR_CALCULO FROM STR_PRODUTOS_APLICACOES WHERE ID_APLICACAO = ? AND ID_PRODUTO = ?"),
        {applicationId, itemProduct()});
    if (!rate || !rate->isValid() || !editItem())
        return false;
    Dataset& items = m_modules.store->tblVendasProdutos;
    items.field(QStringLiteral("ID_APLICACAO")).setValue(applicationId);
    items.field(QStringLiteral("PR_APLICACAO")).setValue(*rate);
    return true;
}

bool SaleItemEditing::ChooseFinish(const QVariant& finishId)
{
    Dataset& finishes = m_modules.store->tblAcabamentos;
    if (!finishes.isActive() && !finishes.open())
        return false;
    // An unknown finish gives an invalid rate and is refused before the item is put in edit.
    const QVariant rate = finishes.lookup(QStringLiteral("ID_ACABAMENTO"), {finishId}, kRate);
    if (!rate.isValid() || !editItem())
        return false;
    Dataset& items = m_modules.store->tblVendasProdutos;
    items.field(QStringLiteral("ID_ACABAMENTO")).setValue(finishId);
    items.field(QStringLiteral("PR_ACABAMENTO")).setValue(rate);
    return true;
}

QStringList SaleItemEditing::ColumnLeft()
{
    // A row that is only being browsed is left alone; recalculating it would put it in edit just
    // because the cashier passed through a column.
    if (isEditing(m_modules.store->tblVendasProdutos))
        return m_totals.RecalculateItem();
    return {};
}

SaleRuleResult SaleItemEditing::GridLeft()
{
    dtmStore& store = *m_modules.store;
    Dataset& items = store.tblVendasProdutos;
    if (!items.isActive())
        return {};
    // The pending edit is posted first because the DELETE and the refresh below work on stored
    // rows. A failed post ends here, with no row deleted or recalculated.
    if (!items.checkBrowseMode())
        return {false, {}};
    // The position is kept as a key, since removing lines can shift row numbers: an item at row 3
    // moves to row 2 when a line above it goes.
    const QVariant current = items.isEmpty() ? QVariant() : items.value(kItem);
    const QVariant sale = store.tblVendas.value(QStringLiteral("ID_VENDA"));
    if (!items.connection().execute(
            QStringLiteral("DELETE FROM STR_VENDAS_PRODUTOS WHERE ID_PRODUTO IS NULL AND ID_VENDA = ?"), {sale}))
        return {false, {}};
    // The DELETE ran on the connection, past the dataset, so the rows held here are read again
    // before the loop counts them.
    if (!items.refresh())
        return {false, {}};
    SaleRuleResult result;
    bool& ok = result.ok;
    // Rows are numbered from 1. Each is made current because RecalculateItem takes no row
    // argument, and is posted before the next move. The post stands before `&& ok`, so later rows
    // are still posted after a failure, while one failure keeps the result not ok.
    for (int r = 1; r <= items.recordCount(); ++r) {
        items.moveTo(r);
        result << m_totals.RecalculateItem();
        // RecalculateItem leaves the item in edit; a post that failed
        // keeps it there.
        ok = items.checkBrowseMode() && ok;
    }
    // When the current line was itself one of those removed, its key is no longer found; the
    // result of locate is not used.
    if (!current.isNull())
        items.locate(kItem, current);
    return result;
}

} // namespace pdv
