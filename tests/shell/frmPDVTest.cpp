/*
 * Drives the main window through its login sequence and checks what a cashier would then see:
 * panels, title, menu entries and open lists. A typical test prepares rows or settings through the
 * fixture, calls runLoginSequence() directly and reads the window, the store and the counters kept
 * for logins, choices and exit requests. The selection window is answered by the `choose`
 * callback, and other dialogs are examined through `inspect`, `dialogs` or `opened`. Both
 * callbacks have to be set before the step that opens the window they answer. Counters and
 * recorded texts add up within a test, so loops that run the sequence repeatedly reset those they
 * compare.
 */
#include "ShellFixture.h"

#include "core/ProgramExit.h"

#include "shell/frmNotasVersoes.h"
#include "shell/frmSplash.h"

#include "platform/ui/ScreenCursor.h"

#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTimer>

namespace pdv::test {
namespace {

// Name expected for the point of sale with key 1. It has to match the row the fixture provides,
// because titles and the selection list are compared with it literally.
const QString kDemoPointOfSale = QStringLiteral("PDV 01 - CAIXA");

class frmPDVTest : public ShellFixture {
protected:
    // Reads the action's own visibility flag, so it can be asked without showing the window.
    bool entryVisible(const char* name) const { return entry(name)->isVisible(); }
};

TEST_F(frmPDVTest, OnePointOfSaleIsTakenWithoutAskingAndThePanelsTellTheState)
{
    // The cash date set here comes back in the date panel as 14/12/2026, in day/month/year order.
    setPointOfSale(1, "DT_CAIXA", QDateTime(QDate(2026, 12, 14), QTime(0, 0)));
    ASSERT_TRUE(sql(QStringLiteral("UPDATE SIS_VERSAO SET CD_VERSAO = '2.80'")));
    // These five values come back in one line of the progress panel: type M, the device name, 2
    // copies, the cut flag "S" as "Sim" and 7 line feeds.
    sistema->ReceiptPrinter.name = QStringLiteral("/dev/usb/lp0");
    sistema->ReceiptPrinter.cut = QStringLiteral("S");
    sistema->ReceiptPrinter.copies = 2;
    sistema->ReceiptPrinter.lineFeeds = 7;
    sistema->ReceiptPrinter.type = QStringLiteral("M");

    window->show();
    // Showing the window merely starts the timer. It is stopped next so that the sequence does not
    // run a second time from the event loop, which would upset the login count of 1 expected
    // below.
    EXPECT_TRUE(window->tmrLogin()->isActive());
    window->tmrLogin()->stop();
    // The database panel is already filled before the login, with the version written to
    // SIS_VERSAO above.
    EXPECT_EQ(panel(frmPDV::DatabasePanel), QStringLiteral("Dados: %1 (2.80)").arg(db->path()));
    EXPECT_FALSE(window->pnlContingencia()->isVisible());

    window->runLoginSequence();

    // With a single point of sale there is one login and no selection window, and no message
    // appears on the way.
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(choices, 0);
    EXPECT_EQ(exit.requests, 0);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(store->PointOfSaleMode, QStringLiteral("LOJA"));
    EXPECT_EQ(store->tblPontosVenda.field(QStringLiteral("ID_PONTOVENDA")).asInteger(), 1);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("PDV - ") + kDemoPointOfSale);
    EXPECT_EQ(panel(frmPDV::UserPanel), QStringLiteral("Usuário: MASTER"));
    EXPECT_EQ(panel(frmPDV::CashDatePanel), QStringLiteral("Data do Caixa: 14/12/2026"));
    EXPECT_EQ(panel(frmPDV::ProgressPanel),
              QStringLiteral("Tipo: M - Impressora: /dev/usb/lp0 - Vias: 2 - Cortar: Sim - Avanço: 7"));
    // The wait cursor has to be given back by the time the sequence returns. The cancelled and the
    // incomplete cases below check the same on their early exits.
    EXPECT_FALSE(ScreenCursor::IsHourglass());

    // The lists of the point of sale are open.
    EXPECT_TRUE(store->tblProdutos.isActive());
    EXPECT_FALSE(store->tblProdutos.isEmpty());
    EXPECT_TRUE(store->tblVendedores.isActive());
    EXPECT_TRUE(store->tblVendas.isActive());
    EXPECT_TRUE(store->tblVendas.isEmpty());
    EXPECT_TRUE(controller->tblClientes.isActive());
    EXPECT_EQ(controller->ChartLinkMode, QStringLiteral("C"));
    Dataset& forms = controller->tblFormasRecebimento;
    // Stops the test here if the list is closed, since the loop below reads its rows.
    ASSERT_TRUE(forms.isActive());
    EXPECT_FALSE(forms.isEmpty());
    // Rows are numbered from 1 up to and including recordCount(). Receipt forms in a situation
    // other than "A" must not be in the list.
    for (int row = 1; row <= forms.recordCount(); ++row)
        EXPECT_EQ(forms.valueAt(row, QStringLiteral("TP_SITUACAO")).toString(), QStringLiteral("A"));
}

TEST_F(frmPDVTest, AnUnopenedCashShowsAnEmptyDateAndTheDefaultPrinter)
{
    window->runLoginSequence();

    // The label stays, with its trailing blank, and just the date is missing.
    EXPECT_EQ(panel(frmPDV::CashDatePanel), QStringLiteral("Data do Caixa: "));
    // No printer setting is made in this test, so these are the values in force without one: LPT1,
    // one copy, no cut, 9 line feeds.
    EXPECT_EQ(panel(frmPDV::ProgressPanel), QStringLiteral("Tipo: M - Impressora: LPT1 - Vias: 1 - Cortar: Não - Avanço: 9"));
}

TEST_F(frmPDVTest, SeveralPointsOfSaleAreChosenInTheSelectionWindow)
{
    addPointOfSale(2, QStringLiteral("PDV 02 - BALCAO"));
    // Three ways to take the second row, index 1. They must all lead to the same result, so the
    // expectations are written once, after the sequence has run.
    const struct {
        const char* how;
        std::function<void(frmSelecionaPontoVenda&)> choose;
    } ways[] = {
        {"OK", [](frmSelecionaPontoVenda& w) {
             w.grdPontosVenda()->setCurrentIndex(w.grdPontosVenda()->model()->index(1, 0));
             w.btnOK()->click();
         }},
        {"double click", [](frmSelecionaPontoVenda& w) {
             // Mouse events go to the viewport because visualRect() gives viewport coordinates. A
             // plain click comes before the double click, as with a real mouse, so the row is
             // already current when the double click arrives.
             QTableView* grid = w.grdPontosVenda();
             const QRect cell = grid->visualRect(grid->model()->index(1, 0));
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
             QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
         }},
        {"Enter", [](frmSelecionaPontoVenda& w) {
             // The window must be active before the grid can take the focus. Key_Down then moves
             // from the first row to the second, and Return confirms it.
             showActive(w);
             QTableView* grid = w.grdPontosVenda();
             grid->setFocus();
             QTest::keyClick(grid, Qt::Key_Down);
             QTest::keyClick(grid, Qt::Key_Return);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        QStringList seen;
        // Captures `seen` and `way` by reference. That works because the callback runs inside
        // runLoginSequence() of the same pass, while both still exist. The content is recorded
        // before way.choose() closes the window.
        choose = [&](frmSelecionaPontoVenda& w) {
            seen << w.windowTitle();
            QAbstractItemModel* model = w.grdPontosVenda()->model();
            seen << model->headerData(0, Qt::Horizontal).toString();
            for (int row = 0; row < model->rowCount(); ++row)
                seen << model->index(row, 0).data().toString();
            EXPECT_TRUE(w.btnOK()->isDefault());
            way.choose(w);
        };
        // Reset for each way, so that the count of 1 below belongs to this pass alone.
        choices = 0;

        window->runLoginSequence();

        EXPECT_EQ(choices, 1);
        // Window title, column header, then the rows in order: index 1 really is PDV 02, which is
        // what the three ways rely on.
        EXPECT_EQ(seen, (QStringList{QStringLiteral("Selecione o Ponto de Venda"), QStringLiteral("Ponto de Venda"),
                                     kDemoPointOfSale, QStringLiteral("PDV 02 - BALCAO")}));
        EXPECT_EQ(exit.requests, 0);
        // The second point of sale brings another mode than the first, which gave "LOJA" in the
        // test above. A sequence that kept the first row would show here as well as in the key.
        EXPECT_EQ(store->PointOfSaleMode, QStringLiteral("ADMINISTRATIVO"));
        EXPECT_EQ(store->tblPontosVenda.field(QStringLiteral("ID_PONTOVENDA")).asInteger(), 2);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("PDV - PDV 02 - BALCAO"));
        EXPECT_TRUE(store->tblProdutos.isActive());
    }
}

TEST_F(frmPDVTest, CancellingTheChoiceEndsTheProgram)
{
    addPointOfSale(2, QStringLiteral("PDV 02 - BALCAO"));
    // The Cancel button and closing the window count as the same refusal.
    const struct {
        const char* how;
        std::function<void(frmSelecionaPontoVenda&)> refuse;
    } ways[] = {
        {"Cancelar", [](frmSelecionaPontoVenda& w) { w.btnCancelar()->click(); }},
        {"closed", [](frmSelecionaPontoVenda& w) { w.close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        choose = way.refuse;
        // Requests add up over the passes, so without this reset the second way would find 2.
        exit.requests = 0;

        window->runLoginSequence();

        EXPECT_EQ(exit.requests, 1);
        // No point of sale was taken, so the title stays bare and the product list stays closed.
        EXPECT_EQ(window->windowTitle(), QStringLiteral("PDV"));
        EXPECT_FALSE(store->tblProdutos.isActive());
        EXPECT_FALSE(ScreenCursor::IsHourglass());
    }
}

TEST_F(frmPDVTest, TheFirstPointOfSaleGetsTheUsualMailPorts)
{
    // The ports are emptied for point of sale 1 alone. The second one keeps its own, which shows
    // that the defaults do not overwrite existing values.
    setPointOfSale(1, "TX_EMAIL_SMTP_PORTA", QVariant());
    setPointOfSale(1, "TX_EMAIL_POP_PORTA", QVariant());
    addPointOfSale(2, QStringLiteral("PDV 02 - BALCAO"));
    choose = [](frmSelecionaPontoVenda& w) { w.btnOK()->click(); };

    window->runLoginSequence();

    // In SQL, || yields null when either side is null, so "587/110" can only be read if both ports
    // were filled.
    const QString ports = QStringLiteral("SELECT TX_EMAIL_SMTP_PORTA || '/' || TX_EMAIL_POP_PORTA FROM STR_PONTOSVENDA "
                                         "WHERE ID_PONTOVENDA = ?");
    EXPECT_EQ(value(ports, {1}).toString(), QStringLiteral("587/110"));
    EXPECT_EQ(value(ports, {2}).toString(), QStringLiteral("465/995"));
}

TEST_F(frmPDVTest, AnIncompletePointOfSaleStopsTheInitialisation)
{
    // A null and a 0 both count as undefined, for the stock as well as for the cost centre.
    const struct {
        const char* column;
        QVariant value;
        const char* message;
    } cases[] = {
        {"ID_ESTOQUE", QVariant(), "Ponto de venda sem ESTOQUE definido."},
        {"ID_ESTOQUE", 0, "Ponto de venda sem ESTOQUE definido."},
        {"ID_CENTROCUSTO", QVariant(), "Ponto de venda sem CENTRO DE CUSTO definido."},
        {"ID_CENTROCUSTO", 0, "Ponto de venda sem CENTRO DE CUSTO definido."},
    };
    // Flags off: an initialisation that went on would hide these entries.
    setPointOfSale(1, "TP_INVENTARIO", QStringLiteral("N"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.value.toString().toStdString());
        // Both columns are made valid again before one is spoiled. Otherwise the fault of the
        // previous case would remain and could raise its message instead of the expected one.
        setPointOfSale(1, "ID_ESTOQUE", 1);
        setPointOfSale(1, "ID_CENTROCUSTO", 1);
        setPointOfSale(1, c.column, c.value);
        // Closed beforehand so that finding it inactive afterwards proves that this run did not
        // open it.
        store->tblProdutos.close();
        dialogs.clear();

        window->runLoginSequence();

        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(exit.requests, 0);
        // The title already carries the name, so the point of sale is taken before its stock and
        // cost centre are checked. The program goes on running, but the initialisation ends at the
        // message.
        EXPECT_EQ(window->windowTitle(), QStringLiteral("PDV - ") + kDemoPointOfSale);
        EXPECT_FALSE(store->tblProdutos.isActive());
        // TP_INVENTARIO is "N", yet the entry is still visible because the flags were not applied.
        // The empty date panel shows the same for the later steps.
        EXPECT_TRUE(entryVisible("mnuInventario"));
        EXPECT_EQ(panel(frmPDV::CashDatePanel), QString());
        EXPECT_FALSE(ScreenCursor::IsHourglass());
    }
}

TEST_F(frmPDVTest, TheInitialisationFillsMissingProductDataAndShowsIt)
{
    // Supplies the unit CX that the product inserted below lacks.
    writeProgramIni("[Produto]\r\nUnidade=CX\r\n");
    const int id = sistema->NextKey(QStringLiteral("STR_PRODUTOS"));
    ASSERT_TRUE(sql(QStringLiteral("INSERT INTO STR_PRODUTOS (ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO, TP_SITUACAO) "
                                   "VALUES (?, 'X1', 'PRODUTO SEM UNIDADE', 'A')"),
                    {id}));

    window->runLoginSequence();

    // The values are read from the list the sequence opened, without reopening it, so the missing
    // data must be filled in before the list is loaded or be refreshed in it.
    ASSERT_TRUE(store->tblProdutos.locate(QStringLiteral("ID_PRODUTO"), id));
    EXPECT_EQ(store->tblProdutos.field(QStringLiteral("TX_UNIDADE_ESTOQUE")).asString(), QStringLiteral("CX"));
    // Neither the ini text nor the insert gives this value; the initialisation supplies it.
    EXPECT_EQ(store->tblProdutos.field(QStringLiteral("CD_CLASSIFICACAO_FISCAL")).asString(), QStringLiteral("62052000"));
}

TEST_F(frmPDVTest, NoPointOfSaleEndsTheProgram)
{
    // With no row left there is nothing to choose from: a message and an exit request take the
    // place of the selection window.
    ASSERT_TRUE(sql(QStringLiteral("DELETE FROM STR_PONTOSVENDA")));

    window->runLoginSequence();

    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Não existe PONTO DE VENDA cadastrado.")});
    EXPECT_EQ(exit.requests, 1);
    EXPECT_EQ(choices, 0);
}

TEST_F(frmPDVTest, EntriesFollowThePointOfSaleFlags)
{
    // Each flag governs one menu entry.
    const struct {
        const char* flag;
        const char* entry;
    } flags[] = {
        {"TP_INVENTARIO", "mnuInventario"}, {"TP_TRANSFERENCIAS", "mnuTransferencias"}, {"TP_CREDIARIO", "mnuCrediario"},
        {"TP_IMPORTAR", "mnuReceberDados"}, {"TP_EXPORTAR", "mnuEnviarDados"},
    };
    // Just a capital "S" switches an entry on. "N", null and a small "s" all hide it.
    const QVariant offValues[] = {QStringLiteral("N"), QVariant(), QStringLiteral("s")};
    for (const auto& off : flags) {
        for (const QVariant& offValue : offValues) {
            SCOPED_TRACE(std::string(off.flag) + "=" + offValue.toString().toStdString());
            // All five flags are set to "S" first and one is then switched off. As the same window
            // serves all 15 runs, an entry hidden in an earlier run has to come back when its flag
            // is on again.
            for (const auto& f : flags)
                setPointOfSale(1, f.flag, QStringLiteral("S"));
            setPointOfSale(1, off.flag, offValue);

            window->runLoginSequence();

            // Expects the entry of the switched-off flag to be hidden and the other four to be
            // visible.
            for (const auto& f : flags)
                EXPECT_EQ(entryVisible(f.entry), f.flag != off.flag) << f.entry;
        }
    }
}

TEST_F(frmPDVTest, ToolsAreShownOnlyInTechnicianMode)
{
    window->runLoginSequence();
    // A menu in a menu bar is shown or hidden through its menuAction(), so that is what has to be
    // asked.
    EXPECT_FALSE(window->mnuFerramentas()->menuAction()->isVisible());
    EXPECT_EQ(logins, 1);

    sistema->TechnicianMode = true;
    window->runLoginSequence();
    EXPECT_TRUE(window->mnuFerramentas()->menuAction()->isVisible());
    EXPECT_EQ(logins, 1); // the technician does not log in
    EXPECT_EQ(window->windowTitle(), QStringLiteral("PDV - ") + kDemoPointOfSale);

    // Leaving the mode must hide the menu again; the same window has just shown it.
    sistema->TechnicianMode = false;
    window->runLoginSequence();
    EXPECT_FALSE(window->mnuFerramentas()->menuAction()->isVisible());
}

TEST_F(frmPDVTest, LogoffRunsTheLoginAndTheInitialisationAgain)
{
    window->runLoginSequence();
    ASSERT_EQ(logins, 1);
    // Added after the first login, so the first run takes the sole point of sale silently and the
    // second has to ask.
    addPointOfSale(2, QStringLiteral("PDV 02 - BALCAO"));
    choose = [](frmSelecionaPontoVenda& w) {
        w.grdPontosVenda()->setCurrentIndex(w.grdPontosVenda()->model()->index(1, 0));
        w.btnOK()->click();
    };

    QAction* logoff = entry("mnuLogoff");
    EXPECT_EQ(logoff->shortcut(), QKeySequence(Qt::Key_F12));
    // Logoff does not log in directly. It restarts the timer, and the sequence follows from the
    // event loop.
    logoff->trigger();
    EXPECT_TRUE(window->tmrLogin()->isActive());
    // Pumps events in steps of 10 ms, up to 500 times, so a timer that never fires fails the test
    // after about five seconds instead of hanging it.
    for (int i = 0; i < 500 && window->tmrLogin()->isActive(); ++i)
        QTest::qWait(10);

    EXPECT_EQ(logins, 2);
    EXPECT_EQ(choices, 1);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("PDV - PDV 02 - BALCAO"));
}

TEST_F(frmPDVTest, MenusAndToolbarAsTheCashierKnowsThem)
{
    // Captions are compared literally, with their & mnemonics, and an empty key sequence means
    // that the entry has no shortcut. The toolbar buttons have none even where the matching menu
    // entry does.
    const struct {
        const char* name;
        const char* caption;
        QKeySequence shortcut;
        bool works;
    } entries[] = {
        {"mnuClientes", "Clientes", QKeySequence(Qt::CTRL | Qt::Key_C), true},
        {"mnuProdutos", "Produtos", QKeySequence(Qt::CTRL | Qt::Key_P), true},
        {"mnuIndicacoes", "Indicacões", QKeySequence(Qt::CTRL | Qt::Key_I), true},
        {"mnuConfiguracao", "Configuração", {}, true},
        {"mnuLogoff", "&Efetuar Logoff", QKeySequence(Qt::Key_F12), true},
        {"mnuSair", "&Sair", {}, true},
        {"mnuInventario", "Lançamento de Inventário", {}, true},
        {"mnuTransferencias", "Transferências", {}, true},
        {"mnuAberturaCaixa", "Abertura de Caixa", {}, true},
        {"mnuGerenciaVendas", "Gerência de Vendas", QKeySequence(Qt::CTRL | Qt::Key_G), true},
        {"mnuIniciarVenda", "Iniciar Venda", QKeySequence(Qt::CTRL | Qt::Key_V), true},
        {"mnuReimprimirVenda", "Reimprimir Venda", QKeySequence(Qt::CTRL | Qt::Key_R), true},
        {"mnuCrediario", "Recebimento de Crediário", {}, true},
        {"mnuDespesas", "Despesas", {}, true},
        {"mnuFechamentoCaixa", "Fechamento de Caixa", {}, true},
        {"mnuComissoesIndicacao", "Comissões por Indicação", {}, true},
        {"mnuResumoVendas", "Resumo Diário de Vendas", {}, true},
        {"mnuEtiquetas", "Etiquetas de Produtos", {}, true},
        {"mnuTestarImpressora", "Testar Impressora", {}, true},
        {"mnuEnviarDados", "Enviar Dados", {}, true},
        {"mnuReceberDados", "Receber Dados", {}, true},
        {"mnuRelatorioFiscal", "Transmitir Relatório Fiscal", {}, true},
        {"mnuInutilizarNotas", "Inutilizar Notas não emitidas", {}, true},
        {"mnuVerificarNotas", "Verificar Notas Fiscais", {}, true},
        {"mnuSuporteRemoto", "Suporte Remoto", {}, true},
        {"mnuNotasVersoes", "Notas das Versões", {}, true},
        {"mnuSobre", "Sobre", {}, true},
        {"btnClientes", "&Clientes", {}, true},
        {"btnProdutos", "&Produtos", {}, true},
        {"btnGerencia", "&Gerência", {}, true},
        {"btnVenda", "&Venda", {}, true},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.name);
        QAction* a = entry(e.name);
        // Ends the test on an unknown name, before the pointer is used.
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QString::fromUtf8(e.caption));
        EXPECT_EQ(a->shortcut(), e.shortcut);
        EXPECT_EQ(a->isEnabled(), e.works);
    }
    QStringList menus;
    // Compares the top-level menus as a list, so their order counts too.
    for (QAction* a : window->menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{QStringLiteral("&Cadastro"), QStringLiteral("Movimento"), QStringLiteral("Relatórios"),
                                  QStringLiteral("Impressão"), QStringLiteral("Integração"), QStringLiteral("Ferramentas"),
                                  QStringLiteral("Ajuda")}));
}

TEST_F(frmPDVTest, HelpAndConfigurationEntriesOpenTheirWindows)
{
    QStringList seen;
    // Called for each dialog opened below. The casts give null for other dialog types, so the
    // specific checks apply just to their own window, while the object name is recorded for all
    // three.
    inspect = [&](QDialog& dialog) {
        if (auto* splash = qobject_cast<frmSplash*>(&dialog)) {
            // The timer is already running here, whereas a newly built frmSplash has it stopped.
            // Opening it from the menu therefore includes starting the timer.
            EXPECT_TRUE(splash->tmrClose()->isActive());
            EXPECT_EQ(splash->tmrClose()->interval(), 10000);
        }
        if (auto* notes = qobject_cast<frmNotasVersoes*>(&dialog)) {
            EXPECT_EQ(notes->windowTitle(), QStringLiteral("Notas das Versões"));
            EXPECT_TRUE(notes->memNotas()->isReadOnly());
            EXPECT_EQ(notes->memNotas()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            // The notes must begin with the version of the running program, so a new version needs
            // its entry at the top.
            EXPECT_TRUE(notes->memNotas()->toPlainText().startsWith(QStringLiteral("Versão ") + sistema->ProgramVersion));
        }
        seen << dialog.objectName();
    };

    entry("mnuSobre")->trigger();
    entry("mnuNotasVersoes")->trigger();
    entry("mnuConfiguracao")->trigger();

    EXPECT_EQ(seen, (QStringList{QStringLiteral("frmSplash"), QStringLiteral("frmNotasVersoes"),
                                 QStringLiteral("iniConfiguracao")}));
}

TEST_F(frmPDVTest, SairClosesTheWindow)
{
    window->show();
    // Keeps the login sequence from starting while the window is being closed.
    window->tmrLogin()->stop();
    entry("mnuSair")->trigger();
    EXPECT_FALSE(window->isVisible());
}

} // namespace
} // namespace pdv::test

namespace pdv::test {

TEST_F(frmPDVTest, SalesManagementAndNumberVoidingOpenFromTheMenusAndTheToolbar)
{
    window->runLoginSequence();
    // Drops whatever was recorded during the login, so the list below holds just what the five
    // entries open.
    opened.clear();
    for (const char* name :
         {"mnuGerenciaVendas", "btnGerencia", "mnuInutilizarNotas", "mnuVerificarNotas", "mnuRelatorioFiscal"})
        entry(name)->trigger();
    // The menu entry and the toolbar button for sales management lead to the same window, hence
    // its name twice.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("frmGerenciaVendas"), QStringLiteral("frmGerenciaVendas"),
                                   QStringLiteral("frmInutilizarNotas"), QStringLiteral("frmVerificarNotasEmitidas"),
                                   QStringLiteral("relResumoFiscalNovo")}));
}

} // namespace pdv::test
