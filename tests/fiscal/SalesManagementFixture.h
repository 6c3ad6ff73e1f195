#pragma once

#include "NfceWindowFixture.h"

#include "sales/frmGerenciaVendas.h"

#include <QSignalSpy>

namespace pdv::test {

// The shop of NfceWindowTest with a cash day (point of sale on cost centre
// 1, cash date 15/12/2026) whose sales "Gerência de Vendas" lists.
class SalesManagementTest : public NfceWindowTest {
protected:
    void SetUp() override
    {
        NfceWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PONTOSVENDA SET ID_CENTROCUSTO = 1, DT_CAIXA = ?"), {cashDay()}));
        ASSERT_TRUE(store->tblPontosVenda.refresh());
    }

    static QDateTime cashDay() { return QDateTime(QDate(2026, 12, 15), QTime(0, 0)); }

    // A sale of the cash day: kind, total, NFC-e number; one item of that
    // total, paid in cash. Returns its key.
    QVariant ringUpDaySale(const QString& kind, double total, const QString& number = QStringLiteral("00042"))
    {
        ringUp({{"ID_CENTROCUSTO", 1}, {"DT_CAIXA", cashDay()}, {"TP_VENDA", kind}, {"CD_NFCE", number},
                {"VL_TOTAL", total}},
               {{rice, 1, total, total, {{"TX_UNIDADE", QStringLiteral("UN")}}}}, {{Cash, total}});
        return saleId();
    }

    std::unique_ptr<frmGerenciaVendas> openManagement(const QVariant& current = {})
    {
        auto window = std::make_unique<frmGerenciaVendas>(modules, *service);
        if (current.isValid())
            EXPECT_TRUE(store->tblVendas.locate(QStringLiteral("ID_VENDA"), current));
        return window;
    }

    // "Cancelar Venda " confirmed, with `justification` when asked; true
    // once the window says the cancellation ended.
    bool cancel(frmGerenciaVendas& window, const std::optional<QString>& justification = std::nullopt)
    {
        QSignalSpy finished(&window, &frmGerenciaVendas::cancellationFinished);
        dialogs.answer(Dialogs::Answer::Yes);
        if (justification)
            dialogs.type(justification);
        window.CancelarVenda();
        return !finished.isEmpty() || finished.wait(60000);
    }

    int count(const QString& select, const QVariant& id) { return value(select, {id}).toInt(); }
    int itemsOf(const QVariant& id)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM STR_VENDAS_PRODUTOS WHERE ID_VENDA = ?"), id);
    }
    int receivablesOf(const QVariant& id)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM CTR_RECEBIMENTOS WHERE ID_LANCAMENTO = ? "
                                    "AND TP_LANCAMENTO = 'STR'"),
                     id);
    }
    QString column(const QVariant& id, const char* name)
    {
        return value(QStringLiteral("SELECT %1 FROM STR_VENDAS WHERE ID_VENDA = ?").arg(QLatin1String(name)), {id})
            .toString()
            .trimmed();
    }
};

} // namespace pdv::test
