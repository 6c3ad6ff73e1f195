#pragma once

#include "data/DataModules.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace pdv {

// The customer of the sale on the screen (tblVendas.ID_CLIENTE, a row of
// the finance module's tblClientes): what a change of customer does to the
// price table, the refusals and warnings of the customer's state, and the
// credit line shown under the customer box.
//
// The screen remembers the customer when the box is entered (and at
// opening), so that leaving the box without a real change repeats nothing.
class SaleCustomer {
public:
    explicit SaleCustomer(DataModules& modules);

    // Remembers the sale's current customer (only a set key: not empty, not 0).
    void Remember();
    QVariant remembered() const { return m_remembered; }

    enum class PriceTableBox { Unchanged, Enabled, Disabled };
    struct LeaveResult {
        PriceTableBox priceTable = PriceTableBox::Unchanged;
        bool focusCustomer = false; // blocked or inactive customer
        QStringList messages;       // the refusal, warning and notes, in order
    };
    // Leaving the customer box, only when the sale has a customer:
    //   - the point of sale's default customer disables the price table and
    //     sets TP_TABELA to TP_TABELA_PADRAO;
    //   - another customer, when it differs from the remembered one, enables
    //     the price table and sets TP_TABELA to the customer's, or
    //     TP_TABELA_PADRAO when the customer has none;
    //   - a customer that differs from the remembered one: "B" (blocked) is
    //     refused ("Não é possível realizar uma venda para um CLIENTE
    //     BLOQUEADO.", the customer is cleared), "I" (inactive) is warned
    //     ("Atenção: Cliente INATIVO, solicite atualização do cadastro."),
    //     TL_OBSERVACOES_2 is passed on ("OBSERVAÇÕES COMERCIAIS E
    //     FINANCEIRAS:" and the text); the window shows them.
    // The sale is posted afterwards.
    LeaveResult Leave();

    struct CreditLine {
        bool visible = false;  // the sale has a customer
        QString text;          // "Limite Disponível: 1.234,56" when the customer has a limit
        bool negative = false; // shown in red
    };
    CreditLine creditLine() const;

private:
    QVariant customerValue(const QVariant& id, const QString& field) const;

    DataModules& m_modules;
    QVariant m_remembered;
};

} // namespace pdv
