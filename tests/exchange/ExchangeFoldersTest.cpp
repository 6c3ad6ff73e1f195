/*
 * Runs the send and receive windows against real temporary folders and checks where the archive
 * lands, which folder is read and what the user is told. A test first puts the network folder into
 * point of sale 1 or scripts the answer of the folder dialog, then sets the kind by index, 0 for a
 * chosen folder and 1 for the network one, and starts the work. The scripted answer has to be
 * there before ExportDay or ReceiveData asks for it. Results are read back from disk, from the
 * database and from the window's log lines.
 */
#include "ExchangeFixture.h"

#include "exchange/ExchangeKindBox.h"
#include "exchange/frmEnviarDados.h"
#include "exchange/frmReceberDados.h"

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QPushButton>

namespace pdv::test {
namespace {

// The expected folder name 20-11-2026 is this date as day-month-year. It differs from the
// fixture's own `day`, so an export that ignored the date field would miss the expected path.
const QDate Day(2026, 11, 20);

class ExchangeFoldersTest : public ExchangeFixture {
protected:
    // Writes the folder straight to the database and then refreshes the store's table, which SetUp
    // has already opened and which would otherwise go on showing the old value.
    void setNetworkFolder(const QString& folder)
    {
        ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_PONTOSVENDA SET TX_DIR_REDE = ? WHERE ID_PONTOVENDA = 1"), {folder}));
        ASSERT_TRUE(store->tblPontosVenda.refresh());
    }
    QTemporaryDir target;
};

// Where "Enviar" leaves the archive for each kind; Manual asks first.
TEST_F(ExchangeFoldersTest, TheExportGoesToADatedSubfolderOfTheChosenOrNetworkFolder)
{
    // The folder "rede" is not created here: the export has to make it together with the dated
    // folder below it.
    setNetworkFolder(target.filePath(QStringLiteral("rede")));
    const struct {
        ExchangeKind kind;
        QString picked; // scripted answer of the folder dialog; empty: none asked
        QString archive;
    } cases[] = {
        {ExchangeKind::Manual, target.filePath(QStringLiteral("escolhida")),
         target.filePath(QStringLiteral("escolhida/20-11-2026/dados_pdv.zip"))},
        {ExchangeKind::Rede, {}, target.filePath(QStringLiteral("rede/20-11-2026/dados_pdv.zip"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        dialogs.clear();
        if (!c.picked.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(c.picked));
            dialogs.pick(c.picked);
        }
        frmEnviarDados window(modules);
        // The cast relies on the enumerators having the same numbers as the positions in the box.
        window.rgpTipoEnvio()->setIndex(static_cast<int>(c.kind));
        window.dteData()->setDate(Day);
        ASSERT_TRUE(window.ExportDay());
        EXPECT_TRUE(QFile::exists(c.archive));
        if (!c.picked.isEmpty())
            EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Selecione o diretório para a envio os arquivos:")});
        EXPECT_EQ(window.logLines().last(), QStringLiteral("Fim da Exportação"));
    }
}

// Three refusals, each in its own block with a new window: the dated folder cannot be made, the
// dialog is cancelled, and the network folder is missing. ExportDay returns false in all three.
TEST_F(ExchangeFoldersTest, RefusedFoldersStopBeforeAnythingIsWritten)
{
    // A file where the dated folder should be created.
    const QString blocked = target.filePath(QStringLiteral("bloqueada"));
    ASSERT_TRUE(QDir().mkpath(blocked));
    // A plain file already holds the name 20-11-2026, so no directory of that name can be created.
    // Its content does not matter.
    writeAll(blocked + QStringLiteral("/20-11-2026"), "x");
    {
        dialogs.pick(blocked);
        frmEnviarDados window(modules);
        window.rgpTipoEnvio()->setIndex(0);
        window.dteData()->setDate(Day);
        EXPECT_FALSE(window.ExportDay());
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("Não foi possível criar a pasta ") + blocked + QStringLiteral("/20-11-2026/"));
    }
    {
        dialogs.pick(QString()); // cancelled
        frmEnviarDados window(modules);
        window.rgpTipoEnvio()->setIndex(0);
        EXPECT_FALSE(window.ExportDay());
        EXPECT_TRUE(window.logLines().isEmpty());
    }
    {
        setNetworkFolder(QString());
        frmEnviarDados window(modules);
        window.rgpTipoEnvio()->setIndex(1);
        EXPECT_FALSE(window.ExportDay());
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("A pasta de rede não está informada no ponto de venda."));
    }
}

TEST_F(ExchangeFoldersTest, TheImportReadsTheChosenOrNetworkFolderAndRemembersTheKind)
{
    // The path is stored without a closing slash; the log line expected below shows that the
    // import adds it.
    setNetworkFolder(target.path());
    writeText(target.filePath(QStringLiteral("historico.dat")), {{"ID_HISTORICO", "TX_DESCRICAO"}, {"77", "PELA REDE"}});
    {
        frmReceberDados window(modules);
        window.rgpTipo()->setIndex(1);
        ASSERT_TRUE(window.ReceiveData());
        EXPECT_EQ(window.logLines().first(), QStringLiteral("Importando os dados de ") + target.path() + QLatin1Char('/'));
    }
    EXPECT_EQ(value(QStringLiteral("SELECT TX_DESCRICAO FROM STR_HISTORICO WHERE ID_HISTORICO = 77")).toString(),
              QStringLiteral("PELA REDE"));
    // A new window whose index nobody has set, so the 1 can come only from the remembered choice.
    EXPECT_EQ(frmReceberDados(modules).rgpTipo()->index(), 1);

    // The second folder sends the same key 77 with another text, so the stored description tells
    // which folder was read.
    QTemporaryDir chosen;
    writeText(chosen.filePath(QStringLiteral("historico.dat")), {{"ID_HISTORICO", "TX_DESCRICAO"}, {"77", "ESCOLHIDA"}});
    dialogs.pick(chosen.path());
    frmReceberDados window(modules);
    // Needed because a new window starts with the remembered network kind.
    window.rgpTipo()->setIndex(0);
    ASSERT_TRUE(window.ReceiveData());
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Selecione o diretório para a leitura os arquivos:"));
    EXPECT_EQ(value(QStringLiteral("SELECT TX_DESCRICAO FROM STR_HISTORICO WHERE ID_HISTORICO = 77")).toString(),
              QStringLiteral("ESCOLHIDA"));
}

// "c:\\vendas.dat" of a Windows workstation is "vendas.dat" under the
// system root here.
TEST_F(ExchangeFoldersTest, AllVoucherSalesGoUnderTheSystemRoot)
{
    ASSERT_TRUE(insert(QStringLiteral("STR_VENDAS"), {{"ID_VENDA", 9}, {"TP_SITUACAO", QStringLiteral("E")},
                                                     {"VL_VALE", 12.5}, {"DT_VENDA", Day.startOfDay()}}));
    frmEnviarDados window(modules);
    window.btnExportarTodas()->click();
    EXPECT_EQ(window.logLines(), QStringList{QStringLiteral("Exportando todas as vendas")});
    // Read without unscrambling: this export is plain tabbed text, unlike the exchange files. The
    // single row starting with 9 is the sale inserted above.
    const TabText::Table table = TabText::read(readAll(systemRoot.filePath(QStringLiteral("vendas.dat"))));
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(table.rows[0][0], QStringLiteral("9"));
}

} // namespace
} // namespace pdv::test
