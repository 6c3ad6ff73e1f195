/*
 * Runs one count as Start, any number of Count calls, then Finish. Start borrows the shared
 * headers dataset by swapping its SQL for the cash day's selection, and keeps the former SQL and
 * open state in members. Count works on the shared product and item datasets, so it moves their
 * current rows. Finish hands the headers back, and the destructor covers a count that was not
 * finished explicitly.
 */
#include "InventoryCount.h"
#include "ProductCodeLookup.h"

#include "data/dtmStore.h"

#include "platform/text/NumberParsing.h"

namespace pdv {

const QString InventoryCount::UnknownCodeMessage = QStringLiteral("CÓDIGO NÃO CADASTRADO");

namespace {

// Ordering by ID_INVENTARIO makes Start pick the lowest id when a day has more than one header.
const QString kDaySql = QStringLiteral("SELECT * FROM STR_INVENTARIO WHERE DT_INVENTARIO = :DT_INVENTARIO "
                                       "ORDER BY ID_INVENTARIO");

bool isActiveProduct(const Dataset& product)
{
    return product.field(QStringLiteral("TP_SITUACAO")).asString() == QLatin1String("A");
}

} // namespace

InventoryCount::InventoryCount(dtmStore& store) : m_store(store) {}

InventoryCount::~InventoryCount()
{
    Finish();
}

bool InventoryCount::Start()
{
    Dataset& products = m_store.tblProdutos;
    products.setFilter(isActiveProduct);
    products.setFiltered(true);
    if (!products.isActive() && !products.open())
        return false;

    Dataset& pdv = m_store.tblPontosVenda;
    if (!pdv.isActive() && !pdv.open())
        return false;
    const QDateTime cashDate = pdv.field(QStringLiteral("DT_CAIXA")).asDateTime();

    Dataset& headers = m_store.tblInventario;
    m_wasOpen = headers.isActive();
    m_formerSql = headers.sql();
    headers.close();
    // Set only once the former state is saved and the dataset closed. From here on a failed return
    // still leaves Finish something to restore, while the earlier returns leave it nothing to do.
    m_started = true;
    headers.setSql(kDaySql);
    headers.setParam(QStringLiteral("DT_INVENTARIO"), cashDate);
    if (!headers.open())
        return false;
    if (!headers.isEmpty())
        return headers.first();

    if (!headers.append())
        return false;
    headers.field(QStringLiteral("DT_INVENTARIO")).setDateTime(cashDate);
    headers.field(QStringLiteral("ID_ESTOQUE")).setValue(pdv.field(QStringLiteral("ID_ESTOQUE")).value());
    return headers.post();
}

InventoryCount::Scan InventoryCount::Count(const QString& code, const QString& quantityText)
{
    if (!LocateProductByCode(m_store.tblProdutos, code))
        return Scan::UnknownCode;
    const Dataset& product = m_store.tblProdutos;
    const QVariant productId = product.field(QStringLiteral("ID_PRODUTO")).value();
    const QVariant unit = product.field(QStringLiteral("TX_UNIDADE_ESTOQUE")).value();
    // Text that is no number still goes on with 0, so a first scan creates an item counted as 0.
    const double quantity = ParseDouble(quantityText).value_or(0);

    Dataset& items = m_store.tblInventarioProdutos;
    if (!items.checkBrowseMode())
        return Scan::Failed;
    if (items.locate(QStringLiteral("ID_PRODUTO"), productId)) {
        if (!items.edit())
            return Scan::Failed;
        items.field(QStringLiteral("TX_UNIDADE")).setValue(unit);
        // Adds to what is stored: 3 already counted and "2,5" typed give 5.5.
        items.field(QStringLiteral("NR_CONTAGEM")).setFloat(items.field(QStringLiteral("NR_CONTAGEM")).asFloat() + quantity);
    } else {
        if (!items.append())
            return Scan::Failed;
        items.field(QStringLiteral("ID_PRODUTO")).setValue(productId);
        items.field(QStringLiteral("TX_UNIDADE")).setValue(unit);
        items.field(QStringLiteral("NR_CONTAGEM")).setFloat(quantity);
    }
    if (!items.post()) {
        items.cancel();
        return Scan::Failed;
    }
    return Scan::Counted;
}

void InventoryCount::Finish()
{
    // Makes a second call, such as the destructor's after an explicit one, do nothing.
    if (!m_started)
        return;
    m_started = false;
    Dataset& headers = m_store.tblInventario;
    // Pending edits are settled before the close and before the SQL that selected them is
    // replaced.
    m_store.tblInventarioProdutos.checkBrowseMode();
    headers.checkBrowseMode();
    headers.close();
    headers.setSql(m_formerSql);
    if (m_wasOpen)
        headers.open();
}

} // namespace pdv
