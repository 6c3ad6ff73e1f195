/*
 * Applies the sale's current customer to the sale row and reports what the screen has to show,
 * without touching a widget itself. Remember stores the key that Leave compares with, so it has to
 * run on entering the box for an unchanged customer to pass quietly. Leave reads the customer
 * through customerValue, which searches the controller's loaded list; creditLine asks the database
 * for the available amount and falls back to that list.
 */
#include "SaleCustomer.h"

#include "data/DatasetFields.h"
#include "data/dtmController.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"

#include "platform/text/FormatFloat.h"

namespace pdv {

namespace {

const QString kCustomer = QStringLiteral("ID_CLIENTE");

} // namespace

SaleCustomer::SaleCustomer(DataModules& modules) : m_modules(modules) {}

QVariant SaleCustomer::customerValue(const QVariant& id, const QString& field) const
{
    // Without a controller the result is an invalid QVariant, which callers convert to an empty
    // text or 0: no own table, state, notes or limit.
    if (!m_modules.controller)
        return {};
    return m_modules.controller->tblClientes.lookup(kCustomer, {id}, field);
}

void SaleCustomer::Remember()
{
    const QVariant id = m_modules.store->tblVendas.value(kCustomer);
    if (hasKey(id))
        m_remembered = id.toInt();
}

SaleCustomer::LeaveResult SaleCustomer::Leave()
{
    dtmStore& store = *m_modules.store;
    Dataset& sale = store.tblVendas;
    LeaveResult result;
    const QVariant id = sale.value(kCustomer);
    if (!hasKey(id))
        return result;
    const int customer = id.toInt();
    // With 7 remembered, leaving on 7 gives false and on 9 true; with nothing remembered, a set
    // customer counts as changed. Leave does not update m_remembered itself.
    const bool changed = !hasKey(m_remembered) || m_remembered.toInt() != customer;
    const QVariant defaultCustomer = store.tblPontosVenda.value(kCustomer);
    const QString defaultTable = store.tblPontosVenda.field(QStringLiteral("TP_TABELA_PADRAO")).asString();
    Field& table = sale.field(QStringLiteral("TP_TABELA"));

    // Tested before `changed`, so the default customer gets the default table back on each leave,
    // even when it is the remembered one.
    if (hasKey(defaultCustomer) && defaultCustomer.toInt() == customer) {
        result.priceTable = PriceTableBox::Disabled;
        if (sale.edit())
            table.setString(defaultTable);
    } else if (changed) {
        result.priceTable = PriceTableBox::Enabled;
        const QString own = customerValue(id, QStringLiteral("TP_TABELA")).toString();
        if (sale.edit())
            table.setString(own.isEmpty() ? defaultTable : own);
    }

    if (changed) {
        const QString state = customerValue(id, QStringLiteral("TP_SITUACAO")).toString();
        if (state == QLatin1String("B")) {
            result.messages << QStringLiteral("Não é possível realizar uma venda para um CLIENTE BLOQUEADO.");
            if (sale.edit())
                sale.field(kCustomer).clear();
            result.focusCustomer = true;
        } else if (state == QLatin1String("I")) {
            result.messages << QStringLiteral("Atenção: Cliente INATIVO, solicite atualização do cadastro.");
            result.focusCustomer = true;
        }
        // Looked up with the local `id`, so the notes of a blocked customer still come through
        // after its key was cleared from the sale.
        const QString notes = customerValue(id, QStringLiteral("TL_OBSERVACOES_2")).toString();
        if (!notes.isEmpty())
            result.messages << QStringLiteral("OBSERVAÇÕES COMERCIAIS E FINANCEIRAS:\n\n") + notes;
    }
    sale.checkBrowseMode();
    return result;
}

SaleCustomer::CreditLine SaleCustomer::creditLine() const
{
    CreditLine line;
    const QVariant id = m_modules.store->tblVendas.value(kCustomer);
    line.visible = hasKey(id);
    if (!line.visible)
        return line;
    if (customerValue(id, QStringLiteral("VL_LIMITE")).toDouble() > 0) {
        // As stored now: other counters' sales on credit have moved it
        // since the customer list was read.
        const auto stored = m_modules.sistema ? m_modules.sistema->connection().selectValue(
                                QStringLiteral("SELECT VL_DISPONIVEL FROM CTR_CLIENTES WHERE ID_CLIENTE = ?"), {id})
                                              : std::nullopt;
        const double available =
            (stored && stored->isValid() ? *stored : customerValue(id, QStringLiteral("VL_DISPONIVEL"))).toDouble();
        line.text = QStringLiteral("Limite Disponível: ") + FormatFloat(QStringLiteral("#,##0.00"), available);
        line.negative = available < 0;
    }
    return line;
}

} // namespace pdv
