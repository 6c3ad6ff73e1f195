/*
 * Recomputes a sale in a chain: the current item's amounts, then the sums over all items, then the
 * sale's total with its discount checked. RecalculateItem calls RecalculateSaleTotals, which ends
 * in CalcularTotal, so a caller enters at the level that changed and gets the messages of the last
 * step. The steps hand their figures on through the fields of the datasets and not through
 * arguments, so the sums must be written before CalcularTotal reads them. An empty list comes back
 * both when nothing was refused and when a step stopped early.
 */
#include "SaleTotals.h"

#include "data/DatasetFields.h"
#include "data/SaleItemTaxes.h"
#include "data/dtmStore.h"

#include "platform/text/CentRound.h"
#include "platform/text/FormatFloat.h"

#include <QLoggingCategory>
#include <cmath>

Q_LOGGING_CATEGORY(lcSaleTotals, "pdv.sales.totals")

namespace pdv {

namespace {

const QString kSalesperson = QStringLiteral("ID_VENDEDOR");

// A share of an amount in percent, kept to four places as every amount.
Currency percentOf(Currency amount, double percent)
{
    return amount * percent / 100.0;
}

bool ensureEditing(Dataset& ds)
{
    // edit() is asked only of a row that is not being edited yet; false tells the caller that the
    // row cannot be written.
    return isEditing(ds) || ds.edit();
}

} // namespace

SaleTotals::SaleTotals(DataModules& modules) : m_modules(modules) {}

QString SaleTotals::LimitMessage(double limit)
{
    return QStringLiteral("O percentual máximo permitido é de ") + FormatFloat(QStringLiteral("0.00%"), limit);
}

double SaleTotals::salespersonPercent(int idVendedor, const QString& field) const
{
    if (idVendedor <= 0)
        return 0;
    return m_modules.store->tblVendedores.lookup(kSalesperson, {idVendedor}, field).toDouble();
}

double SaleTotals::SaleDiscountLimit() const
{
    const Dataset& sale = m_modules.store->tblVendas;
    const int manager = sale.field(QStringLiteral("ID_AUTORIZACAO")).asInteger();
    // Once a manager is set, the salesperson's own limit plays no part, even when it is higher: a
    // manager's 5 percent against a salesperson's 10 gives 5.
    if (manager > 0)
        return salespersonPercent(manager, QStringLiteral("PR_AUTORIZACAO"));
    return salespersonPercent(sale.field(kSalesperson).asInteger(), QStringLiteral("PR_DESCONTO"));
}

double SaleTotals::ItemDiscountLimit() const
{
    const Dataset& sale = m_modules.store->tblVendas;
    const int manager = sale.field(QStringLiteral("ID_AUTORIZACAO")).asInteger();
    // Unlike the sale discount, both cases read PR_DESCONTO; the manager only changes whose row is
    // looked up.
    return salespersonPercent(manager > 0 ? manager : sale.field(kSalesperson).asInteger(), QStringLiteral("PR_DESCONTO"));
}

QStringList SaleTotals::RecalculateItem()
{
    Dataset& item = m_modules.store->tblVendasProdutos;
    if (!item.isActive() || item.isEmpty() || !ensureEditing(item))
        return {};
    // Only the discount is rounded to cents. A price of 10.00, a quantity of 1.234 and 10 percent
    // give a subtotal of 12.34, a discount of 1.234 rounded to 1.23, and a total of 11.11.
    const Currency subtotal = money(item, QStringLiteral("VL_UNITARIO")) * item.field(QStringLiteral("NR_QUANTIDADE")).asFloat();
    const Currency discount = CentRound(percentOf(subtotal, item.field(QStringLiteral("PR_DESCONTO")).asFloat()));
    item.field(QStringLiteral("VL_SUBTOTAL")).setCurrency(subtotal);
    item.field(QStringLiteral("VL_DESCONTO")).setCurrency(discount);
    item.field(QStringLiteral("VL_TOTAL")).setCurrency(subtotal - discount);
    // The item's VL_IPI is not stored: the data module calculates it from
    // the item's IPI kind and rate whenever the row is shown.
    if (!item.post() || subtotal.isZero())
        return {};
    return RecalculateSaleTotals();
}

QStringList SaleTotals::RecalculateSaleTotals()
{
    dtmStore& store = *m_modules.store;
    Dataset& items = store.tblVendasProdutos;
    Dataset& sale = store.tblVendas;
    if (!sale.isActive() || sale.isEmpty())
        return {};

    Currency sales, returns, commission, ipi, icms;
    double discountPercentages = 0;
    double grossWeight = 0, netWeight = 0;
    qint64 sold = 0, returned = 0;
    if (items.isActive()) {
        // A pending item edit has to be settled before the rows are summed; if that fails, the
        // sale's fields are left untouched.
        if (!items.checkBrowseMode())
            return {};
        // Read in place: moving the items would reread each one's components.
        // The fields are found once: this loop runs over every item at
        // every scan.
        auto itemField = [&](const char* name) -> const Field& { return items.field(QString::fromLatin1(name)); };
        const Field& totalField = itemField("VL_TOTAL");
        const Field& commissionField = itemField("PR_COMISSAO");
        const Field& ipiField = itemField("PR_IPI");
        const Field& icmsField = itemField("PR_ICMS");
        const Field& discountField = itemField("PR_DESCONTO");
        const Field& quantityField = itemField("NR_QUANTIDADE");
        const Field& productField = itemField("ID_PRODUTO");
        for (int row = 1; row <= items.recordCount(); ++row) {
            auto number = [&](const Field& field) { return items.valueAt(row, field).toDouble(); };
            // The sign of the total picks the sum: above zero goes to sales, the rest to returns,
            // which therefore stays zero or negative.
            const Currency total = Currency::fromDouble(number(totalField));
            (total > Currency() ? sales : returns) += total;
            // Commission and taxes work on the signed total, so a returned item takes back its
            // share.
            commission += percentOf(total, number(commissionField));
            ipi += percentOf(total, number(ipiField));
            icms += percentOf(total, number(icmsField));
            discountPercentages += number(discountField);
            const double quantity = number(quantityField);
            const QVariant product = items.valueAt(row, productField);
            // An item without a product, or a closed product list, adds no weight but still counts
            // in the other sums.
            if (!product.isNull() && store.tblProdutos.isActive()) {
                const ProductWeights weights = weightsOf(product);
                grossWeight += quantity * weights.gross;
                netWeight += quantity * weights.net;
            }
            // Pieces are split by the sign of the quantity, not of the amount: -3 units add 3 to
            // returned, 2 units add 2 to sold, and 0 changes neither.
            const qint64 units = SaleItemTaxes::WholeQuantity(quantity);
            if (units < 1)
                returned += std::llabs(units);
            else
                sold += units;
        }
    }

    if (!ensureEditing(sale))
        return {};
    sale.field(QStringLiteral("VL_IPI")).setCurrency(ipi);
    sale.field(QStringLiteral("VL_ICMS")).setCurrency(icms);
    sale.field(QStringLiteral("VL_COMISSAO")).setCurrency(commission);
    sale.field(QStringLiteral("VL_SUBTOTAL")).setCurrency(sales);
    // Stored as a positive amount, since CalcularTotal subtracts it: items of 50.00 and -20.00
    // give VL_SUBTOTAL 50.00 and VL_DEVOLUCAO 20.00.
    sale.field(QStringLiteral("VL_DEVOLUCAO")).setCurrency(-returns);
    sale.field(QStringLiteral("NR_PESO_BRUTO")).setFloat(grossWeight);
    sale.field(QStringLiteral("NR_PESO_LIQUIDO")).setFloat(netWeight);
    sale.field(QStringLiteral("NR_ITENS")).setValue(sold);
    sale.field(QStringLiteral("NR_DEVOLUCOES")).setValue(returned);

    // A sale has either item discounts or a sale discount, never both.
    m_itemDiscount = std::abs(discountPercentages) > 1e-9;
    // The sale discount is cleared before CalcularTotal reads it; otherwise it would be taken off
    // on top of the item discounts.
    if (m_itemDiscount) {
        sale.field(QStringLiteral("PR_DESCONTO")).setFloat(0);
        sale.field(QStringLiteral("VL_DESCONTO")).setFloat(0);
    }
    // Called after the lock is decided and before the new VL_TOTAL is written, so a handler that
    // reads the total here still sees the former one.
    if (onSaleDiscountLock)
        onSaleDiscountLock();
    // This also posts the sale row, and with it the fields set above.
    return CalcularTotal(LeftBox::Other);
}

SaleTotals::ProductWeights SaleTotals::weightsOf(const QVariant& product)
{
    const Dataset& products = m_modules.store->tblProdutos;
    // A changed stamp drops every cached weight, so a weight from before a change of the list is
    // not used again.
    if (products.changeStamp() != m_weightsStamp) {
        m_weights.clear();
        m_weightsStamp = products.changeStamp();
    }
    bool whole = false;
    const qlonglong id = product.toLongLong(&whole);
    // Only an id that converts to a whole number can be a key of the cache; any other is looked up
    // each time.
    if (whole) {
        if (const auto known = m_weights.constFind(id); known != m_weights.constEnd())
            return *known;
    }
    const QVariantList found = products.lookup(QStringLiteral("ID_PRODUTO"), {product},
                                               {QStringLiteral("NR_PESO_BRUTO"), QStringLiteral("NR_PESO_LIQUIDO")});
    const ProductWeights weights{found.at(0).toDouble(), found.at(1).toDouble()};
    if (whole)
        m_weights.insert(id, weights);
    return weights;
}

QStringList SaleTotals::CalcularTotal(LeftBox left)
{
    Dataset& sale = m_modules.store->tblVendas;
    if (!sale.isActive() || sale.isEmpty() || !ensureEditing(sale))
        return {};
    QStringList messages;
    Field& percent = sale.field(QStringLiteral("PR_DESCONTO"));
    Field& discount = sale.field(QStringLiteral("VL_DESCONTO"));
    const Currency subtotal = money(sale, QStringLiteral("VL_SUBTOTAL"));
    const Currency voucher = money(sale, QStringLiteral("VL_VALE"));
    const Currency returns = money(sale, QStringLiteral("VL_DEVOLUCAO"));
    // The discount applies to what is left after voucher and returns. A subtotal of 100.00 with a
    // voucher of 10.00 and returns of 20.00 leaves 70.00, so 10 percent is 7.00 and the total
    // before freight is 63.00.
    const Currency base = subtotal - voucher - returns;

    if (left == LeftBox::DiscountPercentage)
        discount.setCurrency(CentRound(percentOf(base, percent.asFloat())));
    // The tests keep a zero base out of the division. A discount of 7.00 on a base of 70.00
    // becomes 10.00 percent.
    if (left == LeftBox::DiscountValue && subtotal > Currency() && !base.isZero())
        percent.setCurrency(CentRound(Currency::fromDouble(discount.asCurrency() / base * 100.0)));

    const double limit = SaleDiscountLimit();
    // Both sides go through Currency, so they are compared at four decimal places and a tiny
    // binary remainder does not refuse a discount equal to the limit.
    if (Currency::fromDouble(percent.asFloat()) > Currency::fromDouble(limit)) {
        qCInfo(lcSaleTotals) << "sale discount" << percent.asFloat() << "over the limit" << limit;
        percent.setFloat(0);
        discount.setFloat(0);
        messages << LimitMessage(limit);
    }
    // A discount refused above is already 0 here, so one call returns at most one message.
    if (percent.asFloat() < 0 || discount.asCurrency() < Currency()) {
        percent.setFloat(0);
        discount.setFloat(0);
        messages << QStringLiteral("O desconto não pode ser negativo.");
    }
    // Freight comes in after the discount and is not reduced by it.
    const Currency total = subtotal - discount.asCurrency() - voucher - returns + money(sale, QStringLiteral("VL_FRETE"));
    sale.field(QStringLiteral("VL_TOTAL")).setCurrency(total);
    sale.post();
    return messages;
}

} // namespace pdv
