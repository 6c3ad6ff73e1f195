#pragma once

#include "../../data/StoreFixture.h"

#include "data/dtmController.h"
#include "sales/SaleItemEntry.h"
#include "sales/SaleTotals.h"

#include <QTest>

namespace pdv::test {

// A point of sale ready to sell (accounts, tables A and B, a salesperson
// with a 10 % discount limit, a manager who authorises 20 %, a walk-in
// customer) with the lists the main window opens, and one sale appended
// as "Iniciar Venda" leaves it. Products are added per test.
class SaleScreenFixture : public StoreFixture {
protected:
    static constexpr int Salesperson = 1;
    static constexpr int Manager = 2;
    static constexpr int WalkIn = 10;

    void SetUp() override
    {
        StoreFixture::SetUp();
        SaleItemEntry::SetReturnMode(false);
        configure({{"TX_TABELA_A", QStringLiteral("VAREJO")}, {"TX_TABELA_B", QStringLiteral("ATACADO")},
                   {"TP_APLICACAO", QStringLiteral("C")}});
        addSalesperson(Salesperson, QStringLiteral("ANA"));
        addSalesperson(Manager, QStringLiteral("GERSON"));
        ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_VENDEDORES SET PR_DESCONTO = 10, PR_AUTORIZACAO = 10 WHERE ID_VENDEDOR = 1")));
        ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_VENDEDORES SET PR_DESCONTO = 20, PR_AUTORIZACAO = 20, "
                                       "TX_AUTORIZACAO = 'chefe' WHERE ID_VENDEDOR = 2")));
        addCustomer(WalkIn, QStringLiteral("CONSUMIDOR"), QVariant());
        addPointOfSale({{"ID_CONTA_CREDITO", 1}, {"ID_CONTA_RECEITA", 2}, {"ID_CENTROCUSTO", 1}, {"ID_ESTOQUE", 1},
                        {"ID_VENDEDOR", Salesperson}, {"ID_CLIENTE", WalkIn}, {"TP_TABELA_PADRAO", QStringLiteral("A")},
                        {"TP_TABELA_A", QStringLiteral("S")}, {"TP_TABELA_B", QStringLiteral("S")},
                        {"TP_CLIENTE", QStringLiteral("S")}, {"TP_TABELA", QStringLiteral("S")},
                        {"TP_QUANTIDADE", QStringLiteral("S")}, {"TP_DIGITACAO", QStringLiteral("P")},
                        {"TP_VENDA_BALCAO", QStringLiteral("S")}, {"TP_VENDA_CUPOM", QStringLiteral("S")},
                        {"TP_VENDA_INICIO", QStringLiteral("B")},
                        {"DT_CAIXA", QDateTime(QDate(2026, 12, 15), QTime(0, 0))}});
        ASSERT_TRUE(insert(QStringLiteral("CTR_FORMASRECEBIMENTO"),
                           {{"ID_FORMARECEBIMENTO", 1}, {"TX_DESCRICAO", QStringLiteral("DINHEIRO")},
                            {"TP_SITUACAO", QStringLiteral("A")}, {"CD_FORMARECEBIMENTO", QStringLiteral("01")}}));
    }

    void TearDown() override
    {
        SaleItemEntry::SetReturnMode(false);
        StoreFixture::TearDown();
    }

    // The lists are opened after the rows a test adds.
    void openLists()
    {
        openForSales();
        for (Dataset* ds : {&controller->tblClientes, &controller->tblFormasRecebimento, &controller->tblPrazosRecebimento})
            ASSERT_TRUE(ds->open()) << ds->name().toStdString();
    }

    // A new sale with the point of sale's defaults, as the main window
    // appends it.
    void newSale(const QString& table = QStringLiteral("A"))
    {
        Dataset& sale = store->tblVendas;
        ASSERT_TRUE(sale.append());
        sale.field(QStringLiteral("ID_VENDEDOR")).setInteger(Salesperson);
        sale.field(QStringLiteral("TP_TABELA")).setString(table);
        sale.field(QStringLiteral("ID_CONTA_CREDITO")).setInteger(1);
        sale.field(QStringLiteral("ID_CONTA_RECEITA")).setInteger(2);
        sale.field(QStringLiteral("DT_CAIXA")).setDateTime(QDateTime(QDate(2026, 12, 15), QTime(0, 0)));
        ASSERT_TRUE(sale.post());
    }

    // Everything ready and a sale on the screen's datasets.
    void openSale()
    {
        openLists();
        newSale();
    }

    SaleItemEntry::Result scan(const QString& code, const QString& quantity = QStringLiteral("1"))
    {
        return entry.Enter(code, quantity);
    }

    Dataset& sale() { return store->tblVendas; }
    Dataset& items() { return store->tblVendasProdutos; }
    double saleValue(const char* field) { return sale().field(QString::fromLatin1(field)).asFloat(); }
    QVariant itemValue(int row, const char* field) { return items().valueAt(row, QString::fromLatin1(field)); }
    int storedItems()
    {
        return value(QStringLiteral("SELECT COUNT(*) FROM STR_VENDAS_PRODUTOS WHERE ID_VENDA = ?"),
                     {sale().value(QStringLiteral("ID_VENDA"))})
            .toInt();
    }

    SaleTotals totals{modules};
    SaleItemEntry entry{modules, totals};
};

} // namespace pdv::test
