/*
 * Inserts sales and receivables into the shop's tables and compares what SummaryRows and
 * DetailRows return for December 2026. The summary gives one row per day with card and note
 * totals, the detail one row per note. Both builders read through the database connection, so the
 * rows must be in place before they are called. Each inserted row tests one reason to be counted
 * or left out.
 */
#include "NfceSaleFixture.h"

#include "fiscal/FiscalSummaryReports.h"

namespace pdv::test {
namespace {

// The rows of the two fiscal summary reports over sales and receivables
// written straight into the shop's database.
class FiscalSummaryReportsTest : public NfceSaleFixture {
protected:
    // The id also becomes the note number, padded with zeros to five digits, so 9001 is stored as
    // "09001". A null `protocol` makes a sale without a note.
    void addSale(int id, const QDateTime& date, const char* situation, double total, const QVariant& protocol,
                 const QVariant& xml = {}, int form = Cash)
    {
        ASSERT_TRUE(insert(QStringLiteral("STR_VENDAS"),
                           {{"ID_VENDA", id}, {"DT_VENDA", date}, {"TP_SITUACAO", QString::fromLatin1(situation)},
                            {"VL_TOTAL", total}, {"CD_NFE_PROTOCOLO", protocol}, {"TP_NFE_XML", xml},
                            {"CD_NFCE", QStringLiteral("%1").arg(id, 5, 10, QLatin1Char('0'))},
                            {"ID_FORMARECEBIMENTO", form}}));
    }
    void addReceivable(int id, const QDateTime& issued, int form, double amount)
    {
        ASSERT_TRUE(insert(QStringLiteral("CTR_RECEBIMENTOS"),
                           {{"ID_RECEBIMENTO", id}, {"DT_EMISSAO", issued}, {"ID_FORMA_DEBITO", form},
                            {"VL_DOCUMENTO", amount}}));
    }
    static QDateTime at(int day, int hour = 10) { return QDateTime(QDate(2026, 12, day), QTime(hour, 0)); }
};

TEST_F(FiscalSummaryReportsTest, DaysOfIssuedSalesWithTheirCardAndNoteTotals)
{
    // Sale 9001 counts in both reports. 9002 shares its day but has no protocol, so that day's
    // notes total 10.0 and not 15.0. 9003 has no "S", so it adds 7.0 to the summary but gives no
    // detail row, while 9004 does the reverse.
    addSale(9001, at(1), "E", 10.0, QStringLiteral("333260000000001"), QStringLiteral("S"));
    addSale(9002, at(1, 23), "E", 5.0, QVariant());  // a counter sale
    addSale(9003, at(2), "E", 7.0, QStringLiteral("333260000000003"));
    addSale(9004, at(2), "X", 100.0, QStringLiteral("333260000000004"), QStringLiteral("S"));  // cancelled
    // One hour before the period starts; a wrong lower bound would add a row to the reports.
    addSale(9005, QDateTime(QDate(2026, 11, 30), QTime(23, 0)), "E", 50.0, QStringLiteral("333260000000005"),
            QStringLiteral("S"));
    addReceivable(9101, at(1), CreditCard, 8.0);
    addReceivable(9102, at(1), Cash, 2.0);
    addReceivable(9103, at(2, 18), OtherNumber, 3.0);  // a debit card by the workstation's code
    addReceivable(9104, at(3), CreditCard, 1.0);        // no issued sale that day
    // An ASSERT inside a helper leaves only that helper, so the test has to stop here itself if an
    // insert failed.
    ASSERT_FALSE(HasFailure());
    const FiscalSummaryReports::Header header{QStringLiteral("EMPRESA"), QStringLiteral("CAIXA 1"), QDate(2026, 12, 1),
                                              QDate(2026, 12, 31)};

    // The pair for OtherNumber is what brings receivable 9103 into the card total of 3.0 on the
    // second day.
    const auto summary = FiscalSummaryReports::SummaryRows(sistema->connection(), header, {{OtherNumber, 4}});
    const auto detail = FiscalSummaryReports::DetailRows(sistema->connection(), header);

    ASSERT_TRUE(summary && detail);
    const struct {
        QDate day;
        double card, notes;
    } days[] = {{QDate(2026, 12, 1), 8.0, 10.0}, {QDate(2026, 12, 2), 3.0, 7.0}};
    // The third has a receivable but no issued sale, so it gets no row.
    ASSERT_EQ(summary->rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(summary->value(row, QStringLiteral("DT_VENDA")).toDate(), days[row].day);
        EXPECT_DOUBLE_EQ(summary->value(row, QStringLiteral("VL_CARTAO")).toDouble(), days[row].card);
        EXPECT_DOUBLE_EQ(summary->value(row, QStringLiteral("VL_NFCE")).toDouble(), days[row].notes);
    }
    // The title carries the header's last day, the point of sale line its first.
    EXPECT_EQ(summary->value(0, QStringLiteral("TX_TITULO")).toString(),
              QStringLiteral("Relatório Fiscal Resumido - 31/12/2026"));
    EXPECT_EQ(summary->value(0, QStringLiteral("TX_PONTOVENDA")).toString(), QStringLiteral("CAIXA 1 - 01/12/2026"));
    ASSERT_EQ(detail->rowCount(), 2);
    EXPECT_EQ(detail->value(0, QStringLiteral("CD_NFCE")).toString(), QStringLiteral("09001"));
    EXPECT_EQ(detail->value(0, QStringLiteral("TX_FORMA")).toString(), QStringLiteral("DINHEIRO"));
    EXPECT_EQ(detail->value(1, QStringLiteral("CD_NFCE")).toString(), QStringLiteral("09004"));
}

} // namespace
} // namespace pdv::test
