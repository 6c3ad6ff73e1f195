/*
 * Turns the current sale into receipt lines and sends them either as encoded bytes to the receipt
 * printer or as drawn text to the system printer. Lines() feeds both routes: it reads item and
 * receivable rows by number, fetches forms and people by key through the connection, and returns
 * an empty list when a product is missing. Text() wraps those lines in printer codes, while
 * Print() picks the route from the printer type, reports failures and logs the action only after
 * success. The sale must already be current in the store datasets, since this code neither opens
 * nor moves them.
 */
#include "SaleReceipt.h"

#include "ReceivablesByDueDate.h"

#include "data/CurrentValue.h"
#include "data/DatasetFields.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"

#include "platform/print/DevicePrinter.h"
#include "platform/settings/Paths.h"
#include "platform/text/Clock.h"
#include "platform/text/FormatFloat.h"
#include "platform/text/TextRoutines.h"
#include "platform/print/EscPosCodePage.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QThread>

#include <optional>

Q_LOGGING_CATEGORY(lcReceipt, "pdv.sales.receipt")

namespace pdv {

const QString SaleReceipt::ProductMissingMessage = QStringLiteral("Produto NÃO localizado - por favor inicialize o PDV");
const QString SaleReceipt::AnotherCopyQuestion = QStringLiteral("Deseja imprimir OUTRA VIA?");
const QString SaleReceipt::PrintFailureMessage = QStringLiteral("Falha na impressão!");

namespace {

// The columns of the item, amount and receivable rows are laid out to add up to this width, so
// widening one means narrowing another on the same row. The rules and the blank voucher lines
// follow it by themselves.
constexpr int kWidth = 43;
const QString kRule = QString(kWidth, QLatin1Char('-'));
const QString kBlank = QStringLiteral(" ");
const QString kEmptyWidth = QString(kWidth, QLatin1Char(' '));

// A row of a dataset read by position, so that building the receipt never
// moves the screen's current item or receivable.
class SaleRow {
public:
    // recNo counts from 1. The row holds a reference and a position, not a key, so it must not
    // outlive the dataset or be kept across a change in the rows.
    SaleRow(const Dataset& dataset, int recNo) : m_dataset(dataset), m_recNo(recNo) {}
    QVariant value(const char* field) const { return m_dataset.valueAt(m_recNo, S(field)); }
    QString text(const char* field) const { return value(field).toString(); }
    double number(const char* field) const { return value(field).toDouble(); }

private:
    const Dataset& m_dataset;
    int m_recNo;
};

// One reference row read by key (a payment form, the customer, the
// salesperson): the sale may name rows outside the lists the screen opened.
class ReferenceRow {
public:
    ReferenceRow(Connection& connection, const QString& select, const QVariant& key)
    {
        // A null or 0 key means the sale names no such row: no query runs, found() stays false and
        // text() gives empty strings. A failed query ends the same way, so the receipt just lacks
        // that detail.
        if (key.isNull() || key.toInt() == 0)
            return;
        const auto rows = connection.select(select, {key});
        if (rows && !rows->isEmpty()) {
            // Upper-case names make the lookup independent of how the driver spells its columns,
            // so text() must be given upper-case field names. A column with a null value still
            // gets an entry, which lets found() tell a row of nulls from no row.
            for (int c = 0; c < rows->columns.size(); ++c)
                m_values.insert(rows->columns[c].name.toUpper(), rows->rows.first().value(c));
        }
    }
    bool found() const { return !m_values.isEmpty(); }
    QString text(const char* field) const { return m_values.value(S(field)).toString().trimmed(); }

private:
    QHash<QString, QVariant> m_values;
};

QString cut(const QString& text, int width) { return PadRight(text, width); }
QString right(const QString& text, int width) { return PadLeft(text, width); }

QString amountLine(const QString& label, double amount)
{
    // 28 columns of label and 15 of amount make the 43 of the receipt.
    return PadRight(label, 28) + right(FormatFloat(S("#,##0.00"), amount), 15);
}

// Texts kept by the point of sale or typed on the sale may hold their own
// line breaks; each becomes a receipt line so that every line ends in CR LF.
QStringList textLines(const QString& text)
{
    // CR LF has to come first in the pattern, or "A\r\nB" would split twice and gain an empty line
    // between A and B. An empty text still gives one empty line, so a blank header prints as a gap
    // between its two rules.
    static const QRegularExpression breaks(S("\r\n|\n|\r"));
    return text.split(breaks);
}

QString saleCode(const Dataset& sale) { return ZeroPad(sale.value(S("CD_VENDA")).toString().trimmed(), 5); }

} // namespace

SaleReceipt::SaleReceipt(DataModules& modules)
    : wait([] { QThread::msleep(500); })
    , m_modules(modules)
{
    // The default keeps `this`, so the function must not be called after its SaleReceipt is gone.
    printOnSystemPrinter = [this](const QString& text) {
        QPrinter printer(QPrinter::HighResolution);
        if (QPrinterInfo::defaultPrinter().isNull()) {
            // No system printer on this workstation: keep the receipt as a
            // PDF beside the program rather than lose it.
            const QString folder = Paths::ExeDir() + S("Pdf");
            QDir().mkpath(folder);
            printer.setOutputFormat(QPrinter::PdfFormat);
            // The name comes from the sale code alone, for example venda_123.pdf, so printing the
            // same sale again writes to the same file.
            printer.setOutputFileName(folder + S("/venda_") +
                                      CurrentText(m_modules.store->tblVendas, S("CD_VENDA")).trimmed() + S(".pdf"));
            qCInfo(lcReceipt) << "no system printer; receipt written to" << printer.outputFileName();
        }
        QPainter painter;
        if (!painter.begin(&printer))
            return false;
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSize(8);
        painter.setFont(font);
        // Measured only after the font is set, because line height and page capacity both depend
        // on it.
        const int lineHeight = painter.fontMetrics().lineSpacing();
        const int pageHeight = painter.viewport().height();
        // drawText takes the baseline as its y, so the first line starts one line height down; at
        // 0 its letters would fall above the page. The same restart is needed after each page
        // break.
        int y = lineHeight;
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            if (y > pageHeight) {
                printer.newPage();
                y = lineHeight;
            }
            painter.drawText(0, y, line);
            y += lineHeight;
        }
        return painter.end();
    };
}

QStringList SaleReceipt::Lines() const
{
    dtmStore& store = *m_modules.store;
    Connection& connection = m_modules.sistema->connection();
    const Dataset& sale = store.tblVendas;
    const Dataset& items = store.tblVendasProdutos;
    const Dataset& receivables = store.tblVendasRecebimentos;
    const Dataset& pointOfSale = store.tblPontosVenda;
    const QDateTime now = Clock::instance().now();

    QStringList lines;
    // 1-3: header, date and code, price table.
    lines << kRule << textLines(CurrentText(pointOfSale, S("TX_CABECALHO"))) << kRule;
    // 16 characters of date and time, 22 spaces and a code of 5 fill the 43 columns.
    lines << now.toString(S("dd/MM/yyyy hh:mm")) + QString(22, QLatin1Char(' ')) + saleCode(sale);
    const QString table = sale.value(S("TP_TABELA")).toString().trimmed().toUpper();
    // The table letter completes a field name: "b" becomes B and reads TX_TABELA_B. Without a
    // letter only the prefix would be left, so the lookup is skipped and the label prints alone.
    lines << S("Tabela: ") + (table.isEmpty() ? QString() : CurrentText(store.tblConfiguracao, S("TX_TABELA_") + table));

    // 4-5: items.
    lines << kRule << S("QTD CÓDIGO DESCRIÇÃO   V.UNIT DESC. V.TOTAL") << kRule;
    // isActive() is tested first, so a closed item dataset gives a receipt without item rows
    // instead of being asked for its count.
    for (int recNo = 1; items.isActive() && recNo <= items.recordCount(); ++recNo) {
        const SaleRow item(items, recNo);
        const QVariant product = item.value("ID_PRODUTO");
        const QVariant code = store.tblProdutos.lookup(S("ID_PRODUTO"), {product}, S("CD_PRODUTO"));
        // One unknown product discards the whole receipt, including the lines already built.
        // Print() takes the empty list as the reason to show ProductMissingMessage, so no other
        // case may return an empty list.
        if (code.isNull())
            return {};
        QString description =
            store.tblProdutos.lookup(S("ID_PRODUTO"), {product}, S("TX_DESCRICAO_REDUZIDA")).toString().trimmed();
        if (description.isEmpty())
            description = store.tblProdutos.lookup(S("ID_PRODUTO"), {product}, S("TX_DESCRICAO")).toString();
        // Widths 3, 6, 11, 6, 3 and 9 add up to 38, and the five joining spaces bring the row to
        // 43, in line with the heading above.
        lines << QStringList{right(FormatFloat(QString(), item.number("NR_QUANTIDADE")), 3),
                             right(code.toString(), 6),
                             cut(description.left(16), 11),
                             right(FormatFloat(S("##0.00"), item.number("VL_UNITARIO")), 6),
                             right(FormatFloat(S("#0%"), item.number("PR_DESCONTO")), 3),
                             right(FormatFloat(S("##,##0.00"), item.number("VL_TOTAL")), 9)}
                     .join(QLatin1Char(' '));
    }

    // 6: a sale shown before it was finished.
    if (sale.value(S("TP_SITUACAO")).toString() != S("E"))
        lines << kRule << S("> V E N D A   N A O   F I N A L I Z A D A <") << kRule;

    // 7-8: counts and amounts.
    lines << kRule
          << S("Ítens: ") + FormatFloat(S("#,##0"), sale.value(S("NR_ITENS")).toDouble()) + S("     Devolvidos: ") +
                 FormatFloat(S("#,##0"), sale.value(S("NR_DEVOLUCOES")).toDouble())
          << kRule;
    const auto amount = [&](const char* field) { return sale.value(S(field)).toDouble(); };
    const double total = amount("VL_TOTAL");
    // The subtotal appears only when a discount or a return stands between it and the total; a
    // voucher or freight alone does not bring it in. Total, received and change are printed even
    // when they are 0.
    if (amount("VL_DESCONTO") > 0 || amount("VL_DEVOLUCAO") > 0)
        lines << amountLine(S("Valor Compras"), amount("VL_SUBTOTAL"));
    if (amount("VL_DEVOLUCAO") > 0)
        lines << amountLine(S("Valor Devoluções"), amount("VL_DEVOLUCAO"));
    if (amount("VL_VALE") > 0)
        lines << amountLine(S("Valor Vale"), amount("VL_VALE"));
    // The label part is 16 + 3 + 9 = 28 characters, the same as in amountLine, so the amount stays
    // in its column although the percentage sits inside the label.
    if (amount("VL_DESCONTO") > 0)
        lines << S("Valor Desconto (") + right(FormatFloat(S("#0%"), amount("PR_DESCONTO")), 3) + S(")        ") +
                     right(FormatFloat(S("#,##0.00"), amount("VL_DESCONTO")), 15);
    if (amount("VL_FRETE") > 0)
        lines << amountLine(S("Valor Frete"), amount("VL_FRETE"));
    lines << amountLine(S("Valor Total"), total) << amountLine(S("Valor Recebido"), amount("VL_RECEBIDO"))
          << amountLine(S("Valor Troco"), amount("VL_TROCO")) << kRule;

    // 9: receivables by due date.
    if (total > 0) {
        lines << S("RECEBIMENTOS") << kRule;
        for (int recNo : ReceivablesByDueDate(receivables)) {
            const SaleRow receivable(receivables, recNo);
            const ReferenceRow form(connection,
                                    S("SELECT TX_DESCRICAO, TP_IMPRESSAO FROM CTR_FORMASRECEBIMENTO "
                                      "WHERE ID_FORMARECEBIMENTO = ?"),
                                    receivable.value("ID_FORMA_DEBITO"));
            const QString value = right(FormatFloat(S("0.00"), receivable.number("VL_DOCUMENTO")), 10);
            // Both branches are 13 wide (2 spaces, a date of 10 and 1 space, or 13 spaces), so
            // values line up at 20 + 13 + 10 = 43 whether or not the form prints its due date.
            const QString middle = form.text("TP_IMPRESSAO") == S("S")
                                       ? S("  ") + receivable.value("DT_VENCIMENTO").toDate().toString(S("dd/MM/yyyy")) + kBlank
                                       : QString(13, QLatin1Char(' '));
            lines << cut(form.text("TX_DESCRICAO"), 20) + middle + value;
        }
    }

    // 10-12: salesperson, customer, referrer.
    const ReferenceRow salesperson(connection, S("SELECT TX_NOME FROM STR_VENDEDORES WHERE ID_VENDEDOR = ?"),
                                   sale.value(S("ID_VENDEDOR")));
    if (salesperson.found())
        lines << kRule << S("Vendedor: ") + salesperson.text("TX_NOME").left(30);
    const QVariant customerId = sale.value(S("ID_CLIENTE"));
    const ReferenceRow customer(connection,
                                S("SELECT TX_NOME, TX_ENDERECO, TX_BAIRRO, TX_CIDADE, TX_ESTADO, TX_CNPJ, TX_INDICACAO "
                                  "FROM CTR_CLIENTES WHERE ID_CLIENTE = ?"),
                                customerId);
    const QVariant defaultCustomer = CurrentValue(pointOfSale, S("ID_CLIENTE"));
    // The point of sale's own default customer stands for an unnamed buyer, so its details are
    // left off. The referrer below is tested separately and does not depend on this condition.
    if (customer.found() && customerId.toInt() != defaultCustomer.toInt())
        lines << kRule << S("Cliente: ") + customer.text("TX_NOME")
              << customer.text("TX_ENDERECO") + S(" - ") + customer.text("TX_BAIRRO")
              << customer.text("TX_CIDADE") + S(" - ") + customer.text("TX_ESTADO") << S("CNPJ: ") + customer.text("TX_CNPJ");
    if (!customer.text("TX_INDICACAO").isEmpty())
        lines << kRule << S("Indicado por: ") + customer.text("TX_INDICACAO");

    // 13: a sale charged to an employee carries the employee's signature.
    const ReferenceRow saleForm(connection,
                                S("SELECT TX_DESCRICAO FROM CTR_FORMASRECEBIMENTO WHERE ID_FORMARECEBIMENTO = ?"),
                                sale.value(S("ID_FORMARECEBIMENTO")));
    // The match is on the description, not on an id: "Desconto Funcionário" becomes "DESCONTO
    // FUNCIONARIO" and qualifies. Renaming a form can therefore add or remove the signature block.
    if (RemoveAccents(saleForm.text("TX_DESCRICAO").toUpper()).contains(S("FUNCIONARIO"))) {
        lines << kRule;
        for (int i = 0; i < 5; ++i)
            lines << kBlank;
        lines << S("---------------------------- ") << customer.text("TX_NOME") << S("-- Assinatura Funcionário -- ")
              << kBlank << kBlank << kRule;
    }

    // 14-15: observations and footer.
    const QString observations = sale.value(S("TL_OBSERVACOES")).toString();
    if (!observations.trimmed().isEmpty())
        lines << kRule << textLines(observations);
    lines << kRule << textLines(CurrentText(pointOfSale, S("TX_RODAPE"))) << kRule;

    // 16: more returned than bought: the customer's credit voucher.
    if (total < 0) {
        lines << QString() << S(" =  =  =  =  =  =  =  =  =  =  =  =  =  =  =  = ") << QString() << kRule << kEmptyWidth
              << kEmptyWidth << S("       V A L E   D E   C L I E N T E       ") << kEmptyWidth << kEmptyWidth << kRule
              << now.toString(S("dd/MM/yyyy hh:mm:ss")) + S("                  COD:") + saleCode(sale) << kRule;
        for (int i = 0; i < 4; ++i)
            lines << kBlank;
        // The total is negative here, so the sign is turned: a total of -25.50 gives a voucher of
        // 25.50.
        lines << S("          Valor do Vale: ") + FormatFloat(S("0.00"), -total) << kBlank
              << S("          Valido por: ") + FormatFloat(S("###"), CurrentValue(pointOfSale, S("NR_VALIDADE_VALE")).toDouble()) +
                     S(" dias");
        for (int i = 0; i < 4; ++i)
            lines << kBlank;
        lines << S("         -------------------------") << S("              Gerente da Loja") << kBlank << kBlank << kRule;
    }

    // 17: feed the paper past the tear bar.
    for (int i = 0; i < m_modules.sistema->ReceiptPrinter.lineFeeds; ++i)
        lines << S(".");
    return lines;
}

QByteArray SaleReceipt::Text() const
{
    const QStringList lines = Lines();
    if (lines.isEmpty())
        return {};
    // The slip printer is left on its own character table, the Portuguese
    // one (PC860) of the counter printers: each line is written for it, so
    // that a character it lacks is spelt or shown as "?" rather than sent
    // as a byte that prints another letter, and no text becomes a command.
    QByteArray bytes = QByteArrayLiteral("\x1b@\x0f");
    // CR LF goes between lines, so the last one gets it only when the cut code follows.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            bytes += "\r\n";
        bytes += EscPosText::encode(RemoveAccents(lines.at(i)), EscPosCodePage::Pc860);
    }
    // The cut code must come last, after the feed lines that Lines() ends with, so that the paper
    // has moved before it is cut.
    if (m_modules.sistema->ReceiptPrinter.cut == S("S"))
        bytes += "\r\n\x1b" "w";
    return bytes;
}

bool SaleReceipt::Print()
{
    const ReceiptPrinterSettings& printer = m_modules.sistema->ReceiptPrinter;
    // This list serves the missing-product check and the system printer. The device route calls
    // Text(), which builds the lines afresh, so the queries run again and the clock is read again.
    const QStringList lines = Lines();
    if (lines.isEmpty()) {
        Dialogs::instance().message(ProductMissingMessage);
        return false;
    }
    int copies = printer.copies;
    if (copies > 1 && !Dialogs::instance().confirm(AnotherCopyQuestion))
        copies = 1;

    bool printed = true;
    if (printer.type == S("W")) {
        // The system printer draws the text itself: the slip printer's
        // control codes would only print as garbage there.
        printed = printOnSystemPrinter(RemoveAccents(lines.join(QLatin1Char('\n'))));
        if (!printed)
            m_modules.sistema->exceptionHandler().handle(PrintFailureMessage);
    } else {
        const QByteArray bytes = Text();
        const DevicePrinter device(printer.name);
        // The first failed copy ends the loop: if the second of three fails, one copy is out, the
        // pause has run once, the error is shown, nothing is logged and the result is false.
        for (int copy = 0; copy < copies && printed; ++copy) {
            const FileStatus written = device.Write(bytes);
            if (!written) {
                m_modules.sistema->exceptionHandler().handle(written.message());
                printed = false;
                break;
            }
            wait();
        }
    }
    if (printed) {
        // A failed log entry is reported but does not change the result, because the paper is
        // already out.
        if (const FileStatus logged = m_modules.store->LogSaleAction(S("Imprimiu")); !logged)
            m_modules.sistema->exceptionHandler().handle(logged.message());
    }
    return printed;
}

bool PrintSaleReceipt(DataModules& modules) { return SaleReceipt(modules).Print(); }

} // namespace pdv
