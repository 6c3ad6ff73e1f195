/*
 * Prints one customer's sheet in two independent halves: the data, read completely into memory,
 * and a layout that refers to it by name. Read() runs four selects and ties the three detail
 * tables to the customer's row; Layout() describes the page without touching the database.
 * ShowCustomerSheet() brings both together and hands them to the report viewer. The names in
 * square brackets and the source names have to match the columns and details set up in Read(), so
 * a renamed column must be changed on both sides.
 */
#include "CustomerSheetReport.h"

#include "data/DataModules.h"
#include "data/dtmSistema.h"
#include "reports/CompanyName.h"
#include "reports/ReportLayoutParts.h"
#include "reports/ShowReport.h"

#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"

namespace pdv {

const QString CustomerSheetReport::TemplateName = QStringLiteral("Ficha de Clientes");
// These three names join a detail table added in Read() to the sub-report in Layout() that prints
// it.
const QString CustomerSheetReport::BankReferences = QStringLiteral("REFERENCIAS_BANCARIAS");
const QString CustomerSheetReport::CommercialReferences = QStringLiteral("REFERENCIAS_COMERCIAIS");
const QString CustomerSheetReport::Purchases = QStringLiteral("MOVIMENTO");

namespace {

// This list serves both as the select's columns and as the first columns of the memory table, so a
// field added here reaches the report without further changes in Read().
const QStringList kStoredFields = {
    QStringLiteral("ID_CLIENTE"),  QStringLiteral("TX_NOME"),     QStringLiteral("TX_FANTASIA"),
    QStringLiteral("TX_CPF"),      QStringLiteral("TX_CNPJ"),     QStringLiteral("TX_CI"),
    QStringLiteral("TX_BAIRRO"),   QStringLiteral("TX_CIDADE"),   QStringLiteral("TX_ESTADO"),
    QStringLiteral("TX_CEP"),      QStringLiteral("TX_TELEFONE"), QStringLiteral("TX_FAX"),
    QStringLiteral("TX_CELULAR"),  QStringLiteral("TX_EMAIL"),    QStringLiteral("DT_NASCIMENTO"),
    QStringLiteral("DT_ATUALIZACAO"),
};

// Reads the first row only; a null value comes out as empty text.
QString trimmed(const ResultRows& rows, const char* field)
{
    return rows.value(0, QLatin1String(field)).toString().trimmed();
}

QString joinedNonEmpty(const QStringList& parts, const QString& separator)
{
    // Leaving out empty parts avoids stray separators: "Ana" and "" joined with " / " give "Ana",
    // not "Ana / ".
    QStringList kept;
    for (const QString& part : parts)
        if (!part.isEmpty())
            kept.append(part);
    return kept.join(separator);
}

// The street, the number unless it is 0, and the complement.
QString fullAddress(const ResultRows& customer)
{
    // A null number also reads as 0 and is left out. "Rua A", 12 and an empty complement give "Rua
    // A 12"; with number 0 they give "Rua A".
    const int number = customer.value(0, QStringLiteral("NR_NUMERO")).toInt();
    return joinedNonEmpty({trimmed(customer, "TX_ENDERECO"), number != 0 ? QString::number(number) : QString(),
                           trimmed(customer, "TX_COMPLEMENTO")},
                          QStringLiteral(" "));
}

} // namespace

// Null means that a select failed. A customer that does not exist is no failure: the result then
// has a customer table without rows, which the caller has to test for.
std::unique_ptr<CustomerSheetReport::Data> CustomerSheetReport::Read(Connection& connection, const QVariant& customerId,
                                                                     const QString& company)
{
    // Only the fixed field names are put into the text; the id is bound. The columns after %1 are
    // raw parts for the composed address and parents and do not reach the report by themselves.
    const auto customer = connection.select(
        QStringLiteral("SELECT %1, TX_ENDERECO, NR_NUMERO, TX_COMPLEMENTO, TX_PAI_NOME, TX_MAE_NOME "
                       "FROM CTR_CLIENTES WHERE ID_CLIENTE = ?")
            .arg(kStoredFields.join(QStringLiteral(", "))),
        {customerId});
    if (!customer)
        return nullptr;
    // ID_CLIENTE is selected although it is not printed, because the sub-reports are linked to the
    // customer through it.
    const auto banks = connection.select(
        QStringLiteral("SELECT ID_CLIENTE, TX_BANCO, TX_DESDE, TP_CHEQUE, TX_OBSERVACOES "
                       "FROM CTR_CLIENTES_BANCOS WHERE ID_CLIENTE = ? ORDER BY ID_REFERENCIA"),
        {customerId});
    const auto commercial = connection.select(
        QStringLiteral("SELECT ID_CLIENTE, TX_EMPRESA, TX_DESDE, TX_FREQUENCIA, TX_MEDIA, TX_OBSERVACOES, TX_CONTATO "
                       "FROM CTR_CLIENTES_COMERCIAIS WHERE ID_CLIENTE = ? ORDER BY ID_REFERENCIA"),
        {customerId});
    // ID_ITEM settles the order of purchases made on the same date, which would otherwise be
    // undefined.
    const auto purchases = connection.select(
        QStringLiteral("SELECT ID_CLIENTE, DT_VENDA, NR_QUANTIDADE, TX_FORMA, TX_PRAZO, TX_PONTOVENDA, VL_VENDA, "
                       "TX_OBSERVACOES FROM STR_CLIENTES_MOVIMENTO WHERE ID_CLIENTE = ? ORDER BY DT_VENDA, ID_ITEM"),
        {customerId});
    // One failed detail gives up the whole sheet, so a list that could not be read is not mistaken
    // for an empty one.
    if (!banks || !commercial || !purchases)
        return nullptr;

    // The source below is given the addresses of tables inside this same object. On the heap they
    // stay valid when the pointer is handed to the caller; a Data returned by value could move
    // away from them.
    auto data = std::make_unique<Data>();
    data->customer = ReportMemoryTable(kStoredFields + QStringList{QStringLiteral("TX_ENDERECO_COMPLETO"),
                                                                   QStringLiteral("TX_FILIACAO"),
                                                                   QStringLiteral("TX_EMPRESA")});
    if (!customer->isEmpty()) {
        // Values are matched to columns by position: the stored fields first, then address,
        // parents and company, in the order in which the table was declared above.
        QVariantList values;
        for (const QString& field : kStoredFields)
            values.append(customer->value(0, field));
        values << fullAddress(*customer)
               << joinedNonEmpty({trimmed(*customer, "TX_PAI_NOME"), trimmed(*customer, "TX_MAE_NOME")},
                                 QStringLiteral(" / "))
               << company;
        data->customer.appendRow(values);
    }
    // The tables are filled before they are added as details.
    data->banks = ReportQueryRows(*banks);
    data->commercial = ReportQueryRows(*commercial);
    data->purchases = ReportQueryRows(*purchases);
    data->m_source.addDetail(BankReferences, &data->banks);
    data->m_source.addDetail(CommercialReferences, &data->commercial);
    data->m_source.addDetail(Purchases, &data->purchases);
    return data;
}

namespace {

using ReportLayoutParts::line;
using ReportLayoutParts::text;
constexpr auto Right = ReportElement::Alignment::Right;
const QString kMoney = QStringLiteral("#,0.00;-#,0.00");
const QString kQuantity = QStringLiteral("#,0.###");

// A caption and its value on one line of the customer's block.
void labelled(ReportBand& band, const QString& caption, const QString& value, double x, double y, double width,
              const QString& picture = {})
{
    // The caption takes 32 mm and the value starts 1 mm after it, so `width` covers both and must
    // be greater than 33. A width of 70 leaves 37 mm for the value.
    band.elements.push_back(text(caption, QRectF(x, y, 32, 5), 8, true));
    band.elements.push_back(text(value, QRectF(x + 33, y, width - 33, 5), 9, false,
                                 ReportElement::Alignment::Left, picture));
}

// One column of a list: `value` is the bracketed field expression, and the alignment applies to
// the caption as well as to the value. The two defaults let a left-aligned column without a
// picture be written with four values.
struct Column {
    QString caption;
    QString value;
    double x;
    double width;
    QString picture = {};
    ReportElement::Alignment alignment = ReportElement::Alignment::Left;
};

// A list under its title and column captions, one line a row.
ReportSubReport list(const QString& source, const QString& title, const std::vector<Column>& columns, double width)
{
    ReportSubReport made;
    made.source = source;
    // Both sides use the same field name, so the customer table and each detail select need an
    // ID_CLIENTE column.
    made.masterField = made.detailField = QStringLiteral("ID_CLIENTE");
    // The 13 mm hold the title from 1 to 7, the captions from 7.5 to 12.5 and the line at 12.5.
    made.header.heightMm = 13;
    made.header.elements = {text(title, QRectF(0, 1, width, 6), 10, true), line(12.5, width)};
    made.detail.heightMm = 5;
    // Caption and value get the same position and width, one in the header and one in the detail
    // band, which keeps them aligned down the page.
    for (const Column& column : columns) {
        made.header.elements.push_back(
            text(column.caption, QRectF(column.x, 7.5, column.width, 5), 8, true, column.alignment));
        made.detail.elements.push_back(
            text(column.value, QRectF(column.x, 0, column.width, 5), 8, false, column.alignment, column.picture));
    }
    // Blank space under the list; a list with totals replaces it.
    made.summary.heightMm = 3;
    return made;
}

} // namespace

ReportLayout CustomerSheetReport::Layout()
{
    ReportLayout layout;
    layout.name = TemplateName;
    // Derived from the layout, so a change to its page settings belongs before this line. The
    // positions below are in millimetres from the left of the printable area.
    const double width = ReportLayoutParts::printableWidth(layout);
    const double half = width / 2;

    layout.pageHeader.heightMm = 20;
    // The company name is taken from the customer's row, where Read() stored it as TX_EMPRESA.
    layout.pageHeader.elements = {
        text(QStringLiteral("Sistema Orvalis - Ponto de Venda"), QRectF(0, 0, width, 4), 7),
        text(QStringLiteral("Ficha de Clientes"), QRectF(0, 4, width, 8), 14, true, ReportElement::Alignment::Center),
        text(QStringLiteral("[TX_EMPRESA]"), QRectF(0, 12, width, 6), 10, true, ReportElement::Alignment::Center),
        line(19.5, width),
    };

    ReportBand& customer = layout.detail;
    // The block's lines are 6 mm apart, from 1 to 55, and the last one ends at 60. Another line
    // needs a greater height here.
    customer.heightMm = 62;
    labelled(customer, QStringLiteral("Nome / Razão Social"), QStringLiteral("[TX_NOME]"), 0, 1, width);
    labelled(customer, QStringLiteral("CPF"), QStringLiteral("[TX_CPF]"), 0, 7, 70);
    // Without a caption of its own, the CNPJ shares the line with the CPF: it fills the 40 mm
    // between the CPF's end at 70 and the RG's start at 110.
    customer.elements.push_back(text(QStringLiteral("[TX_CNPJ]"), QRectF(70, 7, 40, 5), 9));
    labelled(customer, QStringLiteral("RG"), QStringLiteral("[TX_CI]"), 110, 7, width - 110);
    labelled(customer, QStringLiteral("Endereço"), QStringLiteral("[TX_ENDERECO_COMPLETO]"), 0, 13, width);
    labelled(customer, QStringLiteral("Bairro"), QStringLiteral("[TX_BAIRRO]"), 0, 19, half);
    labelled(customer, QStringLiteral("Cidade"), QStringLiteral("[TX_CIDADE]"), half, 19, half);
    labelled(customer, QStringLiteral("Nome Fantasia"), QStringLiteral("[TX_FANTASIA]"), 0, 25, width);
    labelled(customer, QStringLiteral("Filiação"), QStringLiteral("[TX_FILIACAO]"), 0, 31, width);
    labelled(customer, QStringLiteral("Estado"), QStringLiteral("[TX_ESTADO]"), 0, 37, half);
    labelled(customer, QStringLiteral("CEP"), QStringLiteral("[TX_CEP]"), half, 37, half);
    labelled(customer, QStringLiteral("Telefone"), QStringLiteral("[TX_TELEFONE]"), 0, 43, half);
    labelled(customer, QStringLiteral("FAX"), QStringLiteral("[TX_FAX]"), half, 43, half);
    labelled(customer, QStringLiteral("Celular"), QStringLiteral("[TX_CELULAR]"), 0, 49, half);
    labelled(customer, QStringLiteral("E-Mail"), QStringLiteral("[TX_EMAIL]"), half, 49, half);
    labelled(customer, QStringLiteral("Data Nascimento"), QStringLiteral("[DT_NASCIMENTO]"), 0, 55, half,
             QStringLiteral("dd/MM/yyyy"));
    labelled(customer, QStringLiteral("Última Compra"), QStringLiteral("[DT_ATUALIZACAO]"), half, 55, half,
             QStringLiteral("dd/MM/yyyy"));

    // The columns leave 1 mm between them (0 + 60, then 61), and the last one takes what remains
    // of the width, so only that one changes with the page.
    layout.subReports.push_back(list(BankReferences, QStringLiteral("Referências Bancárias"),
                                     {{QStringLiteral("Banco"), QStringLiteral("[TX_BANCO]"), 0, 60},
                                      {QStringLiteral("Desde"), QStringLiteral("[TX_DESDE]"), 61, 25},
                                      {QStringLiteral("Cheque"), QStringLiteral("[TP_CHEQUE]"), 87, 15},
                                      {QStringLiteral("Observações"), QStringLiteral("[TX_OBSERVACOES]"), 103, width - 103}},
                                     width));
    // TX_EMPRESA is here the firm given as a reference, a column of the commercial table; the
    // customer table uses the same name for the company in the page header.
    layout.subReports.push_back(list(CommercialReferences, QStringLiteral("Referências Comerciais"),
                                     {{QStringLiteral("Empresa"), QStringLiteral("[TX_EMPRESA]"), 0, 45},
                                      {QStringLiteral("Desde"), QStringLiteral("[TX_DESDE]"), 46, 20},
                                      {QStringLiteral("Frequencia"), QStringLiteral("[TX_FREQUENCIA]"), 67, 25},
                                      {QStringLiteral("Média"), QStringLiteral("[TX_MEDIA]"), 93, 20},
                                      {QStringLiteral("Observações"), QStringLiteral("[TX_OBSERVACOES]"), 114, 45},
                                      {QStringLiteral("Contato"), QStringLiteral("[TX_CONTATO]"), 160, width - 160}},
                                     width));
    // Kept in a variable because its summary is replaced before it is added. The right-aligned
    // columns are followed by a gap of 2 mm instead of 1 (19 + 14 = 33, then 35), so that their
    // figures do not touch the text beside them.
    ReportSubReport purchases =
        list(Purchases, QStringLiteral("Movimento Financeiro"),
             {{QStringLiteral("Data Venda"), QStringLiteral("[DT_VENDA]"), 0, 18, QStringLiteral("dd/MM/yy")},
              {QStringLiteral("Quant."), QStringLiteral("[NR_QUANTIDADE]"), 19, 14, kQuantity, Right},
              {QStringLiteral("Forma"), QStringLiteral("[TX_FORMA]"), 35, 30},
              {QStringLiteral("Prazo"), QStringLiteral("[TX_PRAZO]"), 66, 25},
              {QStringLiteral("Loja"), QStringLiteral("[TX_PONTOVENDA]"), 92, 30},
              {QStringLiteral("Valor"), QStringLiteral("[VL_VENDA]"), 123, 22, kMoney, Right},
              {QStringLiteral("Observações"), QStringLiteral("[TX_OBSERVACOES]"), 147, width - 147}},
             width);
    // Replaces the 3 mm of blank space set by list(): the totals run from 1.5 to 6.5 under their
    // line.
    purchases.summary.heightMm = 8;
    // The totals repeat the positions, widths and pictures of the quantity column (19, 14) and the
    // value column (123, 22); moving either column means moving its total too.
    purchases.summary.elements = {
        line(0.5, width),
        text(QStringLiteral("Total"), QRectF(0, 1.5, 18, 5), 8, true),
        text(QStringLiteral("[SUM(NR_QUANTIDADE)]"), QRectF(19, 1.5, 14, 5), 8, true, Right, kQuantity),
        text(QStringLiteral("[SUM(VL_VENDA)]"), QRectF(123, 1.5, 22, 5), 8, true, Right, kMoney),
    };
    layout.subReports.push_back(std::move(purchases));

    layout.pageFooter = ReportLayoutParts::pageFooter(width);
    return layout;
}

void ShowCustomerSheet(QWidget* parent, DataModules& modules, int customerId)
{
    dtmSistema& sistema = *modules.sistema;
    // The source passed to the report points into this object, which is held here until the
    // function returns.
    const auto data = CustomerSheetReport::Read(sistema.connection(), customerId, CompanyName(sistema));
    if (!data)
        return;
    // The selects succeeded but no row has this id, for instance because the customer was deleted
    // meanwhile. A failed read has already returned above without a message from here.
    if (data->customer.rowCount() == 0) {
        Dialogs::instance().message(QStringLiteral("Cliente não encontrado."));
        return;
    }
    ShowReport(sistema, CustomerSheetReport::Layout(), &data->source(), parent);
}

} // namespace pdv
