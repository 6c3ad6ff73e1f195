/*
 * Arranges a receipt's content into an ordered list of device-independent blocks, and breaks text
 * into lines once a device knows its width. blocks() makes a short-lived Builder, whose run()
 * calls the section methods in print order. They read the model and settings and append to the
 * shared list `out` through a few small helpers, so the order of calls is the order on paper.
 * Nothing is measured at that stage. The device calls breakLines later for its text blocks and
 * passes its own measuring function, which keeps columns and pixels out of the layout.
 */
#include "platform/nfe/DanfceLayout.h"

#include "platform/text/FormatFloat.h"

#include <QFileInfo>

namespace pdv {

namespace {

using Block = DanfceBlock;

QString money(Currency amount)
{
    return FormatFloat(QStringLiteral(",0.00"), amount);
}

// Quantities and unit prices with two decimals, as the receipt settings ask.
QString twoDecimals(double value)
{
    return FormatFloat(QStringLiteral(",0.00"), value);
}

// In Qt's format MM is the month and mm the minutes. An invalid time gives an empty string, so an
// unset issue time only leaves the end of its line blank.
QString moment(const QDateTime& when)
{
    return when.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// Keeps references to the model and settings, so it must not outlive them. run() is for one call
// per Builder: `out` is not cleared, and a second call would append the whole receipt again.
class Builder {
public:
    Builder(const DanfceModel& model, const DanfceSettings& settings) : m(model), s(settings) {}

    QList<Block> run();

private:
    void add(const QString& words, const QString& right, Block::Align align, bool bold, Block::Font font)
    {
        Block b;
        b.text = words;
        b.right = right;
        b.align = align;
        b.bold = bold;
        b.font = font;
        out.append(b);
    }
    void text(const QString& words, Block::Align align = Block::Align::Left, bool bold = false,
              Block::Font font = Block::Font::Normal)
    {
        add(words, QString(), align, bold, font);
    }
    // Puts the label in `text` and the amount in `right`, so the device can wrap a long label and
    // still print the amount flush right.
    void value(const QString& label, const QString& amount, bool bold = false, Block::Font font = Block::Font::Normal)
    {
        add(label, amount, Block::Align::Left, bold, font);
    }
    void centred(const QString& words, bool bold = false, Block::Font font = Block::Font::Normal)
    {
        text(words, Block::Align::Center, bold, font);
    }
    void separator()
    {
        Block b;
        b.kind = Block::Kind::Separator;
        out.append(b);
    }

    void header();
    void itemList();
    void totals();
    void fiscalMessage();
    void keyLookup();
    void consumer();
    void identification();
    void qrCode();
    void footer();

    const DanfceModel& m;
    const DanfceSettings& s;
    QList<Block> out;
};

QList<Block> Builder::run()
{
    header();
    // Without the item list its headings and closing separator go too, while totals() still counts
    // the items.
    if (s.printItems)
        itemList();
    totals();
    fiscalMessage();
    keyLookup();
    consumer();
    identification();
    qrCode();
    footer();
    return out;
}

void Builder::header()
{
    // A missing file gives no block at all. A file that exists but is not a readable image still
    // gets one, and the painter passes over it without using space.
    if (!s.logoFile.isEmpty() && QFileInfo::exists(s.logoFile)) {
        Block logo;
        logo.kind = Block::Kind::Logo;
        logo.text = s.logoFile;
        logo.align = Block::Align::Center;
        out.append(logo);
    }
    if (s.printTradeName && !m.tradeName.isEmpty())
        centred(m.tradeName, true);
    // The bold flag is the exact opposite of the condition above, so just one of the two names is
    // bold: the trade name when it is printed, else the company name.
    centred(m.companyName, !s.printTradeName || m.tradeName.isEmpty());
    QString registration = QStringLiteral("CNPJ: ") + m.cnpj;
    if (!m.stateRegistration.isEmpty())
        registration += QStringLiteral("  IE: ") + m.stateRegistration;
    centred(registration, false, Block::Font::Address);
    centred(m.address, false, Block::Font::Address);
    separator();
    centred(QStringLiteral("Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica"), true);
    separator();
}

void Builder::itemList()
{
    const auto condensed = Block::Font::Condensed;
    value(QStringLiteral("# Código Descrição"), QString(), true, condensed);
    value(QStringLiteral("Qtde UN x Vl Unit"), QStringLiteral("Vl Total"), true, condensed);
    for (const DanfceItem& item : m.items) {
        // The number is filled in first, padded to three digits (7 gives "007", 1234 stays whole).
        // Code and description then go in together through one arg() call, so a "%3" inside a
        // product code is not taken for a placeholder.
        text(QStringLiteral("%1 %2 %3").arg(item.number, 3, 10, QLatin1Char('0')).arg(item.code, item.description),
             Block::Align::Left, false, condensed);
        value(QStringLiteral("%1 %2 x %3").arg(twoDecimals(item.quantity), item.unit, money(item.unitPrice)),
              money(item.total), false, condensed);
        // Discounts as values, and the item's net total after them.
        if (item.discount > Currency()) {
            // The line above keeps the gross total. An item of 10.00 with a discount of 1.50 shows
            // 10.00, then -1.50, then 8.50.
            value(QStringLiteral("Desconto"), QStringLiteral("-") + money(item.discount), false, condensed);
            value(QStringLiteral("Valor líquido"), money(item.total - item.discount), false, condensed);
        }
    }
    separator();
}

void Builder::totals()
{
    // Counts item lines, not units: one line with a quantity of 5 counts as 1.
    value(QStringLiteral("Qtde. total de itens"), QString::number(m.items.size()));
    value(QStringLiteral("Valor total R$"), money(m.itemsTotal));
    // Discount, additions and change get a line only above zero. The amount due is printed as the
    // model holds it, not worked out from the lines around it.
    if (m.discount > Currency())
        value(QStringLiteral("Desconto R$"), QStringLiteral("-") + money(m.discount));
    if (m.additions > Currency())
        value(QStringLiteral("Acréscimos R$"), money(m.additions));
    value(QStringLiteral("Valor a Pagar R$"), money(m.amountDue), true);
    value(QStringLiteral("FORMA DE PAGAMENTO"), QStringLiteral("VALOR PAGO R$"), true);
    for (const DanfcePayment& payment : m.payments)
        value(payment.means, money(payment.amount));
    if (m.change > Currency())
        value(QStringLiteral("Troco R$"), money(m.change));
    separator();
}

// Adds nothing for a production note outside contingency. The two conditions are independent, so a
// test note in contingency prints both messages. No separator follows, and the lines run on into
// the key lookup.
void Builder::fiscalMessage()
{
    if (m.homologation)
        centred(QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"), true);
    if (m.contingency) {
        centred(QStringLiteral("EMITIDA EM CONTINGÊNCIA"), true);
        centred(QStringLiteral("Pendente de autorização"));
        centred(s.consumerCopy ? QStringLiteral("Via Consumidor") : QStringLiteral("Via Estabelecimento"));
    }
}

void Builder::keyLookup()
{
    centred(QStringLiteral("Consulte pela Chave de Acesso em"), true);
    centred(m.keyLookupUrl);
    // Needs the condensed font: 44 digits and 10 blanks make 54 characters, more than the 48
    // columns of the normal font but within the 64 condensed ones.
    centred(m.groupedAccessKey(), false, Block::Font::Condensed);
    separator();
}

void Builder::consumer()
{
    centred(m.consumer, true);
    if (!m.consumerAddress.isEmpty())
        centred(m.consumerAddress);
    separator();
}

void Builder::identification()
{
    // Number 123 of series 1 prints as "NFC-e nº 000000123 Série 001" and the issue time. The
    // widths are minimums, so longer numbers are not cut.
    centred(QStringLiteral("NFC-e nº %1 Série %2 %3")
                .arg(m.number, 9, 10, QLatin1Char('0'))
                .arg(m.series, 3, 10, QLatin1Char('0'))
                .arg(moment(m.issuedAt)),
            true);
    // The authorisation time depends on the protocol: without a protocol neither line appears,
    // even if the time is valid.
    if (!m.protocol.isEmpty()) {
        centred(QStringLiteral("Protocolo de autorização: ") + m.protocol);
        if (m.authorisedAt.isValid())
            centred(QStringLiteral("Data de autorização: ") + moment(m.authorisedAt));
    }
}

void Builder::qrCode()
{
    // Leaves out the caption along with the code. DanfceModel::build lets an empty QR code through
    // only for a draft.
    if (m.qrCode.isEmpty())
        return;
    centred(QStringLiteral("Consulta via leitor de QR Code"));
    Block qr;
    qr.kind = Block::Kind::QrCode;
    qr.text = m.qrCode;
    qr.align = Block::Align::Center;
    out.append(qr);
}

void Builder::footer()
{
    separator();
    if (m.approximateTaxes > Currency())
        value(QStringLiteral("Tributos Totais Incidentes (Lei Federal 12.741/2012) R$"), money(m.approximateTaxes), false,
              Block::Font::Condensed);
    // Tests whether the amount is present, not whether it is above zero, so a taxed note with a
    // CBS of 0.00 still prints the line. The approximate taxes above are dropped at zero.
    if (m.cbs)
        value(QStringLiteral("Valor da CBS R$"), money(*m.cbs), false, Block::Font::Condensed);
    if (m.ibs)
        value(QStringLiteral("Valor do IBS R$"), money(*m.ibs), false, Block::Font::Condensed);
    for (const QString& line : m.additionalInfo)
        text(line, Block::Align::Left, false, Block::Font::Condensed);
    if (!s.softwareHouse.trimmed().isEmpty())
        centred(s.softwareHouse.trimmed(), false, Block::Font::Condensed);
}

} // namespace

QList<DanfceBlock> DanfceLayout::blocks(const DanfceModel& model, const DanfceSettings& settings)
{
    return Builder(model, settings).run();
}

// Fills lines greedily; `width`, `gap` and the results of `measure` must share one unit. Counting
// characters with width 10 and gap 1, "Valor total R$" gives "Valor" and "total R$". The value
// "9,90" then needs 8 + 1 + 4 = 13, so it takes a third line.
QList<DanfceLayout::Line> DanfceLayout::breakLines(const QString& text, const QString& right, qreal width, qreal gap,
                                                   const std::function<qreal(const QString&)>& measure)
{
    QList<Line> lines;
    QString current;
    const auto flush = [&] {
        lines.append({current, {}});
        current.clear();
    };
    // simplified() turns any run of blanks or line breaks into one blank, so spacing inside a text
    // does not survive: the two blanks before "IE:" in the header come out as one.
    for (const QString& word : text.simplified().split(u' ', Qt::SkipEmptyParts)) {
        const QString joined = current.isEmpty() ? word : current + u' ' + word;
        if (measure(joined) <= width) {
            current = joined;
            continue;
        }
        if (!current.isEmpty())
            flush();
        // A word wider than a line is cut where the line ends.
        QString rest = word;
        // Each pass cuts off at least one character, even one wider than the line, so the loop
        // ends. With width 10, a word of 25 characters gives two full lines, and the last 5 stay
        // in `current` for the next word to join.
        while (measure(rest) > width && rest.size() > 1) {
            qsizetype fit = 1;
            while (fit < rest.size() && measure(rest.left(fit + 1)) <= width)
                ++fit;
            current = rest.left(fit);
            flush();
            rest = rest.mid(fit);
        }
        current = rest;
    }
    // An empty text still gets a line here, which keeps lines.last() below valid.
    if (!current.isEmpty() || lines.isEmpty())
        lines.append({current, {}});
    if (!right.isEmpty()) {
        Line& last = lines.last();
        // On an empty line the value is placed without measuring. It is never broken, so a value
        // wider than the line goes out whole.
        if (last.left.isEmpty() || measure(last.left) + gap + measure(right) <= width)
            last.right = right;
        else
            lines.append({{}, right});
    }
    return lines;
}

} // namespace pdv
