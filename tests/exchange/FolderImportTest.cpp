/*
 * Puts received files into a temporary folder, runs FolderImport over it and compares the
 * database, the log and the list of merged tables with what is expected. The tests write scrambled
 * files first and then call importFolder, which renews the log, the merged tables and the failure
 * count that the checks read. Two results are kept apart: a file that cannot be imported raises
 * the failure count while the run goes on and still returns true, whereas a configuration of
 * another point of sale ends the run with false.
 */
#include "ExchangeFixture.h"

#include "exchange/FolderImport.h"

#include <gtest/gtest.h>

namespace pdv::test {
namespace {

class FolderImportTest : public ExchangeFixture {
protected:
    // The import is given its folder with the closing slash, which QTemporaryDir::path() does not
    // have.
    QString folder() const { return in.path() + QLatin1Char('/'); }
    QString file(const char* name) const { return in.filePath(QString::fromLatin1(name)); }

    // Builds a new FolderImport on each call and empties both lists first, so a test may import
    // several times and see just the last run. The result is that of run() and says nothing about
    // single files: with one bad file it is true and `failures` is 1.
    bool importFolder()
    {
        log.clear();
        merged.clear();
        // The 1 is the point of sale the import works for; a configuration sheet that carries 2 is
        // refused. Both callbacks write to members of the fixture, which outlives the import.
        FolderImport import(sistema->connection(), scrambler(), 1, [this](const QString& line) { log << line; },
                            [this](const QString& table) { merged << table; });
        const bool ok = import.run(folder());
        failures = import.failures();
        return ok;
    }

    // Gives the first column of the answer as texts, in the order of the select, so callers that
    // compare lists sort with ORDER BY. A select that fails marks the test as failed and yields an
    // empty list.
    QStringList column(const QString& select)
    {
        QStringList values;
        const auto rows = sistema->connection().select(select);
        EXPECT_TRUE(rows);
        if (rows)
            for (const QVariantList& row : rows->rows)
                values << row.value(0).toString();
        return values;
    }

    // Looks for a part of a line, since the error lines may go on with details after the piece a
    // test knows.
    bool logHas(const QString& text) const
    {
        for (const QString& line : log)
            if (line.contains(text))
                return true;
        return false;
    }

    QTemporaryDir in;
    QStringList log;
    // Tables in the order the import reported them. A table whose file was rolled back does not
    // appear.
    QStringList merged;
    // Number of files that failed in the last run, copied because the FolderImport object ends
    // with importFolder.
    int failures = 0;
};

// Salesperson 8 is active here but absent from the received file, so the import must turn the
// record to "I" instead of deleting it. The table per point of sale is treated differently: its
// old rows go and the received ones take their place.
TEST_F(FolderImportTest, SalespeopleNotSentStayInactiveAndPerPointOfSaleRowsAreExactlyTheReceived)
{
    ASSERT_TRUE(insert(QStringLiteral("STR_VENDEDORES"), {{"ID_VENDEDOR", 8}, {"TX_NOME", QStringLiteral("OITO")},
                                                          {"TP_SITUACAO", QStringLiteral("A")}}));
    // The second row covers quoting and a date without a time. A quoted field loses its outer
    // quotes and each doubled quote becomes one, so the name is stored as DOIS, O "BOM".
    writeText(file("vendedores.dat"), {{"ID_VENDEDOR", "TX_NOME", "TP_SITUACAO", "ID_USUARIO", "DT_ATUALIZACAO"},
                                       {"7", "SETE", "A", "3", "14/12/2026 18:00:00"},
                                       {"2", "\"DOIS, O \"\"BOM\"\"\"", "A", "3", "14/12/2026"}});
    writeText(file("vendedores_pdv.dat"), {{"ID_ITEM", "ID_VENDEDOR", "ID_PONTOVENDA"}, {"50", "7", "1"}});
    ASSERT_TRUE(importFolder());
    EXPECT_EQ(failures, 0) << log.join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(column(QStringLiteral("SELECT ID_VENDEDOR FROM STR_VENDEDORES WHERE TP_SITUACAO = 'A' ORDER BY 1")),
              (QStringList{"2", "7"}));
    EXPECT_EQ(value(QStringLiteral("SELECT TP_SITUACAO FROM STR_VENDEDORES WHERE ID_VENDEDOR = 8")).toString(), QStringLiteral("I"));
    EXPECT_EQ(value(QStringLiteral("SELECT TX_NOME FROM STR_VENDEDORES WHERE ID_VENDEDOR = 2")).toString(),
              QStringLiteral("DOIS, O \"BOM\""));
    // Stored as received: no stamp of this workstation.
    EXPECT_EQ(value(QStringLiteral("SELECT ID_USUARIO FROM STR_VENDEDORES WHERE ID_VENDEDOR = 7")).toInt(), 3);
    EXPECT_EQ(value(QStringLiteral("SELECT DT_ATUALIZACAO FROM STR_VENDEDORES WHERE ID_VENDEDOR = 7")).toDateTime(),
              QDateTime(QDate(2026, 12, 14), QTime(18, 0)));
    // Item 50 is the one row sent, so any row the demo shop had in this table must be gone.
    EXPECT_EQ(column(QStringLiteral("SELECT ID_ITEM FROM STR_VENDEDORES_PDV")), QStringList{"50"});
    // The whole log is compared: one line for each file found, then an empty line and the closing
    // line. Kinds of file that were not sent leave no trace.
    EXPECT_EQ(log, (QStringList{QStringLiteral("Importando Vendedores..."), QStringLiteral("Importando Vendedores por PDV..."),
                                QString(), QStringLiteral("Fim da importação.")}));
    EXPECT_EQ(merged, (QStringList{"STR_VENDEDORES", "STR_VENDEDORES_PDV"}));
    // The received files stay; their plain copies do not.
    EXPECT_EQ(QDir(in.path()).entryList(QDir::Files), (QStringList{"vendedores.dat", "vendedores_pdv.dat"}));
}

// A row that cannot be stored rolls its whole file back, inactivation
// included, says which row and why, and the import goes on.
TEST_F(FolderImportTest, AProductRowThatCannotBeStoredLeavesTheProductsAsTheyWere)
{
    const QStringList activeBefore = column(QStringLiteral("SELECT ID_PRODUTO FROM STR_PRODUTOS WHERE TP_SITUACAO = 'A' ORDER BY 1"));
    // The file below names three products. With more than three active ones before the import, an
    // inactivation that was not rolled back would show as a shorter list.
    ASSERT_GT(activeBefore.size(), 3);
    const QString firstName = value(QStringLiteral("SELECT TX_DESCRICAO FROM STR_PRODUTOS WHERE ID_PRODUTO = 1")).toString();
    // The first row is valid and would rename product 1, so its old name afterwards proves the
    // rollback. The empty date in the second row is accepted; "ontem" in the third is what fails.
    writeText(file("produtos.dat"), {{"ID_PRODUTO", "TX_DESCRICAO", "TP_SITUACAO", "DT_CADASTRO"},
                                     {"1", "ARROZ NOVO", "A", "01/12/2026"},
                                     {"2", "FEIJAO NOVO", "A", ""},
                                     {"3", "SAL", "A", "ontem"}});
    writeText(file("produtos_estoques.dat"), {{"ID_ITEM", "ID_PRODUTO", "ID_ESTOQUE"}, {"900", "1", "1"}});
    ASSERT_TRUE(importFolder());

    EXPECT_EQ(column(QStringLiteral("SELECT ID_PRODUTO FROM STR_PRODUTOS WHERE TP_SITUACAO = 'A' ORDER BY 1")), activeBefore);
    EXPECT_EQ(value(QStringLiteral("SELECT TX_DESCRICAO FROM STR_PRODUTOS WHERE ID_PRODUTO = 1")).toString(), firstName);
    EXPECT_TRUE(log.contains(QStringLiteral("Erro ao importar produtos.dat, linha 4: o valor \"ontem\" da coluna "
                                            "DT_CADASTRO não é uma data. Nada foi importado deste arquivo.")))
        << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(failures, 1);
    // A failed file is reported in the log alone and does not stop the import with a dialog.
    EXPECT_TRUE(dialogs.shown().empty());
    // The stocks are still taken although the products were rolled back: what counts is that
    // produtos.dat came with them, as the next test shows from the other side.
    EXPECT_EQ(column(QStringLiteral("SELECT ID_ITEM FROM STR_PRODUTOS_ESTOQUES")), QStringList{"900"});
    EXPECT_EQ(merged, QStringList{"STR_PRODUTOS_ESTOQUES"});
}

// The same stocks file as in the test before, but without produtos.dat beside it. It is passed
// over: the rows stay as they were and the log does not mention it.
TEST_F(FolderImportTest, ProductStocksWithoutProductsAreLeftAlone)
{
    const QStringList before = column(QStringLiteral("SELECT ID_ITEM FROM STR_PRODUTOS_ESTOQUES ORDER BY 1"));
    // There must be rows beforehand, or the comparison could not show that none were cleared.
    ASSERT_FALSE(before.isEmpty());
    writeText(file("produtos_estoques.dat"), {{"ID_ITEM", "ID_PRODUTO", "ID_ESTOQUE"}, {"900", "1", "1"}});
    ASSERT_TRUE(importFolder());
    EXPECT_EQ(column(QStringLiteral("SELECT ID_ITEM FROM STR_PRODUTOS_ESTOQUES ORDER BY 1")), before);
    EXPECT_FALSE(logHas(QStringLiteral("Produtos por Estoque")));
}

// The head office may rename the point of sale, but the cash day, both balances and the mail port
// belong to this workstation and must survive the import.
TEST_F(FolderImportTest, ThePointOfSaleKeepsItsOpenCashDay)
{
    const QDateTime cashDay(QDate(2026, 12, 15), QTime(0, 0));
    ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PONTOSVENDA SET DT_CAIXA = ?, VL_SALDO_INICIAL = 100, VL_SALDO_FINAL = 150, "
                                   "TX_EMAIL_SMTP_PORTA = '587' WHERE ID_PONTOVENDA = 1"),
                    {cashDay}));
    // The sheet brings a different value for each protected column, among them a blank cell for
    // the opening balance and 5 for the closing one. The name is the one value expected to change;
    // 100 and 150 have to stay.
    writeSheet(file("configuracao_pdv.dat"),
               {{QStringLiteral("ID_PONTOVENDA"), QStringLiteral("TX_NOME"), QStringLiteral("DT_CAIXA"),
                 QStringLiteral("VL_SALDO_INICIAL"), QStringLiteral("VL_SALDO_FINAL"), QStringLiteral("TX_EMAIL_SMTP_PORTA")},
                {1.0, QStringLiteral("PDV 01 - MATRIZ"), 46000.0, QStringLiteral(""), 5.0, QStringLiteral("2525")}});
    ASSERT_TRUE(importFolder());
    EXPECT_EQ(failures, 0) << log.join(QLatin1Char('\n')).toStdString();
    const auto row = sistema->connection().select(
        QStringLiteral("SELECT TX_NOME, DT_CAIXA, VL_SALDO_INICIAL, VL_SALDO_FINAL, TX_EMAIL_SMTP_PORTA FROM STR_PONTOSVENDA "
                       "WHERE ID_PONTOVENDA = 1"));
    ASSERT_TRUE(row && !row->isEmpty());
    EXPECT_EQ(row->rows[0][0].toString(), QStringLiteral("PDV 01 - MATRIZ"));
    EXPECT_EQ(row->rows[0][1].toDateTime(), cashDay);
    EXPECT_EQ(row->rows[0][2].toDouble(), 100.0);
    EXPECT_EQ(row->rows[0][3].toDouble(), 150.0);
    EXPECT_EQ(row->rows[0][4].toString(), QStringLiteral("587")) << "the ports are not taken";
    // The configuration is checked before it is imported, which gives two lines for the same file.
    EXPECT_EQ(log.mid(0, 2), (QStringList{QStringLiteral("Verificando a Configuração do PDV..."),
                                          QStringLiteral("Importando Configuração do PDV...")}));
}

// The sheet carries point of sale 2 while importFolder works for 1. The check comes before the
// other files, so historico.dat is not imported either and the log ends without the usual closing
// line.
TEST_F(FolderImportTest, FilesOfAnotherPointOfSaleAreNotImported)
{
    writeSheet(file("configuracao_pdv.dat"), {{QStringLiteral("ID_PONTOVENDA")}, {2.0}});
    writeText(file("historico.dat"), {{"ID_HISTORICO", "TX_DESCRICAO"}, {"77", "NOVO"}});
    EXPECT_FALSE(importFolder());
    EXPECT_EQ(log, (QStringList{QStringLiteral("Verificando a Configuração do PDV..."), QString(), QStringLiteral(">>>> "),
                                QStringLiteral(">>>> O ARQUIVO ESTÁ CORROMPIDO NO SERVIDOR DE E-MAILS."), QStringLiteral(">>>> "),
                                QStringLiteral(">>>> SOLICITE O REENVIO DOS DADOS."), QStringLiteral(">>>> ")}));
    EXPECT_TRUE(value(QStringLiteral("SELECT ID_HISTORICO FROM STR_HISTORICO WHERE ID_HISTORICO = 77")).isNull());
    // The name with a leading underscore is that of the plain copy; it must not stay behind when
    // the import stops early.
    EXPECT_FALSE(QFile::exists(file("_configuracao_pdv.dat")));
}

TEST_F(FolderImportTest, AnEmptyValueStoresNullAndAMissingColumnKeepsItsValue)
{
    // Gives the record a code that the file does not send, so that its survival can be checked.
    ASSERT_TRUE(sql(QStringLiteral("UPDATE CTR_FORMASRECEBIMENTO SET CD_FORMARECEBIMENTO = 'DIN' WHERE ID_FORMARECEBIMENTO = 1")));
    // Four rules in one file: column names match in any letter case, an empty value is stored as
    // null, 2,5 with a decimal comma becomes 2.5, and a column the table does not know is ignored
    // without counting as a failure.
    writeText(file("formas.dat"), {{"id_formarecebimento", "TX_DESCRICAO", "PR_DESCONTO", "COLUNA_DESCONHECIDA"}, {"1", "", "2,5", "x"}});
    ASSERT_TRUE(importFolder());
    EXPECT_EQ(failures, 0) << log.join(QLatin1Char('\n')).toStdString();
    const auto row = sistema->connection().select(QStringLiteral(
        "SELECT TX_DESCRICAO, CD_FORMARECEBIMENTO, PR_DESCONTO FROM CTR_FORMASRECEBIMENTO WHERE ID_FORMARECEBIMENTO = 1"));
    ASSERT_TRUE(row && !row->isEmpty());
    EXPECT_TRUE(row->rows[0][0].isNull());
    EXPECT_EQ(row->rows[0][1].toString(), QStringLiteral("DIN"));
    EXPECT_EQ(row->rows[0][2].toDouble(), 2.5);
}

// Files from outside that cannot be trusted: each leaves its table as it
// was with a line that says why, and the next file is still imported.
TEST_F(FolderImportTest, HostileFilesAreLeftOutWithAClearLine)
{
    // Built by hand rather than with writeSheet, because the cases need the plain bytes to cut
    // them before they are scrambled.
    BiffWorksheetWriter customers;
    customers.label(0, 0, QStringLiteral("ID_CLIENTE"));
    customers.label(0, 1, QStringLiteral("TX_NOME"));
    customers.number(1, 0, 1);
    customers.label(1, 1, QStringLiteral("CLIENTE TROCADO"));
    const QByteArray sheet = *customers.finish();
    ScramblerParameters other = sistema->installation().scrambler;
    // The sum of a quint16 and an int is an int; the cast brings it back to 16 bits, wrapping
    // round if it grows past them. The other parameters stay equal.
    other.initialKey = static_cast<quint16>(other.initialKey + 1234);

    // Each case gives the plain bytes, the key to scramble them with, the start of the expected
    // error line and a select to compare before and after. Leaving out the last 4 bytes removes
    // just the end record of the worksheet, while 12 also cuts into the last label, hence the two
    // different messages. Where the select joins TP_SITUACAO with the text, an inactivation that
    // was left behind would show as well.
    const struct {
        const char* what;
        const char* file;
        QByteArray plain;
        bool otherKey;
        const char* line;
        const char* unchanged; // a select whose answer must not change
    } cases[] = {
        {"truncated worksheet", "clientes.dat", sheet.left(sheet.size() - 12), false,
         "Erro ao importar clientes.dat: um registro da planilha", "SELECT TX_NOME FROM CTR_CLIENTES ORDER BY ID_CLIENTE"},
        {"worksheet without its end", "clientes.dat", sheet.left(sheet.size() - 4), false,
         "Erro ao importar clientes.dat: a planilha está cortada", "SELECT TX_NOME FROM CTR_CLIENTES ORDER BY ID_CLIENTE"},
        {"worksheet scrambled with another key", "clientes.dat", sheet, true,
         "Erro ao importar clientes.dat: o arquivo não começa como uma planilha",
         "SELECT TX_NOME FROM CTR_CLIENTES ORDER BY ID_CLIENTE"},
        {"text scrambled with another key", "produtos.dat", "ID_PRODUTO\tTX_DESCRICAO\r\n1\tTROCADO\r\n", true,
         "Erro ao importar produtos.dat: a primeira linha não traz a coluna-chave ID_PRODUTO",
         "SELECT TP_SITUACAO || TX_DESCRICAO FROM STR_PRODUTOS ORDER BY ID_PRODUTO"},
        {"text row with a missing column", "vendedores.dat",
         "ID_VENDEDOR\tTX_NOME\tTP_SITUACAO\r\n1\tUM\tA\r\n2\tDOIS\r\n", false,
         "Erro ao importar vendedores.dat, linha 3: a linha tem 2 colunas e a primeira linha tem 3",
         "SELECT TP_SITUACAO || TX_NOME FROM STR_VENDEDORES ORDER BY ID_VENDEDOR"},
        {"text row without its key", "vendedores.dat", "ID_VENDEDOR\tTX_NOME\r\n\tSEM CHAVE\r\n", false,
         "Erro ao importar vendedores.dat, linha 2: a linha não tem valor na coluna-chave ID_VENDEDOR",
         "SELECT TP_SITUACAO || TX_NOME FROM STR_VENDEDORES ORDER BY ID_VENDEDOR"},
    };
    // Raised before each use, so the six cases send 101 to 106. With one fixed key, the record of
    // an earlier case would satisfy the check even if the import had stopped.
    int history = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears away the files of the case before, which would be imported again and spoil the
        // failure count. The folder is made anew under the same path because `in` goes on pointing
        // to it.
        QDir(in.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(in.path()));
        const QStringList before = column(QString::fromLatin1(c.unchanged));
        writeAll(file(c.file), FileScrambler(c.otherKey ? other : sistema->installation().scrambler).scramble(c.plain));
        ++history;
        writeText(file("historico.dat"), {{"ID_HISTORICO", "TX_DESCRICAO"}, {QString::number(history), "DEPOIS"}});
        ASSERT_TRUE(importFolder());
        // Exactly one: the damaged file fails and historico.dat beside it does not.
        EXPECT_EQ(failures, 1);
        EXPECT_TRUE(logHas(QString::fromUtf8(c.line))) << log.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(column(QString::fromLatin1(c.unchanged)), before);
        EXPECT_EQ(value(QStringLiteral("SELECT TX_DESCRICAO FROM STR_HISTORICO WHERE ID_HISTORICO = ?"), {history}).toString(),
                  QStringLiteral("DEPOIS"));
    }
}

} // namespace
} // namespace pdv::test
