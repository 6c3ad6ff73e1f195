/*
 * Builds the day's cash closing for one cost centre as fixed-width text lines, one section after
 * another. Build() runs a Builder once; its section methods each query the database where needed
 * and append to a shared list of lines. The order matters beyond the layout, because sellers()
 * keeps the rows that tearOff() prints again and summary() settles the cash total returned with
 * the lines. A failed query does not stop the run: the section prints without rows, and the whole
 * report is discarded at the end.
 */
#include "CashClosingReport.h"

#include "platform/db/Connection.h"
#include "platform/text/FormatFloat.h"
#include "platform/text/TextRoutines.h"

#include <cmath>

namespace pdv {

// The first two codes are compared with V.TP_VENDA in the sales queries. AllKinds is never sent to
// the database; it makes saleQuery leave that condition out.
const QString CashClosingReport::FiscalCoupon = QStringLiteral("C");
const QString CashClosingReport::CounterSale = QStringLiteral("B");
const QString CashClosingReport::AllKinds = QStringLiteral("T");

namespace {

// 43 characters, one space on each side of 41 dashes, the same width as kBlank. Most rows below
// come to 42 columns, so a change to one field width has to be balanced by another.
const QString kRule = QStringLiteral(" ") + QString(41, QLatin1Char('-')) + QStringLiteral(" ");
const QString kBlank = QString(43, QLatin1Char(' '));
const QString kSpace = QStringLiteral(" ");

QString L(const QString& text, int width) { return PadRight(text, width); }
QString R(const QString& text, int width) { return PadLeft(text, width); }
QString money(Currency amount) { return FormatFloat(QStringLiteral("0.00"), amount); }
QString count(double value) { return FormatFloat(QStringLiteral("0"), value); }
QString blanks(int n) { return QString(n, QLatin1Char(' ')); }

// Quantities are shown whole; totals add what was shown.
double wholeNumber(double value) { return std::round(value); }

// A database null becomes 0, so an empty sum prints as 0.00.
Currency currencyOf(const QVariant& value) { return Currency::fromDouble(value.toDouble()); }

class Builder {
public:
    // Only references to the connection and the input are kept, so both must outlive the builder.
    // The cash total starts from the caller's figure and is replaced if summary() finds a cash
    // row.
    Builder(Connection& connection, const CashClosingReport::Input& input)
        : m_db(connection), m_in(input), m_cash(input.cashTotal)
    {
    }

    std::optional<CashClosingReport::Result> run()
    {
        header();
        summary();
        sales();
        vouchers();
        listedSales(QStringLiteral("X"), QStringLiteral("             VENDAS CANCELADAS             "),
                    QStringLiteral(" No.Venda      No.Pedido       Valor Total "));
        listedSales(QStringLiteral("A"), QStringLiteral("             VENDAS AGUARDANDO             "),
                    QStringLiteral(" No.Venda     No.Pedido        Valor Total "));
        sellers();
        // Sold products first, then returned ones; the flag selects the sign of the quantities.
        products(true);
        products(false);
        expenses();
        footer();
        tearOff();
        for (int i = 0; i < m_in.cutLines; ++i)
            add(QStringLiteral("."));
        // Checked once here instead of after each section. One failed query makes the whole report
        // unavailable, so no closing with a silently empty section is returned.
        if (!m_ok)
            return std::nullopt;
        return CashClosingReport::Result{m_lines, m_cash};
    }

private:
    void add(const QString& line) { m_lines << line; }
    // 1 + 30 + 1 + 10 = 42 columns, with the amounts aligned at the right edge.
    void amountLine(const QString& caption, Currency amount) { add(kSpace + L(caption, 30) + kSpace + R(money(amount), 10)); }

    // A titled block: the lines before the title, the title between blank
    // lines, and the column heading between rules.
    void block(const QStringList& lead, const QString& title, const QString& heading)
    {
        for (const QString& line : lead)
            add(line);
        add(kBlank);
        add(title);
        add(kBlank);
        add(kRule);
        add(heading);
        add(kRule);
    }

    // Rows of `select` (a select of sales "V" and what hangs on them) with
    // the day, the cost centre and, unless every kind is wanted, the kind
    // bound in that order; `where` holds the conditions after them.
    ResultRows saleQuery(const QString& select, const QString& where, const QString& tail, bool kindFilter = true)
    {
        QString sql = select + QStringLiteral(" WHERE ") + where;
        // The values are bound by position, so `where` must hold exactly two placeholders, the day
        // first and the cost centre second. The kind becomes the third.
        QVariantList params{day(), m_in.costCentre};
        if (kindFilter && m_in.saleKind != CashClosingReport::AllKinds) {
            sql += QStringLiteral(" AND V.TP_VENDA = ?");
            params << m_in.saleKind;
        }
        // GROUP BY and ORDER BY come in separately as `tail` because the kind condition has to be
        // added before them.
        return query(sql + QLatin1Char(' ') + tail, params);
    }

    ResultRows query(const QString& sql, const QVariantList& params)
    {
        std::optional<ResultRows> rows = m_db.select(sql, params);
        if (!rows) {
            // Never set back to true, so a later query that works cannot hide an earlier failure.
            m_ok = false;
            return {};
        }
        return *rows;
    }

    // Midnight at the start of the day. The queries compare with "=", so they match dates stored
    // without a time of day.
    QVariant day() const { return m_in.date.startOfDay(); }

    void header()
    {
        const ResultRows title = query(QStringLiteral("SELECT TX_TITULO FROM CTR_CENTROSCUSTO "
                                                      "WHERE ID_CENTROCUSTO = ? AND TP_SITUACAO = 'A'"),
                                       {m_in.costCentre});
        add(kRule);
        add(QStringLiteral(" FECHAMENTO DE VENDAS                     "));
        add(QStringLiteral(" DATA ") + m_in.date.toString(QStringLiteral("dd/MM/yyyy")));
        add(QStringLiteral(" PONTO DE VENDA: ") + title.value(0, QStringLiteral("TX_TITULO")).toString());
        block({kRule}, QStringLiteral("              RESUMO DE CAIXA              "),
              QStringLiteral(" Forma de Recebimento          Valor Total "));
    }

    // Selects by the receivable's issue date, while the sales sections below select by DT_CAIXA,
    // so the two totals can differ when those dates do. The left join keeps receivables whose
    // payment form is missing; they are summed under an empty description.
    void summary()
    {
        // Only the sale's own receivables: a receivable of another origin
        // may carry the same number in ID_LANCAMENTO.
        const ResultRows forms = saleQuery(
            QStringLiteral("SELECT F.TX_DESCRICAO, SUM(R.VL_DOCUMENTO) AS VL_TOTAL FROM CTR_RECEBIMENTOS R "
                           "JOIN STR_VENDAS V ON V.ID_VENDA = R.ID_LANCAMENTO AND R.TP_LANCAMENTO = 'STR' "
                           "LEFT JOIN CTR_FORMASRECEBIMENTO F ON F.ID_FORMARECEBIMENTO = R.ID_FORMA_DEBITO"),
            QStringLiteral("R.DT_EMISSAO = ? AND V.ID_CENTROCUSTO = ? AND V.VL_TOTAL > 0 AND V.TP_SITUACAO = 'E'"),
            QStringLiteral("GROUP BY F.TX_DESCRICAO ORDER BY F.TX_DESCRICAO"));
        Currency subTotal;
        for (int row = 0; row < forms.rows.size(); ++row) {
            const QString description = forms.value(row, QStringLiteral("TX_DESCRICAO")).toString();
            const Currency sum = currencyOf(forms.value(row, QStringLiteral("VL_TOTAL")));
            amountLine(description, sum);
            // Replaces the cash total given by the caller. Without a cash row that day the
            // caller's figure stays and is used in the lines below.
            if (CashClosingReport::IsCashForm(description))
                m_cash = sum;
            subTotal += sum;
        }
        // Comes from the caller, whereas expenses() lists and adds the payments from the database.
        // The two figures are not compared here.
        const Currency expenses = m_in.expensesTotal;
        add(kRule);
        amountLine(QStringLiteral("Sub Total"), subTotal);
        amountLine(QStringLiteral("Despesas"), expenses);
        amountLine(QStringLiteral("Total Geral"), subTotal - expenses);
        add(kRule);
        amountLine(QStringLiteral("Vendido em Dinheiro"), m_cash);
        amountLine(QStringLiteral("Total de Despesas"), expenses);
        // With 300.00 sold in cash, 50.00 of expenses, 100.00 opening and 80.00 final balance this
        // prints 270.00. The result returned by run() carries m_cash itself, the 300.00.
        amountLine(QStringLiteral("Total em Dinheiro"), m_cash - expenses + m_in.openingBalance - m_in.finalBalance);
        add(kRule);
        amountLine(QStringLiteral("Caixa Inicial"), m_in.openingBalance);
        amountLine(QStringLiteral("Caixa Final"), m_in.finalBalance);
        add(kRule);
    }

    // Both arguments become part of the SQL text instead of bound values, so pass only fixed
    // literals. totalCondition is empty or starts with " AND", and it must not add a placeholder,
    // which would shift the bound values.
    ResultRows salesWithState(const QString& state, const QString& totalCondition)
    {
        return saleQuery(QStringLiteral("SELECT V.CD_VENDA, V.CD_PEDIDO_CLIENTE, V.PR_DESCONTO, V.VL_TOTAL FROM STR_VENDAS V"),
                         QStringLiteral("V.DT_CAIXA = ? AND V.ID_CENTROCUSTO = ? AND V.TP_SITUACAO = '") + state
                             + QStringLiteral("'") + totalCondition,
                         QStringLiteral("ORDER BY V.CD_PEDIDO_CLIENTE, V.CD_VENDA"));
    }

    void sales()
    {
        // Together with "<= 0" in vouchers() this splits the sales in state E, so a sale with a
        // total appears in just one of the two lists.
        const ResultRows rows = salesWithState(QStringLiteral("E"), QStringLiteral(" AND V.VL_TOTAL > 0"));
        block({kSpace, kSpace, kRule}, QStringLiteral("                   VENDAS                  "),
              QStringLiteral(" No.Venda  No.Pedido  Desc(%)  Valor Total"));
        Currency sum;
        for (int row = 0; row < rows.rows.size(); ++row) {
            const Currency total = currencyOf(rows.value(row, QStringLiteral("VL_TOTAL")));
            add(kSpace + L(rows.value(row, QStringLiteral("CD_VENDA")).toString(), 10) + kSpace
                + L(rows.value(row, QStringLiteral("CD_PEDIDO_CLIENTE")).toString(), 5) + blanks(5)
                + R(FormatFloat(QStringLiteral("0.0"), rows.value(row, QStringLiteral("PR_DESCONTO")).toDouble()), 5)
                + QStringLiteral("%") + kSpace + R(money(total), 13));
            sum += total;
        }
        add(kRule);
        // The number before "clientes" is the count of sales listed; a customer who bought twice
        // counts twice.
        add(kSpace + L(QStringLiteral("Total"), 5) + kSpace + R(QString::number(rows.rows.size()), 4)
            + QStringLiteral(" clientes       ") + R(money(sum), 15));
        add(kRule);
    }

    // Rows of the voucher, cancelled and waiting lists; their sum.
    Currency voucherRows(const ResultRows& rows)
    {
        Currency sum;
        for (int row = 0; row < rows.rows.size(); ++row) {
            const Currency total = currencyOf(rows.value(row, QStringLiteral("VL_TOTAL")));
            // 1 + 10 + 1 + 10 + 8 + 12 = 42 columns, shared by three lists, so a change here moves
            // the columns of all of them.
            add(kSpace + L(rows.value(row, QStringLiteral("CD_VENDA")).toString(), 10) + kSpace
                + L(rows.value(row, QStringLiteral("CD_PEDIDO_CLIENTE")).toString(), 10) + blanks(8)
                + R(money(total), 12));
            sum += total;
        }
        return sum;
    }

    void vouchers()
    {
        const ResultRows rows = salesWithState(QStringLiteral("E"), QStringLiteral(" AND V.VL_TOTAL <= 0"));
        block({kSpace, kSpace, kRule}, QStringLiteral("              VALES E TROCAS               "),
              QStringLiteral(" No.Venda     No.Pedido        Valor Total "));
        const Currency sum = voucherRows(rows);
        add(kRule);
        add(kSpace + L(QStringLiteral("Total"), 10) + kSpace + R(QString::number(rows.rows.size()), 4)
            + QStringLiteral(" clientes       ") + R(money(sum), 10));
        add(kRule);
    }

    void listedSales(const QString& state, const QString& title, const QString& heading)
    {
        // No condition on the total, so sales of zero or less are listed too. The sum from
        // voucherRows() is not printed, as these lists end with a rule and no total.
        const ResultRows rows = salesWithState(state, QString());
        block({kSpace, kSpace, QStringLiteral(" ------------------------- --------------- ")}, title, heading);
        voucherRows(rows);
        add(kRule);
    }

    ResultRows sellerRows()
    {
        return saleQuery(
            QStringLiteral("SELECT S.TX_NOME, S.ID_VENDEDOR, SUM(V.NR_ITENS) AS NR_ITENS, SUM(V.VL_TOTAL) AS VL_TOTAL "
                           "FROM STR_VENDAS V JOIN STR_VENDEDORES S ON S.ID_VENDEDOR = V.ID_VENDEDOR"),
            QStringLiteral("V.DT_CAIXA = ? AND V.ID_CENTROCUSTO = ? AND V.VL_TOTAL > 0 AND V.TP_SITUACAO = 'E'"),
            QStringLiteral("GROUP BY S.TX_NOME, S.ID_VENDEDOR ORDER BY S.TX_NOME"));
    }

    void sellers()
    {
        // Kept in a member because tearOff() prints the same sellers at the end. The query uses an
        // inner join, so sales without a matching seller are missing here and this total can be
        // lower than the one in sales().
        m_sellers = sellerRows();
        block({kSpace, kSpace, kRule}, QStringLiteral("                 VENDEDORES                "),
              QStringLiteral(" Vendedor         Quant.Total  Valor Total "));
        double items = 0;
        Currency sum;
        for (int row = 0; row < m_sellers.rows.size(); ++row) {
            const double sold = m_sellers.value(row, QStringLiteral("NR_ITENS")).toDouble();
            const Currency total = currencyOf(m_sellers.value(row, QStringLiteral("VL_TOTAL")));
            add(kSpace + L(m_sellers.value(row, QStringLiteral("TX_NOME")).toString(), 14) + kSpace + R(count(sold), 10)
                + kSpace + R(money(total), 15));
            // Adds the rounded quantity: two sellers with 2.6 each show 3 and 3, and the total
            // says 6, not the 5 that rounding 5.2 would give.
            items += wholeNumber(sold);
            sum += total;
        }
        add(kRule);
        add(kSpace + L(QStringLiteral("Total"), 14) + kSpace + R(count(items), 10) + kSpace + R(money(sum), 15));
        add(kRule);
    }

    // The sign is tested on each sale item before summing. A product with 5 sold and 2 returned
    // shows 5 in the first list and 2 in the second, not a net 3. TP_PRODUTO is grouped but not
    // printed, so one product can take several lines.
    void products(bool sold)
    {
        const ResultRows rows = saleQuery(
            QStringLiteral("SELECT P.CD_PRODUTO, P.TX_DESCRICAO, I.TP_PRODUTO, SUM(I.NR_QUANTIDADE) AS NR_QUANTIDADE "
                           "FROM STR_VENDAS_PRODUTOS I JOIN STR_VENDAS V ON V.ID_VENDA = I.ID_VENDA "
                           "LEFT JOIN STR_PRODUTOS P ON P.ID_PRODUTO = I.ID_PRODUTO"),
            QStringLiteral("V.DT_CAIXA = ? AND V.ID_CENTROCUSTO = ? AND V.TP_SITUACAO = 'E' AND I.NR_QUANTIDADE ")
                + (sold ? QStringLiteral("> 0") : QStringLiteral("< 0")),
            QStringLiteral("GROUP BY P.CD_PRODUTO, P.TX_DESCRICAO, I.TP_PRODUTO "
                           "ORDER BY P.CD_PRODUTO, P.TX_DESCRICAO, I.TP_PRODUTO"));
        block({kSpace, kRule},
              sold ? QStringLiteral("              PRODUTOS VENDIDOS            ")
                   : QStringLiteral("              PRODUTOS DEVOLVIDOS          "),
              QStringLiteral(" Código  Descrição             Quant.Total "));
        double total = 0;
        for (int row = 0; row < rows.rows.size(); ++row) {
            const double quantity = rows.value(row, QStringLiteral("NR_QUANTIDADE")).toDouble();
            // Returned quantities are negative in the database and are turned round for printing:
            // -3 shows as 3.
            const double shown = wholeNumber(sold ? quantity : -quantity);
            add(kSpace + L(rows.value(row, QStringLiteral("CD_PRODUTO")).toString(), 7) + kSpace
                + L(rows.value(row, QStringLiteral("TX_DESCRICAO")).toString(), 15) + kSpace + R(count(shown), 17));
            total += shown;
        }
        add(kRule);
        add(kSpace + L(QStringLiteral("Total"), 25) + kSpace + R(count(total), 15));
    }

    void expenses()
    {
        // Here the cost centre is bound before the day, the reverse of saleQuery. The sale kind
        // plays no part, so the same expenses appear whichever kind the report is for.
        const ResultRows rows = query(QStringLiteral("SELECT TX_DESCRICAO, VL_DOCUMENTO FROM CTR_PAGAMENTOS "
                                                     "WHERE ID_CENTROCUSTO = ? AND DT_PAGAMENTO = ? ORDER BY ID_PAGAMENTO"),
                                      {m_in.costCentre, day()});
        block({kSpace, kRule}, QStringLiteral("             D E S P E S A S               "),
              QStringLiteral(" Descrição                           Valor "));
        Currency sum;
        for (int row = 0; row < rows.rows.size(); ++row) {
            const Currency amount = currencyOf(rows.value(row, QStringLiteral("VL_DOCUMENTO")));
            add(kSpace + L(rows.value(row, QStringLiteral("TX_DESCRICAO")).toString(), 23) + kSpace + R(money(amount), 17));
            sum += amount;
        }
        add(kRule);
        add(kSpace + L(QStringLiteral("Total"), 25) + kSpace + R(money(sum), 15));
        add(kRule);
    }

    void footer()
    {
        add(QStringLiteral(" EMISSÃO ") + m_in.issuedAt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
        add(kRule);
        for (int i = 0; i < 6; ++i)
            add(kSpace);
        add(kRule);
    }

    void tearOff()
    {
        add(kBlank);
        add(QStringLiteral("                 VENDEDORES                "));
        add(kBlank);
        add(kRule);
        add(QStringLiteral(" Data      Vendedor   Quant    Valor Total "));
        const QString date = m_in.date.toString(QStringLiteral("dd/MM/yy"));
        // Uses the rows stored by sellers(), so it must run after that method; before it the list
        // would be empty. Each seller has a rule above, and the one after the loop closes the
        // last. The two-digit year keeps the row at 42 columns.
        for (int row = 0; row < m_sellers.rows.size(); ++row) {
            add(kRule);
            add(kSpace + date + blanks(2) + L(m_sellers.value(row, QStringLiteral("TX_NOME")).toString(), 10) + kSpace
                + R(count(m_sellers.value(row, QStringLiteral("NR_ITENS")).toDouble()), 5) + kSpace
                + R(money(currencyOf(m_sellers.value(row, QStringLiteral("VL_TOTAL")))), 14));
        }
        add(kRule);
    }

    Connection& m_db;
    const CashClosingReport::Input& m_in;
    // Holds the caller's cash total until summary() finds the cash row, then that row's sum.
    Currency m_cash;
    QStringList m_lines;
    ResultRows m_sellers;
    bool m_ok = true;
};

} // namespace

std::optional<CashClosingReport::Result> CashClosingReport::Build(Connection& connection, const Input& input)
{
    return Builder(connection, input).run();
}

// A value that is neither of the two named kinds gets the caption for all kinds, although
// saleQuery would still filter by it unless it is AllKinds.
QString CashClosingReport::KindCaption(const QString& saleKind)
{
    if (saleKind == FiscalCoupon)
        return QStringLiteral("Cupom Fiscal");
    if (saleKind == CounterSale)
        return QStringLiteral("Venda Balcão");
    return QStringLiteral("Todas");
}

// Steps through C, B, T and back to C. An unknown value also goes to C, so the cycle recovers from
// a bad setting.
QString CashClosingReport::NextKind(const QString& saleKind)
{
    if (saleKind == FiscalCoupon)
        return CounterSale;
    if (saleKind == CounterSale)
        return AllKinds;
    return FiscalCoupon;
}

bool CashClosingReport::IsCashForm(const QString& description)
{
    // Ignores case but not spaces or extra words: "Dinheiro" matches, "Dinheiro " does not.
    // summary() relies on this to find the cash row, so renaming that payment form in the database
    // leaves the caller's cash total in use.
    return description.toUpper() == QLatin1String("DINHEIRO");
}

} // namespace pdv
