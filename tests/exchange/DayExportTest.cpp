#include "ExchangeFixture.h"

#include "exchange/DayExport.h"

#include "support/RequiredPart.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace pdv::test {
namespace {

// A day of the demo shop away from the demo's own "NOW" stamps.
const QDate Day(2026, 11, 20);

QDateTime at(const QDate& d, int h = 0, int m = 0, int s = 0)
{
    return QDateTime(d, QTime(h, m, s));
}

class DayExportTest : public ExchangeFixture {
protected:
    // Sale 501 issued and 502 cancelled that day, each with items and a
    // receivable; sale 503 issued the day before.
    void addDayOfSales()
    {
        const struct {
            int id;
            const char* state;
            QDate date;
        } sales[] = {{501, "E", Day}, {502, "X", Day}, {503, "E", Day.addDays(-1)}};
        for (const auto& s : sales) {
            ASSERT_TRUE(insert(QStringLiteral("STR_VENDAS"),
                               {{"ID_VENDA", s.id}, {"TP_VENDA", QStringLiteral("C")},
                                {"CD_VENDA", QStringLiteral("000%1").arg(s.id)}, {"DT_VENDA", at(s.date)},
                                {"DT_CAIXA", at(s.date)}, {"TP_SITUACAO", QString::fromLatin1(s.state)},
                                {"ID_CENTROCUSTO", 1}, {"ID_CONTA_RECEITA", 13}, {"ID_CLIENTE", 1}, {"ID_ESTOQUE", 1},
                                {"ID_GERENTE", 1}, {"ID_VENDEDOR", 2}, {"TP_TABELA", QStringLiteral("A")},
                                {"VL_SUBTOTAL", 83.7}, {"PR_DESCONTO", 0.0}, {"VL_DESCONTO", 0.0}, {"VL_TOTAL", 83.7},
                                {"VL_RECEBIDO", 100.0}, {"VL_TROCO", 16.3}, {"VL_FRETE", 0.0}, {"VL_VENDA", 83.7},
                                {"NR_ITENS", 2}, {"ID_FORMARECEBIMENTO", 1}, {"ID_PRAZORECEBIMENTO", 1},
                                {"ID_CONTA_CREDITO", 4}, {"ID_USUARIO", 1}, {"DT_ATUALIZACAO", at(s.date, 14, 32, 5)}}));
            const struct {
                int item, product;
                double quantity, price;
            } items[] = {{1, 1, 2, 27.9}, {2, 2, 1.5, 18.6}};
            for (const auto& i : items)
                ASSERT_TRUE(insert(QStringLiteral("STR_VENDAS_PRODUTOS"),
                                   {{"ID_ITEM", s.id * 10 + i.item}, {"ID_VENDA", s.id}, {"ID_PRODUTO", i.product},
                                    {"NR_QUANTIDADE", i.quantity}, {"TX_UNIDADE", QStringLiteral("UN")},
                                    {"VL_UNITARIO", i.price}, {"VL_TOTAL", i.quantity * i.price},
                                    {"VL_VENDA", i.quantity * i.price}, {"ID_VENDEDOR", 2}, {"ID_USUARIO", 1},
                                    {"DT_ATUALIZACAO", at(s.date, 14, 30, 0)}}));
            ASSERT_TRUE(insert(QStringLiteral("CTR_RECEBIMENTOS"),
                               {{"ID_RECEBIMENTO", 9000 + s.id}, {"TP_RECEBIMENTO", QStringLiteral("R")},
                                {"TP_SITUACAO", QStringLiteral("B")}, {"TP_LANCAMENTO", QStringLiteral("STR")},
                                {"ID_LANCAMENTO", s.id}, {"ID_CENTROCUSTO", 1}, {"ID_FORMA_DEBITO", 1},
                                {"DT_VENCIMENTO", at(s.date)}, {"VL_DOCUMENTO", 83.7}, {"DT_EMISSAO", at(s.date)},
                                {"DT_RECEBIMENTO", at(s.date, 14, 32, 5)}, {"VL_RECEBIMENTO", 83.7},
                                {"NR_PARCELA", 1}, {"NR_PARCELAS", 1}, {"ID_USUARIO", 1},
                                {"DT_ATUALIZACAO", at(s.date, 14, 32, 5)}}));
        }
    }

    // Runs the export into a folder of its own; the archive's plain files.
    std::map<QString, QByteArray> exportDay(QStringList* log = nullptr)
    {
        const QString folder = out.path() + QLatin1Char('/');
        QStringList lines;
        DayExport exporter(sistema->connection(), scrambler(), programFolder.path() + QLatin1Char('/'),
                           [&](const QString& line) { lines << line; });
        status = exporter.run(Day, folder);
        if (log)
            *log = lines;
        if (!status)
            return {};
        QTemporaryDir unpacked;
        return unpack(folder + QStringLiteral("dados_pdv.zip"), unpacked.path());
    }

    void expectGolden(const QString& name, const QByteArray& actual)
    {
        const QString path = QStringLiteral(PDV_SOURCE_DIR "/tests/exchange/golden/") + name;
        if (qEnvironmentVariableIsSet("PDV_WRITE_GOLDEN"))
            writeAll(path, actual);
        EXPECT_EQ(actual, readAll(path)) << name.toStdString();
    }

    QTemporaryDir out;
    FileStatus status = FileStatus::success();
};

TEST_F(DayExportTest, ADayOfTheDemoShopGivesTheGoldenFilesInAnArchiveUnzipAccepts)
{
    addDayOfSales();
    writeAll(programFolder.filePath(QStringLiteral("fechamento.dat")), scrambler().scramble("FECHAMENTO\r\n"));
    QStringList log;
    const auto files = exportDay(&log);
    ASSERT_TRUE(status) << status.message().toStdString();

    QString report;
    PDV_REQUIRE_PART(QFile::exists(QStringLiteral("/usr/bin/unzip")), "the unzip command (package unzip)");
    EXPECT_TRUE(unzipTests(out.filePath(QStringLiteral("dados_pdv.zip")), &report)) << report.toStdString();
    // Only the archive stays in the folder: the data files were packed and removed.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{QStringLiteral("dados_pdv.zip")});

    QStringList names;
    for (const auto& [name, bytes] : files)
        names << name;
    // Every table file is written even when empty; transfers and counts only
    // with rows and items.
    EXPECT_EQ(names, (QStringList{"clientes.dat", "clientes_bancos.dat", "clientes_comerciais.dat", "fechamento.dat",
                                  "indicacoes.dat", "planocontas.dat", "vendas.dat", "vendas_produtos.dat",
                                  "vendas_recebimentos.dat"}));
    EXPECT_EQ(files.at(QStringLiteral("fechamento.dat")), QByteArray("FECHAMENTO\r\n"));
    expectGolden(QStringLiteral("vendas_produtos.dat"), files.at(QStringLiteral("vendas_produtos.dat")));
    expectGolden(QStringLiteral("vendas_recebimentos.dat"), files.at(QStringLiteral("vendas_recebimentos.dat")));
    expectGolden(QStringLiteral("vendas.dat"), files.at(QStringLiteral("vendas.dat")));

    EXPECT_EQ(log.mid(0, 3), (QStringList{QStringLiteral("Exportando os dados para ") + QDir::toNativeSeparators(out.path() + QLatin1Char('/')),
                                          QStringLiteral(" "), QStringLiteral("Exportando Plano de Contas...")}));
    EXPECT_EQ(log.mid(log.size() - 3), (QStringList{QStringLiteral("Exportando Inventário - Produtos..."), QString(),
                                                     QStringLiteral("Compactando os arquivos")}));
}

// vendas.dat as a spreadsheet program reads it (python3-xlrd).
TEST_F(DayExportTest, TheSalesWorksheetOpensInASpreadsheetReader)
{
    const bool hasXlrd =
        QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import xlrd")}) == 0;
    PDV_REQUIRE_PART(hasXlrd, "python3-xlrd (the spreadsheet reader the worksheets are checked with)");
    addDayOfSales();
    const auto files = exportDay();
    ASSERT_TRUE(status) << status.message().toStdString();
    const QString path = out.filePath(QStringLiteral("vendas.xls"));
    writeAll(path, files.at(QStringLiteral("vendas.dat")));
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, json, xlrd\n"
                                 "s = xlrd.open_workbook(sys.argv[1], encoding_override='cp1252').sheet_by_index(0)\n"
                                 "print(json.dumps([[c.ctype, c.value] for c in s.row(1)]))\n"),
                  path});
    ASSERT_TRUE(reader.waitForFinished(30000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QJsonArray cells = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
    ASSERT_EQ(cells.size(), 30);
    const auto cell = [&](int i) { return cells[i].toArray(); };
    EXPECT_EQ(cell(0)[1].toDouble(), 501.0);                    // ID_VENDA
    EXPECT_EQ(cell(2)[1].toString(), QStringLiteral("000501")); // CD_VENDA
    EXPECT_EQ(cell(3)[0].toInt(), 3);                            // DT_VENDA read as a date (XL_CELL_DATE)
    EXPECT_EQ(cell(3)[1].toDouble(), QDate(1899, 12, 30).daysTo(Day));
    EXPECT_EQ(cell(21)[1].toString(), QString());                // VL_FRETE 0: a blank cell, not 0,00
    EXPECT_DOUBLE_EQ(cell(16)[1].toDouble(), 83.7);              // VL_TOTAL
    EXPECT_DOUBLE_EQ(cell(29)[1].toDouble(), QDate(1899, 12, 30).daysTo(Day) + (14 * 3600 + 32 * 60 + 5) / 86400.0);
}

TEST_F(DayExportTest, RowsOfTheDayAndTheirValuesFollowTheFileRules)
{
    addDayOfSales();
    const QString longNote(300, QLatin1Char('N'));
    const struct {
        int id;
        QDateTime changed;
    } customers[] = {{801, at(Day, 23, 59, 59)}, {802, at(Day.addDays(1))}, {803, at(Day)}};
    for (const auto& c : customers)
        ASSERT_TRUE(insert(QStringLiteral("CTR_CLIENTES"),
                           {{"ID_CLIENTE", c.id}, {"TX_NOME", QStringLiteral("CLIENTE %1").arg(c.id)},
                            {"TL_OBSERVACOES_1", longNote}, {"ID_USUARIO", 1}, {"DT_ATUALIZACAO", c.changed}}));
    ASSERT_TRUE(insert(QStringLiteral("CTR_PLANOCONTAS"), {{"ID_PLANOCONTA", 901}, {"TX_TITULO", longNote.left(60)},
                                                           {"DT_ATUALIZACAO", at(Day, 23, 59, 59)}}));
    // A transfer without items: neither transfer file. A count with items: both.
    ASSERT_TRUE(insert(QStringLiteral("STR_TRANSFERENCIAS"), {{"ID_TRANSFERENCIA", 1}, {"DT_TRANSFERENCIA", at(Day)}}));
    ASSERT_TRUE(insert(QStringLiteral("STR_INVENTARIO"), {{"ID_INVENTARIO", 1}, {"DT_INVENTARIO", at(Day)}, {"ID_ESTOQUE", 1}}));
    ASSERT_TRUE(insert(QStringLiteral("STR_INVENTARIO_PRODUTOS"),
                       {{"ID_ITEM", 1}, {"ID_INVENTARIO", 1}, {"ID_PRODUTO", 1}, {"NR_CONTAGEM", 12.0}}));

    const auto files = exportDay();
    ASSERT_TRUE(status) << status.message().toStdString();

    const auto sheet = BiffWorksheetReader::read(files.at(QStringLiteral("clientes.dat")));
    ASSERT_TRUE(sheet);
    int notes = -1;
    for (size_t c = 0; c < sheet->rows[0].size(); ++c)
        if (sheet->rows[0][c].toString() == QLatin1String("TL_OBSERVACOES_1"))
            notes = static_cast<int>(c);
    ASSERT_GE(notes, 0);
    std::map<int, QString> exported;
    for (size_t r = 1; r < sheet->rows.size(); ++r)
        exported[static_cast<int>(sheet->rows[r][0].toDouble())] = sheet->rows[r][static_cast<size_t>(notes)].toString();
    EXPECT_EQ(exported.count(801), 1u) << "changed at 23:59:59 of the day";
    EXPECT_EQ(exported.count(802), 0u) << "changed at 00:00:00 of the next day";
    EXPECT_EQ(exported.count(803), 1u) << "changed at 00:00:00 of the day";
    EXPECT_EQ(exported[801], longNote.left(255)) << "a worksheet cell holds 255 characters";

    const TabText::Table accounts = TabText::read(files.at(QStringLiteral("planocontas.dat")));
    ASSERT_EQ(accounts.rows.size(), 1u);
    EXPECT_EQ(accounts.rows[0][2], longNote.left(60)) << "a text file carries a text whole";
    EXPECT_EQ(accounts.rows[0][8], QStringLiteral("20/11/2026 23:59:59"));
    EXPECT_EQ(accounts.rows[0][1], QString()) << "a null value is an empty field";

    const TabText::Table items = TabText::read(files.at(QStringLiteral("vendas_produtos.dat")));
    for (const QStringList& row : items.rows)
        EXPECT_EQ(row[0], QStringLiteral("501")) << "only the items of the day's issued sales";
    const TabText::Table receivables = TabText::read(files.at(QStringLiteral("vendas_recebimentos.dat")));
    ASSERT_EQ(receivables.rows.size(), 1u);
    EXPECT_EQ(receivables.rows[0][4], QStringLiteral("501"));

    const auto sales = BiffWorksheetReader::read(files.at(QStringLiteral("vendas.dat")));
    ASSERT_TRUE(sales);
    ASSERT_EQ(sales->rows.size(), 3u) << "the issued and the cancelled sale of the day";
    EXPECT_EQ(sales->rows[2][0].toDouble(), 502.0);
    EXPECT_TRUE(sales->rows[1][21].isNull()) << "VL_FRETE 0 is a blank cell";

    EXPECT_EQ(files.count(QStringLiteral("transferencias.dat")), 0u);
    EXPECT_EQ(files.count(QStringLiteral("transferencias_produtos.dat")), 0u);
    EXPECT_EQ(files.count(QStringLiteral("inventario.dat")), 1u);
    EXPECT_EQ(files.count(QStringLiteral("inventario_produtos.dat")), 1u);
}

// A table that cannot be written stops the export: the error names the
// file, nothing of this run stays in the folder, and an archive already
// there is left as it was.
TEST_F(DayExportTest, AFileThatCannotBeWrittenStopsTheExportAndPacksNothing)
{
    addDayOfSales();
    const QByteArray earlier = "an earlier archive";
    writeAll(out.filePath(QStringLiteral("dados_pdv.zip")), earlier);
    // The underscore file's place is taken by a folder: the write fails.
    ASSERT_TRUE(QDir(out.path()).mkdir(QStringLiteral("_vendas_produtos.dat")));
    QStringList log;
    exportDay(&log);
    ASSERT_FALSE(status);
    EXPECT_TRUE(status.message().contains(QStringLiteral("_vendas_produtos.dat"))) << status.message().toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Compactando os arquivos")));
    EXPECT_EQ(readAll(out.filePath(QStringLiteral("dados_pdv.zip"))), earlier);
    EXPECT_TRUE(QDir(out.path()).entryList({QStringLiteral("*.dat")}, QDir::Files).isEmpty());
}

TEST_F(DayExportTest, VoucherSalesGoToAPlainTextFile)
{
    const struct {
        int id;
        const char* state;
        double voucher;
        QDate date;
        bool exported;
    } sales[] = {{1, "E", 10, Day, true},
                 {2, "E", 0, Day, false},
                 {3, "X", 10, Day, false},
                 {4, "E", 5, QDate(2007, 6, 1), true},
                 {5, "E", 5, QDate(2007, 5, 31), false}};
    for (const auto& s : sales)
        ASSERT_TRUE(insert(QStringLiteral("STR_VENDAS"), {{"ID_VENDA", s.id}, {"TP_SITUACAO", QString::fromLatin1(s.state)},
                                                         {"VL_VALE", s.voucher}, {"DT_VENDA", at(s.date)}}));
    const QString path = systemRoot.filePath(QStringLiteral("vendas.dat"));
    ASSERT_TRUE(ExportVoucherSales(sistema->connection(), path));
    const TabText::Table table = TabText::read(readAll(path));
    EXPECT_EQ(table.columns.size(), 27);
    EXPECT_FALSE(table.columns.contains(QStringLiteral("DT_CAIXA")));
    QStringList ids;
    for (const QStringList& row : table.rows)
        ids << row[0];
    EXPECT_EQ(ids, (QStringList{"1", "4"}));
}

} // namespace
} // namespace pdv::test
