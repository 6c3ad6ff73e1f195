/*
 * Wires the store's datasets to their tables and holds the rules of a sale. The constructor gives
 * each dataset its select, ties details to masters, adds lookup and calculated fields, then
 * installs the defaults and hooks that run on insert and post. A sale flows from StartSale through
 * the insert hook and the counter's values to the post hook, which draws its number. The hooks
 * share the current rows of the configuration, point of sale, series, CFOP and product datasets,
 * so those must be open and positioned beforehand. The remaining methods narrow the lists for the
 * sale window and keep order states in step with sales.
 */
#include "dtmStore.h"

#include "CurrentValue.h"
#include "DatasetFields.h"

#include "RecordDefaults.h"
#include "SaleActionLog.h"
#include "SaleMessageLines.h"
#include "StoreStartupRepairs.h"
#include "dtmController.h"
#include "dtmSistema.h"

#include "platform/settings/Paths.h"
#include "platform/text/Clock.h"
#include "platform/text/FormatFloat.h"

namespace pdv {

namespace {

// Gives the initializer list the shared connection straight from the constructor's argument, so no
// dataset depends on m_modules or m_sistema having been initialized first. modules.sistema is
// dereferenced here without a test, so it must be set before this module is constructed.
Connection& db(DataModules& modules)
{
    return modules.sistema->connection();
}

// Rows of `table` that are the details of `masterKey`, in `order` (empty:
// none).
QString detailSql(const QString& table, const QString& masterKey, const QString& order = {})
{
    // The column name serves as the parameter name too, and the master link relies on that when it
    // names its keys. STR_PRODUTOS_LOTES with ID_PRODUTO and CD_LOTE gives "SELECT * FROM
    // STR_PRODUTOS_LOTES WHERE ID_PRODUTO = :ID_PRODUTO ORDER BY CD_LOTE".
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 = :%2").arg(table, masterKey);
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order;
    return sql;
}

QString allSql(const QString& table, const QString& order = {})
{
    QString sql = QStringLiteral("SELECT * FROM ") + table;
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order;
    return sql;
}

// Item rows of `table` with their product's code and description (as
// CD_PRODUTO and TX_PRODUTO, read-only: they belong to STR_PRODUTOS).
QString itemsWithProductSql(const QString& table, const QString& masterKey, const QString& order = {})
{
    // The left join keeps an item whose product row is gone, with null code and description; an
    // inner join would drop it from the document. `masterKey` need not be a master's key:
    // OpenSaleDatasets passes ID_ITEM to read a single row back. An `order` should qualify its
    // columns, since two tables are in play.
    QString sql = QStringLiteral("SELECT %1.*, STR_PRODUTOS.CD_PRODUTO, STR_PRODUTOS.TX_DESCRICAO AS TX_PRODUTO "
                                 "FROM %1 LEFT JOIN STR_PRODUTOS ON STR_PRODUTOS.ID_PRODUTO = %1.ID_PRODUTO "
                                 "WHERE %1.%2 = :%2")
                      .arg(table, masterKey);
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order;
    return sql;
}

// Groups the items by kind first, then by product code. The kinds postSaleItem writes sort as D,
// E, V, so items of zero or negative quantity come before the ones sold. The order given to
// setSelectOrder in OpenSaleDatasets names the same two columns and must change together with this
// one.
const QString kSaleItemsOrder = QStringLiteral("STR_VENDAS_PRODUTOS.TP_PRODUTO, STR_PRODUTOS.CD_PRODUTO");

// Texts for the states of customer orders and service orders. UpdateOrderInvoicingState writes A,
// P and T. A code outside these four gives an empty text instead of an error.
QString orderStateText(const QString& state)
{
    if (state == QLatin1String("A"))
        return QStringLiteral("Aguardando");
    if (state == QLatin1String("X"))
        return QStringLiteral("Cancelado");
    if (state == QLatin1String("T"))
        return QStringLiteral("Faturado Total");
    if (state == QLatin1String("P"))
        return QStringLiteral("Faturado Parcial");
    return {};
}

// Sales have their own set of codes: A and X are shared with orders, but E exists only here, and T
// and P only there. The two functions can't stand in for each other.
QString saleStateText(const QString& state)
{
    if (state == QLatin1String("A"))
        return QStringLiteral("Aguardando");
    if (state == QLatin1String("E"))
        return QStringLiteral("Emitida");
    if (state == QLatin1String("X"))
        return QStringLiteral("Cancelada");
    return {};
}

// Reads a field called TP_SITUACAO, whichever table the dataset comes from. That is why the select
// of tblVendasOrdens renames TP_SITUACAO_PRODUTOS to that name.
void showOrderState(Dataset& ds)
{
    ds.field(QStringLiteral("TX_SITUACAO")).setString(orderStateText(ds.field(QStringLiteral("TP_SITUACAO")).asString()));
}

// Copies read lists that a window may not have opened yet: a closed list
// gives an empty copy.
void copy(Dataset& to, const QString& field, const Dataset& from, const QString& fromField)
{
    to.field(field).setValue(CurrentValue(from, fromField));
}

// Short form for fields that bear the same name on both sides. As in the long form, an empty
// source still writes: it replaces whatever the target field held.
void copy(Dataset& to, const QString& field, const Dataset& from)
{
    copy(to, field, from, field);
}

} // namespace

// The condition is never true, so opening the dataset brings the columns but no sale. The sale
// window can append at once without loading the whole table, and OpenSaleDatasets puts this in
// place of the full select from defineDatasets.
const QString dtmStore::SaleEntrySql = QStringLiteral("SELECT * FROM STR_VENDAS WHERE 1=2");

// The system module must already be in `modules`. The finance module should be there too if the
// program uses it, because masters and lookups are bound to its datasets once, here, and one
// created later is not picked up. The datasets are defined first, and the lookups and hooks are
// then attached to them.
dtmStore::dtmStore(DataModules& modules, QObject* parent)
    : QObject(parent)
    , tblConfiguracao(db(modules), QStringLiteral("tblConfiguracao"))
    , tblPontosVenda(db(modules), QStringLiteral("tblPontosVenda"))
    , tblEstoques(db(modules), QStringLiteral("tblEstoques"))
    , tblProdutos(db(modules), QStringLiteral("tblProdutos"))
    , tblProdutosEstoques(db(modules), QStringLiteral("tblProdutosEstoques"))
    , tblProdutosLotes(db(modules), QStringLiteral("tblProdutosLotes"))
    , tblProdutosSeries(db(modules), QStringLiteral("tblProdutosSeries"))
    , tblProdutosAplicacoes(db(modules), QStringLiteral("tblProdutosAplicacoes"))
    , tblProdutosLista(db(modules), QStringLiteral("tblProdutosLista"))
    , tblAcabamentos(db(modules), QStringLiteral("tblAcabamentos"))
    , tblTipos(db(modules), QStringLiteral("tblTipos"))
    , tblClasses(db(modules), QStringLiteral("tblClasses"))
    , tblGrupos(db(modules), QStringLiteral("tblGrupos"))
    , tblClassesGrupos(db(modules), QStringLiteral("tblClassesGrupos"))
    , tblFabricantes(db(modules), QStringLiteral("tblFabricantes"))
    , tblSeries(db(modules), QStringLiteral("tblSeries"))
    , tblCfop(db(modules), QStringLiteral("tblCfop"))
    , tblIcms(db(modules), QStringLiteral("tblIcms"))
    , tblHistorico(db(modules), QStringLiteral("tblHistorico"))
    , tblTransportadoras(db(modules), QStringLiteral("tblTransportadoras"))
    , tblVendedores(db(modules), QStringLiteral("tblVendedores"))
    , tblVendedoresPdv(db(modules), QStringLiteral("tblVendedoresPdv"))
    , tblIndicacoes(db(modules), QStringLiteral("tblIndicacoes"))
    , tblClientesMovimento(db(modules), QStringLiteral("tblClientesMovimento"))
    , tblVendas(db(modules), QStringLiteral("tblVendas"))
    , tblVendasProdutos(db(modules), QStringLiteral("tblVendasProdutos"))
    , tblVendasComponentes(db(modules), QStringLiteral("tblVendasComponentes"))
    , tblVendasRecebimentos(db(modules), QStringLiteral("tblVendasRecebimentos"))
    , tblVendasPedidos(db(modules), QStringLiteral("tblVendasPedidos"))
    , tblVendasOrdens(db(modules), QStringLiteral("tblVendasOrdens"))
    , tblPedidos(db(modules), QStringLiteral("tblPedidos"))
    , tblPedidosProdutos(db(modules), QStringLiteral("tblPedidosProdutos"))
    , tblPedidosComponentes(db(modules), QStringLiteral("tblPedidosComponentes"))
    , tblPedidosVendas(db(modules), QStringLiteral("tblPedidosVendas"))
    , tblTransferencias(db(modules), QStringLiteral("tblTransferencias"))
    , tblTransferenciasProdutos(db(modules), QStringLiteral("tblTransferenciasProdutos"))
    , tblInventario(db(modules), QStringLiteral("tblInventario"))
    , tblInventarioProdutos(db(modules), QStringLiteral("tblInventarioProdutos"))
    , m_modules(modules)
    , m_sistema(*modules.sistema)
{
    setObjectName(QStringLiteral("dtmStore"));
    modules.store = this;
    defineDatasets();
    defineLookups();
    installDefaults();
}

// Unregisters only itself: if another store module has since taken the place in `modules`, its
// entry stays.
dtmStore::~dtmStore()
{
    if (m_modules.store == this)
        m_modules.store = nullptr;
}

// Hands the repairs this module's own tblSeries and tblTipos together with the shared connection.
// Their result is passed on unchanged, so false here means the repairs reported failure.
bool dtmStore::Start()
{
    return StoreStartupRepairs(m_sistema.connection(), tblSeries, tblTipos).run();
}

// ---------------------------------------------------------------------------
// Definitions

void dtmStore::defineDatasets()
{
    // The selects in this method are the starting ones. The sale window's methods further down
    // replace those of tblProdutos, tblVendedores, tblVendas and tblVendasProdutos before opening
    // them, while key and table definitions, links and hooks are set only here and in the two
    // methods that follow.
    defineTable(tblConfiguracao, allSql(QStringLiteral("STR_CONFIGURACAO")), QStringLiteral("STR_CONFIGURACAO"),
           QStringLiteral("ID_CONFIGURACAO"));
    defineTable(tblPontosVenda, allSql(QStringLiteral("STR_PONTOSVENDA")), QStringLiteral("STR_PONTOSVENDA"),
           QStringLiteral("ID_PONTOVENDA"));
    defineTable(tblEstoques, allSql(QStringLiteral("STR_ESTOQUES"), QStringLiteral("TX_DESCRICAO")),
           QStringLiteral("STR_ESTOQUES"), QStringLiteral("ID_ESTOQUE"));

    defineTable(tblProdutos, allSql(QStringLiteral("STR_PRODUTOS"), QStringLiteral("TX_DESCRICAO")),
           QStringLiteral("STR_PRODUTOS"), QStringLiteral("ID_PRODUTO"));
    defineTable(tblProdutosEstoques,
           detailSql(QStringLiteral("STR_PRODUTOS_ESTOQUES"), QStringLiteral("ID_PRODUTO"), QStringLiteral("ID_ESTOQUE")),
           QStringLiteral("STR_PRODUTOS_ESTOQUES"), QStringLiteral("ID_ITEM"));
    tblProdutosEstoques.setMaster(&tblProdutos, {QStringLiteral("ID_PRODUTO")});
    defineTable(tblProdutosLotes,
           detailSql(QStringLiteral("STR_PRODUTOS_LOTES"), QStringLiteral("ID_PRODUTO"), QStringLiteral("CD_LOTE")),
           QStringLiteral("STR_PRODUTOS_LOTES"), QStringLiteral("ID_LOTE"));
    tblProdutosLotes.setMaster(&tblProdutos, {QStringLiteral("ID_PRODUTO")});
    defineTable(tblProdutosSeries,
           QStringLiteral("SELECT * FROM STR_PRODUTOS_SERIES WHERE ID_PRODUTO = :ID_PRODUTO AND ID_LOTE = :ID_LOTE "
                          "ORDER BY CD_SERIE"),
           QStringLiteral("STR_PRODUTOS_SERIES"), QStringLiteral("ID_SERIE"));
    // Third level of a chain: product, lot, serial number. Both keys come from the lot row, so
    // moving to another lot changes the serial numbers even while the product stays the same.
    tblProdutosSeries.setMaster(&tblProdutosLotes, {QStringLiteral("ID_PRODUTO"), QStringLiteral("ID_LOTE")});
    defineTable(tblProdutosAplicacoes,
           detailSql(QStringLiteral("STR_PRODUTOS_APLICACOES"), QStringLiteral("ID_PRODUTO"), QStringLiteral("TX_DESCRICAO")),
           QStringLiteral("STR_PRODUTOS_APLICACOES"), QStringLiteral("ID_APLICACAO"));
    tblProdutosAplicacoes.setMaster(&tblProdutos, {QStringLiteral("ID_PRODUTO")});
    // Every scan moves the product list: its details follow it only once a
    // window has opened them, so a scan reads nothing but the list.
    for (Dataset* detail : {&tblProdutosEstoques, &tblProdutosLotes, &tblProdutosSeries, &tblProdutosAplicacoes})
        detail->setOpensWithMaster(false);
    // Three columns of the entire product table, with no test on state or stock. Component lookups
    // use it because tblProdutos may have been narrowed by OpenProductList, and a component
    // missing from that list must still show its code and description.
    defineTable(tblProdutosLista, QStringLiteral("SELECT ID_PRODUTO, CD_PRODUTO, TX_DESCRICAO FROM STR_PRODUTOS"),
           QStringLiteral("STR_PRODUTOS"), QStringLiteral("ID_PRODUTO"));

    defineTable(tblAcabamentos, allSql(QStringLiteral("STR_ACABAMENTOS"), QStringLiteral("TX_DESCRICAO")),
           QStringLiteral("STR_ACABAMENTOS"), QStringLiteral("ID_ACABAMENTO"));
    defineTable(tblTipos, allSql(QStringLiteral("STR_TIPOS"), QStringLiteral("TX_DESCRICAO")), QStringLiteral("STR_TIPOS"),
           QStringLiteral("ID_TIPO"));
    defineTable(tblClasses, allSql(QStringLiteral("STR_CLASSES"), QStringLiteral("TX_DESCRICAO")),
           QStringLiteral("STR_CLASSES"), QStringLiteral("ID_CLASSE"));
    defineTable(tblGrupos, allSql(QStringLiteral("STR_GRUPOS"), QStringLiteral("TX_DESCRICAO")), QStringLiteral("STR_GRUPOS"),
           QStringLiteral("ID_GRUPO"));
    // A second view of STR_GRUPOS, limited to the current class, while tblGrupos shows the groups
    // of all classes. Both write the same table, so a change to the table's key or fields concerns
    // both.
    defineTable(tblClassesGrupos, detailSql(QStringLiteral("STR_GRUPOS"), QStringLiteral("ID_CLASSE"), QStringLiteral("TX_DESCRICAO")),
           QStringLiteral("STR_GRUPOS"), QStringLiteral("ID_GRUPO"));
    tblClassesGrupos.setMaster(&tblClasses, {QStringLiteral("ID_CLASSE")});
    defineTable(tblFabricantes, allSql(QStringLiteral("STR_FABRICANTES"), QStringLiteral("TX_NOME")),
           QStringLiteral("STR_FABRICANTES"), QStringLiteral("ID_FABRICANTE"));
    defineTable(tblSeries, allSql(QStringLiteral("STR_SERIES"), QStringLiteral("CD_SERIE, TX_DESCRICAO")),
           QStringLiteral("STR_SERIES"), QStringLiteral("ID_SERIE"));
    defineTable(tblCfop, allSql(QStringLiteral("STR_CFOP"), QStringLiteral("CD_CFOP")), QStringLiteral("STR_CFOP"),
           QStringLiteral("ID_CFOP"));
    defineTable(tblIcms, allSql(QStringLiteral("STR_ICMS"), QStringLiteral("TX_ESTADO")), QStringLiteral("STR_ICMS"),
           QStringLiteral("ID_ICMS"));
    defineTable(tblHistorico, allSql(QStringLiteral("STR_HISTORICO"), QStringLiteral("TX_DESCRICAO")),
           QStringLiteral("STR_HISTORICO"), QStringLiteral("ID_HISTORICO"));
    defineTable(tblTransportadoras, allSql(QStringLiteral("STR_TRANSPORTADORAS"), QStringLiteral("TX_NOME")),
           QStringLiteral("STR_TRANSPORTADORAS"), QStringLiteral("ID_TRANSPORTADORA"));
    defineTable(tblVendedores, allSql(QStringLiteral("STR_VENDEDORES"), QStringLiteral("TX_NOME")),
           QStringLiteral("STR_VENDEDORES"), QStringLiteral("ID_VENDEDOR"));
    defineTable(tblVendedoresPdv, detailSql(QStringLiteral("STR_VENDEDORES_PDV"), QStringLiteral("ID_VENDEDOR")),
           QStringLiteral("STR_VENDEDORES_PDV"), QStringLiteral("ID_ITEM"));
    tblVendedoresPdv.setMaster(&tblVendedores, {QStringLiteral("ID_VENDEDOR")});
    defineTable(tblIndicacoes, allSql(QStringLiteral("STR_INDICACOES"), QStringLiteral("TX_NOME")),
           QStringLiteral("STR_INDICACOES"), QStringLiteral("ID_INDICACAO"));
    defineTable(tblClientesMovimento, detailSql(QStringLiteral("STR_CLIENTES_MOVIMENTO"), QStringLiteral("ID_CLIENTE")),
           QStringLiteral("STR_CLIENTES_MOVIMENTO"), QStringLiteral("ID_ITEM"));
    // The customer list belongs to the finance module. Without that module the movements get no
    // master, so nothing here supplies the :ID_CLIENTE their select asks for.
    if (m_modules.controller)
        tblClientesMovimento.setMaster(&m_modules.controller->tblClientes, {QStringLiteral("ID_CLIENTE")});

    // The sale and what hangs on it.
    defineTable(tblVendas, allSql(QStringLiteral("STR_VENDAS"), QStringLiteral("DT_VENDA, CD_VENDA")),
           QStringLiteral("STR_VENDAS"), QStringLiteral("ID_VENDA"));
    // No order is given at this point; OpenSaleDatasets sets the same select again with
    // kSaleItemsOrder for the sale window.
    defineTable(tblVendasProdutos, itemsWithProductSql(QStringLiteral("STR_VENDAS_PRODUTOS"), QStringLiteral("ID_VENDA")),
           QStringLiteral("STR_VENDAS_PRODUTOS"), QStringLiteral("ID_ITEM"));
    tblVendasProdutos.setMaster(&tblVendas, {QStringLiteral("ID_VENDA")});
    defineTable(tblVendasComponentes, detailSql(QStringLiteral("STR_VENDAS_COMPONENTES"), QStringLiteral("ID_ITEM")),
           QStringLiteral("STR_VENDAS_COMPONENTES"), QStringLiteral("ID_ITEM_COMPONENTE"));
    tblVendasComponentes.setMaster(&tblVendasProdutos, {QStringLiteral("ID_ITEM")});
    // A new item's key is fresh from its counter: no component names it yet,
    // and a scan need not ask.
    tblVendasComponentes.setEmptyForNewMasterRow(true);
    // Receivables of several origins share CTR_RECEBIMENTOS, and an ID_LANCAMENTO alone doesn't
    // tell which kind of document it points to. The two fixed codes narrow the rows to receivables
    // of sales, and installDefaults gives new rows the same 'STR' and 'R'; if they differed, a new
    // receivable would vanish at the next read.
    defineTable(tblVendasRecebimentos,
           QStringLiteral("SELECT * FROM CTR_RECEBIMENTOS WHERE ID_LANCAMENTO = :ID_LANCAMENTO AND TP_LANCAMENTO = 'STR' "
                          "AND TP_RECEBIMENTO = 'R' ORDER BY DT_VENCIMENTO"),
           QStringLiteral("CTR_RECEBIMENTOS"), QStringLiteral("ID_RECEBIMENTO"));
    // The names differ on the two sides: the sale's ID_VENDA feeds the parameter ID_LANCAMENTO.
    // The last list is what makes that translation.
    tblVendasRecebimentos.setMaster(&tblVendas, {QStringLiteral("ID_VENDA")}, {QStringLiteral("ID_LANCAMENTO")});
    // Listings of the documents the sale invoiced: read, never written.
    defineTable(tblVendasPedidos,
           QStringLiteral("SELECT ID_PEDIDO, CD_PEDIDO, DT_PEDIDO, TP_SITUACAO FROM STR_PEDIDOS WHERE ID_PEDIDO IN "
                          "(SELECT ID_PEDIDO FROM STR_VENDAS_PRODUTOS WHERE ID_VENDA = :ID_VENDA)"),
           QStringLiteral("STR_PEDIDOS"), QStringLiteral("ID_PEDIDO"));
    // The link runs through the sale's items, and the IN subselect lists an order once however
    // many of its items were billed. postSale walks these rows to build TX_PEDIDOS, so a change to
    // this select changes that text too.
    tblVendasPedidos.setMaster(&tblVendas, {QStringLiteral("ID_VENDA")});
    // Service orders keep their products' state in TP_SITUACAO_PRODUTOS. The alias lets
    // showOrderState treat these rows like customer orders.
    defineTable(tblVendasOrdens,
           QStringLiteral("SELECT ID_ORDEMSERVICO, CD_ORDEMSERVICO, DT_EMISSAO, TP_SITUACAO_PRODUTOS AS TP_SITUACAO "
                          "FROM SRV_ORDENS WHERE ID_ORDEMSERVICO IN "
                          "(SELECT ID_ORDEMSERVICO FROM STR_VENDAS_PRODUTOS WHERE ID_VENDA = :ID_VENDA)"),
           QStringLiteral("SRV_ORDENS"), QStringLiteral("ID_ORDEMSERVICO"));
    tblVendasOrdens.setMaster(&tblVendas, {QStringLiteral("ID_VENDA")});

    // Customer orders.
    defineTable(tblPedidos, allSql(QStringLiteral("STR_PEDIDOS"), QStringLiteral("CD_PEDIDO")), QStringLiteral("STR_PEDIDOS"),
           QStringLiteral("ID_PEDIDO"));
    // Billed into a sale in the order they were typed on the order.
    defineTable(tblPedidosProdutos,
                itemsWithProductSql(QStringLiteral("STR_PEDIDOS_PRODUTOS"), QStringLiteral("ID_PEDIDO"),
                                    QStringLiteral("STR_PEDIDOS_PRODUTOS.ID_ITEM")),
           QStringLiteral("STR_PEDIDOS_PRODUTOS"), QStringLiteral("ID_ITEM"));
    tblPedidosProdutos.setMaster(&tblPedidos, {QStringLiteral("ID_PEDIDO")});
    defineTable(tblPedidosComponentes, detailSql(QStringLiteral("STR_PEDIDOS_COMPONENTES"), QStringLiteral("ID_ITEM")),
           QStringLiteral("STR_PEDIDOS_COMPONENTES"), QStringLiteral("ID_ITEM_COMPONENTE"));
    tblPedidosComponentes.setMaster(&tblPedidosProdutos, {QStringLiteral("ID_ITEM")});
    tblPedidosComponentes.setEmptyForNewMasterRow(true);
    // The reverse of tblVendasPedidos: the sales that billed items of the current order. An order
    // billed in parts can list several sales, each of them once.
    defineTable(tblPedidosVendas,
           QStringLiteral("SELECT ID_VENDA, CD_VENDA, DT_VENDA, TP_SITUACAO FROM STR_VENDAS WHERE ID_VENDA IN "
                          "(SELECT ID_VENDA FROM STR_PEDIDOS_PRODUTOS WHERE ID_PEDIDO = :ID_PEDIDO)"),
           QStringLiteral("STR_VENDAS"), QStringLiteral("ID_VENDA"));
    tblPedidosVendas.setMaster(&tblPedidos, {QStringLiteral("ID_PEDIDO")});

    // Stock movements of the point of sale.
    defineTable(tblTransferencias, allSql(QStringLiteral("STR_TRANSFERENCIAS"), QStringLiteral("CD_TRANSFERENCIA")),
           QStringLiteral("STR_TRANSFERENCIAS"), QStringLiteral("ID_TRANSFERENCIA"));
    defineTable(tblTransferenciasProdutos,
           detailSql(QStringLiteral("STR_TRANSFERENCIAS_PRODUTOS"), QStringLiteral("ID_TRANSFERENCIA")),
           QStringLiteral("STR_TRANSFERENCIAS_PRODUTOS"), QStringLiteral("ID_ITEM"));
    tblTransferenciasProdutos.setMaster(&tblTransferencias, {QStringLiteral("ID_TRANSFERENCIA")});
    defineTable(tblInventario, allSql(QStringLiteral("STR_INVENTARIO"), QStringLiteral("DT_INVENTARIO")),
           QStringLiteral("STR_INVENTARIO"), QStringLiteral("ID_INVENTARIO"));
    defineTable(tblInventarioProdutos,
           itemsWithProductSql(QStringLiteral("STR_INVENTARIO_PRODUTOS"), QStringLiteral("ID_INVENTARIO"),
                               QStringLiteral("STR_PRODUTOS.CD_PRODUTO")),
           QStringLiteral("STR_INVENTARIO_PRODUTOS"), QStringLiteral("ID_ITEM"));
    tblInventarioProdutos.setMaster(&tblInventario, {QStringLiteral("ID_INVENTARIO")});

    // Display texts.
    for (Dataset* ds : {&tblPedidos, &tblVendasPedidos, &tblVendasOrdens}) {
        // Twenty characters hold the longest state text, "Faturado Parcial", which has 16. A
        // longer text added to orderStateText or saleStateText needs a look at this width and at
        // the one for tblPedidosVendas.
        ds->addCalculatedField(QStringLiteral("TX_SITUACAO"), ColumnInfo::Kind::Text, 20);
        ds->onCalcFields = showOrderState;
    }
    tblPedidosVendas.addCalculatedField(QStringLiteral("TX_SITUACAO"), ColumnInfo::Kind::Text, 20);
    // Needs its own handler because these rows are sales: showOrderState would leave state E
    // without a text.
    tblPedidosVendas.onCalcFields = [](Dataset& ds) {
        ds.field(QStringLiteral("TX_SITUACAO")).setString(saleStateText(ds.field(QStringLiteral("TP_SITUACAO")).asString()));
    };
    tblPedidosProdutos.addCalculatedField(QStringLiteral("TP_FATURADO"), ColumnInfo::Kind::Text, 1);
    tblPedidosProdutos.onCalcFields = [](Dataset& ds) {
        // An item counts as invoiced once it names a sale, which is the same test
        // UpdateOrderInvoicingState uses. FreeBilledItems clears ID_VENDA, and that turns the flag
        // back to N.
        const bool invoiced = ds.field(QStringLiteral("ID_VENDA")).asInteger() != 0;
        ds.field(QStringLiteral("TP_FATURADO")).setString(invoiced ? QStringLiteral("S") : QStringLiteral("N"));
    };

    // The item taxes that are calculated, never stored.
    for (const char* name : {"VL_IPI", "VL_PIS", "VL_COFINS"})
        tblVendasProdutos.addCalculatedField(QString::fromLatin1(name), ColumnInfo::Kind::Float);
    tblVendasProdutos.onCalcFields = SaleItemTaxes::Calculate;
}

// Each lookup field names, in turn, its own name, the key held by the row, the list to search, the
// key in that list and the field to show. The lists are bound by pointer, so they must outlive
// these datasets. The finance module's lists are null when that module is absent, and the fields
// are defined all the same, so windows can still refer to them.
void dtmStore::defineLookups()
{
    dtmController* finance = m_modules.controller;
    Dataset* customers = finance ? &finance->tblClientes : nullptr;
    Dataset* paymentMethods = finance ? &finance->tblFormasRecebimento : nullptr;
    Dataset* paymentTerms = finance ? &finance->tblPrazosRecebimento : nullptr;
    Dataset* accounts = finance ? &finance->tblPlanoContas : nullptr;
    Dataset* costCentres = finance ? &finance->tblCentrosCusto : nullptr;
    // CTR_TIPOSDOCUMENTOS is never opened by this program: its text stays
    // empty.
    Dataset* documentTypes = nullptr;

    for (Dataset* ds : {&tblVendas, &tblPedidos}) {
        ds->addLookupField(QStringLiteral("TX_VENDEDOR"), QStringLiteral("ID_VENDEDOR"), &tblVendedores,
                           QStringLiteral("ID_VENDEDOR"), QStringLiteral("TX_NOME"));
        ds->addLookupField(QStringLiteral("TX_CLIENTE"), QStringLiteral("ID_CLIENTE"), customers,
                           QStringLiteral("ID_CLIENTE"), QStringLiteral("TX_NOME"));
        ds->addLookupField(QStringLiteral("TX_FORMARECEBIMENTO"), QStringLiteral("ID_FORMARECEBIMENTO"), paymentMethods,
                           QStringLiteral("ID_FORMARECEBIMENTO"), QStringLiteral("TX_DESCRICAO"));
        ds->addLookupField(QStringLiteral("TX_PRAZORECEBIMENTO"), QStringLiteral("ID_PRAZORECEBIMENTO"), paymentTerms,
                           QStringLiteral("ID_PRAZORECEBIMENTO"), QStringLiteral("TX_DESCRICAO"));
        ds->addLookupField(QStringLiteral("TX_ESTOQUE"), QStringLiteral("ID_ESTOQUE"), &tblEstoques,
                           QStringLiteral("ID_ESTOQUE"), QStringLiteral("TX_DESCRICAO"));
        ds->addLookupField(QStringLiteral("TX_CONTA_RECEITA"), QStringLiteral("ID_CONTA_RECEITA"), accounts,
                           QStringLiteral("ID_PLANOCONTA"), QStringLiteral("TX_TITULO"));
        ds->addLookupField(QStringLiteral("TX_TIPODOCUMENTO"), QStringLiteral("ID_TIPODOCUMENTO"), documentTypes,
                           QStringLiteral("ID_TIPODOCUMENTO"), QStringLiteral("TX_DESCRICAO"));
        ds->addLookupField(QStringLiteral("TX_TRANSPORTADORA"), QStringLiteral("ID_TRANSPORTADORA"), &tblTransportadoras,
                           QStringLiteral("ID_TRANSPORTADORA"), QStringLiteral("TX_NOME"));
        // One key, two fields: the CFOP row supplies its code here and its title in the next call.
        ds->addLookupField(QStringLiteral("CD_CFOP"), QStringLiteral("ID_CFOP"), &tblCfop, QStringLiteral("ID_CFOP"),
                           QStringLiteral("CD_CFOP"));
        ds->addLookupField(QStringLiteral("TX_CFOP"), QStringLiteral("ID_CFOP"), &tblCfop, QStringLiteral("ID_CFOP"),
                           QStringLiteral("TX_TITULO"));
        ds->addLookupField(QStringLiteral("TX_FABRICANTE"), QStringLiteral("ID_FABRICANTE"), &tblFabricantes,
                           QStringLiteral("ID_FABRICANTE"), QStringLiteral("TX_NOME"));
    }
    // Managers are rows of the salespeople table, so ID_GERENTE is matched against ID_VENDEDOR.
    // There is no separate list to open for them.
    tblVendas.addLookupField(QStringLiteral("TX_GERENTE"), QStringLiteral("ID_GERENTE"), &tblVendedores,
                             QStringLiteral("ID_VENDEDOR"), QStringLiteral("TX_NOME"));
    tblVendas.addLookupField(QStringLiteral("CD_PEDIDO"), QStringLiteral("ID_PEDIDO"), &tblPedidos,
                             QStringLiteral("ID_PEDIDO"), QStringLiteral("CD_PEDIDO"));

    // Sale, order and counted items show their product through the join of
    // their select; transfer items look it up in the product list.
    tblTransferenciasProdutos.addLookupField(QStringLiteral("CD_PRODUTO"), QStringLiteral("ID_PRODUTO"), &tblProdutos,
                                             QStringLiteral("ID_PRODUTO"), QStringLiteral("CD_PRODUTO"));
    tblTransferenciasProdutos.addLookupField(QStringLiteral("TX_PRODUTO"), QStringLiteral("ID_PRODUTO"), &tblProdutos,
                                             QStringLiteral("ID_PRODUTO"), QStringLiteral("TX_DESCRICAO"));
    // Components may be products outside the point of sale's list.
    for (Dataset* ds : {&tblVendasComponentes, &tblPedidosComponentes}) {
        ds->addLookupField(QStringLiteral("CD_PRODUTO"), QStringLiteral("ID_COMPONENTE"), &tblProdutosLista,
                           QStringLiteral("ID_PRODUTO"), QStringLiteral("CD_PRODUTO"));
        ds->addLookupField(QStringLiteral("TX_PRODUTO"), QStringLiteral("ID_COMPONENTE"), &tblProdutosLista,
                           QStringLiteral("ID_PRODUTO"), QStringLiteral("TX_DESCRICAO"));
    }
    tblVendasRecebimentos.addLookupField(QStringLiteral("TX_FORMA_DEBITO"), QStringLiteral("ID_FORMA_DEBITO"),
                                         paymentMethods, QStringLiteral("ID_FORMARECEBIMENTO"),
                                         QStringLiteral("TX_DESCRICAO"));
    // The two stocks of a transfer, outgoing and incoming, are looked up below in the same list
    // with different key fields, which is why the display fields carry the direction in their
    // names.
    tblTransferencias.addLookupField(QStringLiteral("TX_HISTORICO"), QStringLiteral("ID_HISTORICO"), &tblHistorico,
                                     QStringLiteral("ID_HISTORICO"), QStringLiteral("TX_DESCRICAO"));
    tblTransferencias.addLookupField(QStringLiteral("TX_ESTOQUE_SAIDA"), QStringLiteral("ID_ESTOQUE_SAIDA"), &tblEstoques,
                                     QStringLiteral("ID_ESTOQUE"), QStringLiteral("TX_DESCRICAO"));
    tblTransferencias.addLookupField(QStringLiteral("TX_ESTOQUE_ENTRADA"), QStringLiteral("ID_ESTOQUE_ENTRADA"),
                                     &tblEstoques, QStringLiteral("ID_ESTOQUE"), QStringLiteral("TX_DESCRICAO"));
    for (Dataset* ds : {&tblInventario, &tblProdutosEstoques})
        ds->addLookupField(QStringLiteral("TX_ESTOQUE"), QStringLiteral("ID_ESTOQUE"), &tblEstoques,
                           QStringLiteral("ID_ESTOQUE"), QStringLiteral("TX_DESCRICAO"));
    tblProdutos.addLookupField(QStringLiteral("TX_FABRICANTE"), QStringLiteral("ID_FABRICANTE"), &tblFabricantes,
                               QStringLiteral("ID_FABRICANTE"), QStringLiteral("TX_NOME"));
    tblEstoques.addLookupField(QStringLiteral("TX_CENTROCUSTO"), QStringLiteral("ID_CENTROCUSTO"), costCentres,
                               QStringLiteral("ID_CENTROCUSTO"), QStringLiteral("TX_TITULO"));
}

// Each table gets one RecordDefaults: its key, an optional document number, fixed values and
// optional hooks. The hooks capture `this`, which holds because the datasets are members and go
// away with the module. Hooks must be set on the RecordDefaults before InstallRecordDefaults
// receives it.
void dtmStore::installDefaults()
{
    dtmSistema& s = m_sistema;
    // Passed along for the tables whose defaults include a document number, and for the sale, so
    // the number last drawn can be found in one place. postSale writes the same member directly.
    QString* last = &LastDocumentNumber;
    auto keyed = [](const char* key, const char* table) {
        return RecordDefaults::keyed(QString::fromLatin1(key), QString::fromLatin1(table));
    };
    const QString active = QStringLiteral("A");
    const QString yes = QStringLiteral("S");
    const QString no = QStringLiteral("N");
    const QString situation = QStringLiteral("TP_SITUACAO");

    // The sale, its items and receivables: rules of their own below.
    RecordDefaults sale = keyed("ID_VENDA", "STR_VENDAS")
                              .documentDate(QStringLiteral("DT_VENDA"))
                              .value(situation, active)
                              .value(QStringLiteral("TP_MOVIMENTO"), yes)
                              .value(QStringLiteral("PR_DESCONTO"), 0);
    // Unlike orders and transfers, the sale has no code among its defaults. Its number is drawn in
    // postSale, so a sale given up before it is posted uses no number.
    sale.afterInsert = [this](Dataset& ds) { newSale(ds); };
    sale.beforePost = [this](Dataset& ds) { return postSale(ds); };
    InstallRecordDefaults(tblVendas, s, sale, last);

    RecordDefaults item = keyed("ID_ITEM", "STR_VENDAS_PRODUTOS")
                              .value(QStringLiteral("CD_LOTE"), QString())
                              .value(QStringLiteral("CD_SERIE"), QString())
                              .value(QStringLiteral("PR_DESCONTO"), 0)
                              .value(QStringLiteral("NR_QUANTIDADE"), 0);
    item.afterInsert = [this](Dataset& ds) { newSaleItem(ds); };
    item.beforePost = [this](Dataset& ds) { return postSaleItem(ds); };
    InstallRecordDefaults(tblVendasProdutos, s, item);
    // The item taxes follow their sources only between the start of an edit
    // (or the end of the insert defaults) and the post or cancel.
    tblVendasProdutos.beforeInsert = [this, writeMaster = tblVendasProdutos.beforeInsert](Dataset& ds) {
        m_itemTaxes.stopEditing();
        return !writeMaster || writeMaster(ds);
    };
    // Tracking starts from the row as it stands before the user changes it. Post and cancel both
    // have to end it, otherwise moving to another row could be taken for an edit.
    tblVendasProdutos.beforeEdit = [this](Dataset& ds) {
        m_itemTaxes.startEditing(ds);
        return true;
    };
    tblVendasProdutos.afterPost = [this](Dataset&) { m_itemTaxes.stopEditing(); };
    tblVendasProdutos.afterCancel = [this](Dataset&) { m_itemTaxes.stopEditing(); };
    // Fires for row changes in general, not only for those made while editing. m_itemTaxes decides
    // whether to act, based on the start and stop calls above.
    connect(&tblVendasProdutos, &Dataset::rowChanged, this, [this] { m_itemTaxes.rowChanged(tblVendasProdutos); });

    RecordDefaults receivable = keyed("ID_RECEBIMENTO", "CTR_RECEBIMENTOS")
                                    .value(QStringLiteral("TP_LANCAMENTO"), QStringLiteral("STR"))
                                    .value(situation, active)
                                    .value(QStringLiteral("TP_RECEBIMENTO"), QStringLiteral("R"));
    // newSaleReceivable fills the rest from the current sale, so a sale must be current in
    // tblVendas when a receivable is appended.
    receivable.afterInsert = [this](Dataset& ds) { newSaleReceivable(ds); };
    InstallRecordDefaults(tblVendasRecebimentos, s, receivable);

    InstallRecordDefaults(tblVendasComponentes, s, keyed("ID_ITEM_COMPONENTE", "STR_VENDAS_COMPONENTES"));

    // Orders.
    RecordDefaults order = keyed("ID_PEDIDO", "STR_PEDIDOS")
                               .code(QStringLiteral("CD_PEDIDO"), QStringLiteral("STR_PEDIDOS"))
                               .documentDate(QStringLiteral("DT_PEDIDO"))
                               .value(situation, active);
    // Orders have their own default stock in the configuration, ID_ESTOQUE_PEDIDO, while newSale
    // reads ID_ESTOQUE_VENDA. The manufacturer is filled only for application type R, and then
    // from whatever row tblFabricantes is on.
    order.afterInsert = [this](Dataset& ds) {
        copy(ds, QStringLiteral("ID_ESTOQUE"), tblConfiguracao, QStringLiteral("ID_ESTOQUE_PEDIDO"));
        copy(ds, QStringLiteral("TP_TABELA"), tblConfiguracao);
        copy(ds, QStringLiteral("ID_COMISSAO"), tblConfiguracao);
        if (isFlag(tblConfiguracao, QStringLiteral("TP_APLICACAO"), "R"))
            copy(ds, QStringLiteral("ID_FABRICANTE"), tblFabricantes);
    };
    InstallRecordDefaults(tblPedidos, s, order, last);
    RecordDefaults orderItem = keyed("ID_ITEM", "STR_PEDIDOS_PRODUTOS").value(QStringLiteral("CD_LOTE"), QString());
    // Refreshes the shown code and description when the user has changed the product. They come
    // from the select's join, which isn't run again while the row is being edited. The hook never
    // refuses the post.
    orderItem.beforePost = [this](Dataset& ds) {
        showProduct(ds);
        return true;
    };
    InstallRecordDefaults(tblPedidosProdutos, s, orderItem);
    InstallRecordDefaults(tblPedidosComponentes, s, keyed("ID_ITEM_COMPONENTE", "STR_PEDIDOS_COMPONENTES"));

    // Transfers and inventory counts.
    RecordDefaults transfer = keyed("ID_TRANSFERENCIA", "STR_TRANSFERENCIAS")
                                  .code(QStringLiteral("CD_TRANSFERENCIA"), QStringLiteral("STR_TRANSFERENCIAS"))
                                  .documentDate(QStringLiteral("DT_TRANSFERENCIA"))
                                  .value(situation, active)
                                  .value(QStringLiteral("TP_TABELA"), QStringLiteral("A"));
    // At the counter goods leave from the point of sale's own stock. In other modules the outgoing
    // stock stays empty for the user to choose.
    transfer.afterInsert = [this](Dataset& ds) {
        if (isPdv())
            copy(ds, QStringLiteral("ID_ESTOQUE_SAIDA"), tblPontosVenda, QStringLiteral("ID_ESTOQUE"));
    };
    InstallRecordDefaults(tblTransferencias, s, transfer, last);
    InstallRecordDefaults(tblTransferenciasProdutos, s, keyed("ID_ITEM", "STR_TRANSFERENCIAS_PRODUTOS"));
    InstallRecordDefaults(tblInventario, s,
                          keyed("ID_INVENTARIO", "STR_INVENTARIO")
                              .code(QStringLiteral("CD_INVENTARIO"), QStringLiteral("STR_INVENTARIO"))
                              .documentDate(QStringLiteral("DT_INVENTARIO"))
                              .value(situation, active),
                          last);
    RecordDefaults countedItem = keyed("ID_ITEM", "STR_INVENTARIO_PRODUTOS");
    countedItem.beforePost = [this](Dataset& ds) {
        showProduct(ds);
        return true;
    };
    InstallRecordDefaults(tblInventarioProdutos, s, countedItem);

    // Products and what hangs on them.
    RecordDefaults product = keyed("ID_PRODUTO", "STR_PRODUTOS")
                                 .code(QStringLiteral("CD_PRODUTO"), QStringLiteral("STR_PRODUTOS"))
                                 .value(situation, active)
                                 .value(QStringLiteral("TP_VENDAS"), yes)
                                 .value(QStringLiteral("TP_COMPRAS"), yes)
                                 .value(QStringLiteral("TP_ESTOQUE"), no)
                                 .value(QStringLiteral("TP_CALCULO"), no)
                                 .value(QStringLiteral("TP_ICMS_VENDA"), no)
                                 .value(QStringLiteral("CD_SITUACAO_TRIBUTARIA"), QStringLiteral("000"));
    // The new product takes the type tblTipos is standing on; if that list is closed, the type
    // stays empty.
    product.afterInsert = [this](Dataset& ds) { copy(ds, QStringLiteral("ID_TIPO"), tblTipos); };
    InstallRecordDefaults(tblProdutos, s, product, last);
    RecordDefaults productStock = keyed("ID_ITEM", "STR_PRODUTOS_ESTOQUES");
    // A stock row that names no stock is never stored: the row goes without
    // a message and the caller sees the post fail.
    productStock.beforePost = [](Dataset& ds) {
        if (!ds.field(QStringLiteral("ID_ESTOQUE")).isNull())
            return true;
        ds.cancel();
        return false;
    };
    InstallRecordDefaults(tblProdutosEstoques, s, productStock);
    InstallRecordDefaults(tblProdutosLotes, s, keyed("ID_LOTE", "STR_PRODUTOS_LOTES"));
    RecordDefaults serialNumber = keyed("ID_SERIE", "STR_PRODUTOS_SERIES");
    // The lot is one of the two keys the serial numbers are selected by. Without it the new row
    // would match no lot and would be missing after the next read.
    serialNumber.afterInsert = [this](Dataset& ds) { copy(ds, QStringLiteral("ID_LOTE"), tblProdutosLotes); };
    InstallRecordDefaults(tblProdutosSeries, s, serialNumber);
    InstallRecordDefaults(tblProdutosAplicacoes, s, keyed("ID_APLICACAO", "STR_PRODUTOS_APLICACOES"));

    // Registers.
    InstallRecordDefaults(tblAcabamentos, s, keyed("ID_ACABAMENTO", "STR_ACABAMENTOS"));
    InstallRecordDefaults(tblTipos, s, keyed("ID_TIPO", "STR_TIPOS").value(situation, active));
    InstallRecordDefaults(tblClasses, s, keyed("ID_CLASSE", "STR_CLASSES"));
    InstallRecordDefaults(tblGrupos, s, keyed("ID_GRUPO", "STR_GRUPOS"));
    // Same key field and table name as the line above, because both datasets add rows to
    // STR_GRUPOS. Numbering them apart could give two groups the same key.
    InstallRecordDefaults(tblClassesGrupos, s, keyed("ID_GRUPO", "STR_GRUPOS"));
    InstallRecordDefaults(tblFabricantes, s, keyed("ID_FABRICANTE", "STR_FABRICANTES").value(situation, active));
    InstallRecordDefaults(tblSeries, s,
                          keyed("ID_SERIE", "STR_SERIES").value(QStringLiteral("CD_SERIE"), QStringLiteral("A-1")).value(situation, active));
    InstallRecordDefaults(tblCfop, s,
                          keyed("ID_CFOP", "STR_CFOP").value(QStringLiteral("TP_ICMS"), yes).value(QStringLiteral("TP_IPI"), yes));
    InstallRecordDefaults(tblIcms, s, keyed("ID_ICMS", "STR_ICMS"));
    InstallRecordDefaults(tblHistorico, s, keyed("ID_HISTORICO", "STR_HISTORICO").value(situation, active));
    InstallRecordDefaults(tblEstoques, s, keyed("ID_ESTOQUE", "STR_ESTOQUES"));
    InstallRecordDefaults(tblTransportadoras, s, keyed("ID_TRANSPORTADORA", "STR_TRANSPORTADORAS"));
    InstallRecordDefaults(tblVendedores, s,
                          keyed("ID_VENDEDOR", "STR_VENDEDORES").value(QStringLiteral("TP_VENDEDOR"), QStringLiteral("V")).value(situation, active));
    InstallRecordDefaults(tblVendedoresPdv, s, keyed("ID_ITEM", "STR_VENDEDORES_PDV"));
    RecordDefaults referrer = keyed("ID_INDICACAO", "STR_INDICACOES");
    // Only a counter has a cost centre to offer; elsewhere the referrer starts without one.
    referrer.afterInsert = [this](Dataset& ds) {
        if (isPdv())
            copy(ds, QStringLiteral("ID_CENTROCUSTO"), tblPontosVenda);
    };
    InstallRecordDefaults(tblIndicacoes, s, referrer);
    InstallRecordDefaults(tblClientesMovimento, s, keyed("ID_ITEM", "STR_CLIENTES_MOVIMENTO"));
    InstallRecordDefaults(tblPontosVenda, s, keyed("ID_PONTOVENDA", "STR_PONTOSVENDA"));
    // The other application type tested in this module is R, which makes new orders and sales take
    // a manufacturer. A fresh configuration starts as C, so that copy stays off until the setting
    // is changed.
    InstallRecordDefaults(tblConfiguracao, s,
                          keyed("ID_CONFIGURACAO", "STR_CONFIGURACAO").value(QStringLiteral("TP_APLICACAO"), QStringLiteral("C")));
}

// ---------------------------------------------------------------------------
// Sale rules

bool dtmStore::isPdv() const
{
    return m_sistema.ModuleName == QLatin1String("PDV");
}

// Runs inside the append, for sales started by any module that uses this dataset. It fills values
// from the configuration only; those of the counter follow in counterSaleDefaults and overwrite
// some of these. The copies read the configuration's current row, so a closed configuration leaves
// the fields empty.
void dtmStore::newSale(Dataset& sale)
{
    const Dataset& configuration = tblConfiguracao;
    copy(sale, QStringLiteral("ID_ESTOQUE"), configuration, QStringLiteral("ID_ESTOQUE_VENDA"));
    copy(sale, QStringLiteral("PR_ICMS_CREDITO"), configuration);
    const QString table = CurrentText(configuration, QStringLiteral("TP_TABELA"));
    // A sale must always have a price table: when the configuration names none, or is closed,
    // table A is used.
    sale.field(QStringLiteral("TP_TABELA")).setString(table.isEmpty() ? QStringLiteral("A") : table);
    copy(sale, QStringLiteral("ID_COMISSAO"), configuration);
    copy(sale, QStringLiteral("ID_CONTA_CREDITO"), configuration);
    copy(sale, QStringLiteral("ID_CONTA_RECEITA"), configuration);
    if (isFlag(configuration, QStringLiteral("TP_APLICACAO"), "R"))
        copy(sale, QStringLiteral("ID_FABRICANTE"), tblFabricantes);
    // Build is handed the sale as well as the configuration, so the copies above have to come
    // first for the message lines to see them. The lines are stored in one field as comma text.
    sale.field(QStringLiteral("TL_MENSAGEM"))
        .setString(SaleMessageLines::CommaText(SaleMessageLines::Build(configuration, sale)));
    if (isPdv())
        copy(sale, QStringLiteral("TP_VENDA"), tblPontosVenda, QStringLiteral("TP_VENDA_INICIO"));

    // The hook cannot fail the append: a log that cannot be written is an
    // error nobody handled, shown and logged, and the sale goes on.
    if (const FileStatus logged = LogSaleAction(QStringLiteral("Criou")); !logged)
        m_sistema.exceptionHandler().handle(logged.message());
}

// Opens the dataset when needed, and leaves without a sale if a pending edit can't be settled or
// the append is refused. The counter's values must wait until append has returned: newSale runs
// within it and would otherwise overwrite them. On success the sale is still in insert state, not
// yet stored.
bool dtmStore::StartSale()
{
    Dataset& sale = tblVendas;
    if (!sale.isActive() && !sale.open())
        return false;
    if (!sale.checkBrowseMode() || !sale.append())
        return false;
    counterSaleDefaults(sale);
    return true;
}

// The configuration's defaults serve a sale written by any program of the
// suite; a sale rung up at a counter belongs to that counter's table,
// accounts and stock, so these come last and win.
void dtmStore::counterSaleDefaults(Dataset& sale)
{
    const Dataset& pos = tblPontosVenda;
    // Copies without testing, so an empty field of the point of sale clears what the configuration
    // had given. The fields where that is unwanted are tested with hasKey below.
    auto fromPos = [&](const char* to, const char* from) {
        sale.field(S(to)).setValue(CurrentValue(pos, S(from)));
    };
    fromPos("DT_CAIXA", "DT_CAIXA");
    // The sale is dated by the cash day, replacing the date its defaults gave. If DT_CAIXA still
    // holds the day before, a sale rung up after midnight belongs to that earlier day.
    fromPos("DT_VENDA", "DT_CAIXA");
    if (m_sistema.CurrentEmployeeId.value_or(0) > 0)
        sale.field(S("ID_VENDEDOR")).setInteger(*m_sistema.CurrentEmployeeId);
    // The point of sale's default salesperson wins, even an empty one.
    fromPos("ID_GERENTE", "ID_GERENTE");
    fromPos("ID_VENDEDOR", "ID_VENDEDOR");
    const QString table = CurrentText(pos, S("TP_TABELA_PADRAO"));
    // The counter decides alone here: with table B in the configuration and none at the point of
    // sale, newSale sets B and this line changes it to A.
    sale.field(S("TP_TABELA")).setString(table.isEmpty() ? S("A") : table);
    fromPos("ID_CENTROCUSTO", "ID_CENTROCUSTO");
    fromPos("ID_CONTA_RECEITA", "ID_CONTA_RECEITA");
    fromPos("ID_CONTA_CREDITO", "ID_CONTA_CREDITO");
    // A sale needs a stock to take goods from, so without one at the point of sale the current row
    // of tblEstoques is used. In both cases the ID_ESTOQUE_VENDA copied by newSale is replaced.
    if (hasKey(pos, S("ID_ESTOQUE")))
        fromPos("ID_ESTOQUE", "ID_ESTOQUE");
    else
        sale.field(S("ID_ESTOQUE")).setValue(CurrentValue(tblEstoques, S("ID_ESTOQUE")));
    // The default customer is optional. With none set, the field is left as it was instead of
    // being cleared.
    if (hasKey(pos, S("ID_CLIENTE")))
        fromPos("ID_CLIENTE", "ID_CLIENTE");
}

// Runs at each post of a sale, new or edited. The list of orders is rebuilt every time, while the
// number is drawn only once, so editing a stored sale keeps its number and series.
bool dtmStore::postSale(Dataset& sale)
{
    QString orders;
    if (tblVendasPedidos.isActive()) {
        // Orders 101 and 102 build "101/102/", and the chop then removes the last slash to give
        // "101/102". With no orders the text is empty and chop has nothing to remove. With
        // tblVendasPedidos closed, the field is emptied as well.
        for (bool more = tblVendasPedidos.first(); more; more = tblVendasPedidos.next())
            orders += tblVendasPedidos.field(QStringLiteral("CD_PEDIDO")).asString() + QLatin1Char('/');
        orders.chop(1);
        // The loop ended past the last order, so the list is put back on its first row for the
        // window showing it.
        tblVendasPedidos.first();
    }
    sale.field(QStringLiteral("TX_PEDIDOS")).setString(orders);

    if (sale.field(QStringLiteral("CD_VENDA")).asString().isEmpty()) {
        const QVariant series = CurrentValue(tblSeries, QStringLiteral("ID_SERIE"));
        // Each series counts on its own. Series 1 uses the counter STR_VENDAS_001 and series 12
        // uses STR_VENDAS_012. A sale posted while tblSeries has no current row falls to
        // STR_VENDAS_000, since an empty value converts to 0.
        const QString numbering = QStringLiteral("STR_VENDAS_") + FormatFloat(QStringLiteral("000"), series.toDouble());
        LastDocumentNumber = m_sistema.NextDocumentNumber(numbering);
        if (!LastDocumentNumber.isEmpty())
            sale.field(QStringLiteral("CD_VENDA")).setString(LastDocumentNumber);
        // Stored together with the number, from the same value that chose the counter, so the
        // sale's series and number belong together even if tblSeries moves later.
        sale.field(QStringLiteral("ID_SERIE")).setValue(series);
    }
    return true;
}

// Starts an item from the product tblProdutos is standing on, so that list must be positioned
// before the append. The tax codes come partly from the configuration and partly from the product.
void dtmStore::newSaleItem(Dataset& item)
{
    const Dataset& product = tblProdutos;
    const Dataset& configuration = tblConfiguracao;
    copy(item, QStringLiteral("ID_PRODUTO"), product);
    copy(item, QStringLiteral("ID_VENDEDOR"), tblVendas);

    // CD_CST passes through three values here; the last copy is the one that
    // stays (the NFC-e checks expect the product's three-digit code).
    if (isFlag(configuration, QStringLiteral("TP_NFE_CRT"), "3") && isYes(tblCfop, QStringLiteral("TP_EXPORTACAO")))
        item.field(QStringLiteral("CD_CST")).setString(QStringLiteral("041"));
    const QString productCst = CurrentText(product, QStringLiteral("CD_CST"));
    // Only a three-character code can be split. "060" gives CD_ORIGEM "0" and CD_CST "60"; the
    // last copy below replaces CD_CST, but CD_ORIGEM stays as set here. With a code of another
    // length CD_ORIGEM isn't touched.
    if (productCst.size() == 3) {
        item.field(QStringLiteral("CD_ORIGEM")).setString(productCst.left(1));
        item.field(QStringLiteral("CD_CST")).setString(productCst.mid(1, 2));
    }
    copy(item, QStringLiteral("CD_IPI_CST"), configuration, QStringLiteral("CD_IPI"));
    copy(item, QStringLiteral("CD_PIS_CST"), configuration, QStringLiteral("CD_PIS"));
    copy(item, QStringLiteral("CD_COFINS_CST"), configuration, QStringLiteral("CD_COFINS"));
    copy(item, QStringLiteral("CD_NCM"), product, QStringLiteral("CD_CLASSIFICACAO_FISCAL"));
    copy(item, QStringLiteral("CD_CSOSN"), product);
    copy(item, QStringLiteral("CD_CST"), product, QStringLiteral("CD_SITUACAO_TRIBUTARIA"));

    showProduct(item);
    // Comes last on purpose: tracking begins with the defaults already in the row, so only later
    // changes of quantity, price and the like count as edits.
    m_itemTaxes.startEditing(item);
}

// Derives the item's kind just before it is stored. A quantity of 2 gives V; 0 and -2 both give D.
// If the current CFOP row has TP_NF equal to E, the kind is E whatever the quantity, since that
// test comes second. The kind is also the first sort key of the sale's items.
bool dtmStore::postSaleItem(Dataset& item)
{
    QString kind = item.field(QStringLiteral("NR_QUANTIDADE")).asFloat() > 0 ? QStringLiteral("V") : QStringLiteral("D");
    if (isFlag(tblCfop, QStringLiteral("TP_NF"), "E"))
        kind = QStringLiteral("E");
    item.field(QStringLiteral("TP_PRODUTO")).setString(kind);
    showProduct(item);
    return true;
}

// Fills a new receivable from the current sale. The sale should have been posted by then: its
// number is drawn on post, and TX_DESCRICAO would otherwise carry only the prefix.
void dtmStore::newSaleReceivable(Dataset& receivable)
{
    const Dataset& sale = tblVendas;
    const QVariant customer = sale.value(QStringLiteral("ID_CLIENTE"));
    if (m_modules.controller && !customer.isNull()) {
        const Dataset& customers = m_modules.controller->tblClientes;
        const QString key = QStringLiteral("ID_CLIENTE");
        // Looking up the key itself tells a customer that isn't in the list from one that is there
        // without an account. In the first case ID_CONTA_DEBITO isn't touched; in the second it is
        // set to empty.
        if (!customers.lookup(key, {customer}, key).isNull())
            receivable.field(QStringLiteral("ID_CONTA_DEBITO"))
                .setValue(customers.lookup(key, {customer}, QStringLiteral("ID_PLANOCONTA")));
    }
    // Ties the receivable to its sale: the select of tblVendasRecebimentos finds it again by this
    // value together with TP_LANCAMENTO.
    copy(receivable, QStringLiteral("ID_LANCAMENTO"), sale, QStringLiteral("ID_VENDA"));
    copy(receivable, QStringLiteral("ID_CONTA_CREDITO"), sale);
    copy(receivable, QStringLiteral("ID_CONTA_RECEITA"), sale);
    copy(receivable, QStringLiteral("ID_CENTROCUSTO"), sale);
    // Debit and credit sides both start with the sale's single payment method.
    copy(receivable, QStringLiteral("ID_FORMA_DEBITO"), sale, QStringLiteral("ID_FORMARECEBIMENTO"));
    copy(receivable, QStringLiteral("ID_FORMA_CREDITO"), sale, QStringLiteral("ID_FORMARECEBIMENTO"));
    copy(receivable, QStringLiteral("ID_TIPODOCUMENTO"), sale);
    copy(receivable, QStringLiteral("DT_LANCAMENTO"), sale, QStringLiteral("DT_VENDA"));
    const bool cashDate = !sale.field(QStringLiteral("DT_CAIXA")).isNull();
    // The cash date is preferred as issue date, so a counter sale's receivable falls on its cash
    // day. Sales without one, such as those not started by StartSale, use the sale date.
    copy(receivable, QStringLiteral("DT_EMISSAO"), sale, cashDate ? QStringLiteral("DT_CAIXA") : QStringLiteral("DT_VENDA"));
    receivable.field(QStringLiteral("TX_DESCRICAO")).setString(SaleOrigin + sale.field(QStringLiteral("CD_VENDA")).asString());

    // Fallback for a sale that has no credit account. STORE takes it from the configuration and
    // PDV from the point of sale; other modules leave it empty.
    if (receivable.field(QStringLiteral("ID_CONTA_CREDITO")).isNull()) {
        if (m_sistema.ModuleName == QLatin1String("STORE"))
            copy(receivable, QStringLiteral("ID_CONTA_CREDITO"), tblConfiguracao);
        else if (isPdv())
            copy(receivable, QStringLiteral("ID_CONTA_CREDITO"), tblPontosVenda);
    }
}

// Updates the code and description held in the item's row after its product changed, without
// another query. It changes `item` only; tblProdutos is searched, not moved, so the product the
// user stands on stays current.
void dtmStore::showProduct(Dataset& item) const
{
    const QVariant id = item.value(QStringLiteral("ID_PRODUTO"));
    const QString key = QStringLiteral("ID_PRODUTO");
    // The key is looked up first so that "not found" isn't confused with a product whose
    // description is empty. Overwriting without this test would blank the joined texts of products
    // that OpenProductList left out, such as inactive ones.
    if (id.isNull() || tblProdutos.lookup(key, {id}, key).isNull())
        return; // not in the list: the joined values stay
    item.field(QStringLiteral("CD_PRODUTO")).setValue(tblProdutos.lookup(key, {id}, QStringLiteral("CD_PRODUTO")));
    item.field(QStringLiteral("TX_PRODUTO")).setValue(tblProdutos.lookup(key, {id}, QStringLiteral("TX_DESCRICAO")));
}

// ---------------------------------------------------------------------------
// Operations

bool dtmStore::UpdateOrderInvoicingState()
{
    if (!tblPedidos.isActive() || tblPedidos.isEmpty())
        return false;
    const int items = tblPedidosProdutos.recordCount();
    int invoiced = 0;
    for (bool more = tblPedidosProdutos.first(); more; more = tblPedidosProdutos.next()) {
        if (tblPedidosProdutos.field(QStringLiteral("ID_VENDA")).asInteger() != 0)
            ++invoiced;
    }
    if (!tblPedidos.edit())
        return false;
    QString state;
    // The order of the three tests matters, as a later one overrides an earlier one. Of 3 items, 2
    // invoiced give P and 3 give T. None invoiced first gives P and then A. An order without items
    // matches T, since 0 equals 0, and the last test turns it into A.
    if (invoiced < items)
        state = QStringLiteral("P");
    if (invoiced == items)
        state = QStringLiteral("T");
    if (invoiced == 0)
        state = QStringLiteral("A");
    tblPedidos.field(QStringLiteral("TP_SITUACAO")).setString(state);
    return tblPedidos.post();
}

// Undoes the billing of a sale: its items are released and the affected customer orders get their
// state again. The orders are read before the update because afterwards no item names the sale any
// more and they couldn't be found. DISTINCT keeps an order with several items from being
// recomputed repeatedly.
bool dtmStore::FreeBilledItems(int saleId)
{
    Connection& db = m_sistema.connection();
    const std::optional<ResultRows> orders =
        db.select(QStringLiteral("SELECT DISTINCT ID_PEDIDO FROM STR_PEDIDOS_PRODUTOS WHERE ID_VENDA = ?"), {saleId});
    if (!orders)
        return false;
    // In the order of the question marks in the update: user, time, then the sale to match. Built
    // once, so both tables get the same time.
    const QVariantList stamps = {m_sistema.CurrentUserId, Clock::instance().now(), saleId};
    for (const QString& table : {QStringLiteral("STR_PEDIDOS_PRODUTOS"), QStringLiteral("SRV_ORDENS_PRODUTOS")}) {
        if (!db.execute(QStringLiteral("UPDATE %1 SET ID_VENDA = NULL, ID_USUARIO = ?, DT_ATUALIZACAO = ? "
                                       "WHERE ID_VENDA = ?")
                            .arg(table),
                        stamps))
            return false;
    }
    // A sale that billed no customer order needs no recomputing, so tblPedidos is neither opened
    // nor refreshed for it.
    if (orders->isEmpty())
        return true;
    // The list may have been opened long ago or not at all; it must hold current rows before
    // locate searches it. This leaves tblPedidos open and standing on the last order recomputed.
    if (!(tblPedidos.isActive() ? tblPedidos.refresh() : tblPedidos.open()))
        return false;
    for (const QVariantList& row : orders->rows) {
        if (row.value(0).isNull() || !tblPedidos.locate(QStringLiteral("ID_PEDIDO"), row.value(0)))
            continue; // an item of no order: nothing to recompute
        // The updates went straight to the database, so item rows already loaded still name the
        // sale. If locate stays on the same order, nothing else would reload them, and
        // UpdateOrderInvoicingState would count them as invoiced.
        if (!tblPedidosProdutos.refresh() || !UpdateOrderInvoicingState())
            return false;
    }
    return true;
}

// The two parts are joined as they stand, so the separator has to come from one of them.
QString dtmStore::SaleActionLogPath()
{
    return Paths::ExeDir() + SaleActionLog::FileName;
}

// Describes the sale tblVendas is on, so call it while that row is still current. The
// salesperson's name is looked up in tblVendedores, and a sale without one is logged with an empty
// name. In the call from newSale the sale's number is not yet drawn. The caller must check the
// returned status: nothing is shown here when the write fails.
FileStatus dtmStore::LogSaleAction(const QString& action)
{
    const QVariant salesperson = CurrentValue(tblVendas, QStringLiteral("ID_VENDEDOR"));
    const QString name = salesperson.isNull()
                             ? QString()
                             : tblVendedores.lookup(QStringLiteral("ID_VENDEDOR"), {salesperson}, QStringLiteral("TX_NOME")).toString();
    const QString line = SaleActionLog::FormatLine(Clock::instance().now(),
                                                   CurrentText(tblVendas, QStringLiteral("CD_VENDA")),
                                                   CurrentText(tblVendas, QStringLiteral("CD_NFCE")), name, action);
    return SaleActionLog(SaleActionLogPath(), m_sistema.installation().scrambler).append(line);
}

// Prepares the datasets for ringing up sales. The selects must be replaced before tblVendas is
// opened, because its details open with it and would otherwise run the earlier selects. The series
// list comes first, as postSale takes the numbering from its current row. A failure stops the
// sequence and leaves open what was already opened.
bool dtmStore::OpenSaleDatasets()
{
    if (!tblSeries.open() || !tblIndicacoes.open())
        return false;
    tblVendas.setSql(SaleEntrySql);
    tblVendasProdutos.setSql(
        itemsWithProductSql(QStringLiteral("STR_VENDAS_PRODUTOS"), QStringLiteral("ID_VENDA"), kSaleItemsOrder));
    // A scan reads back the item it posted, not the whole sale.
    tblVendasProdutos.setRowSql(itemsWithProductSql(QStringLiteral("STR_VENDAS_PRODUTOS"), QStringLiteral("ID_ITEM")));
    // Gives the order in terms of the result's columns, matching kSaleItemsOrder, so that a row
    // read back alone can still be placed among the others.
    tblVendasProdutos.setSelectOrder(QStringLiteral("TP_PRODUTO;CD_PRODUTO"));
    // Opening a master opens its details for its current row.
    return tblVendas.open() && tblPedidos.open();
}

// Three answers: true, false, or nothing when the query failed. Testing the optional itself only
// tells whether the database answered, so the caller must look at the value inside before passing
// it to OpenProductList.
std::optional<bool> dtmStore::HasProductsPerStock()
{
    const auto count = m_sistema.connection().selectValue(
        QStringLiteral("SELECT COUNT(*) AS NR_QUANTIDADE FROM STR_PRODUTOS WHERE TP_ESTOQUE = 'S' "));
    if (!count)
        return std::nullopt;
    return count->toInt() > 0;
}

// Lists active products by description. With `perStock`, a product marked TP_ESTOQUE 'S' appears
// only if it has a row for the point of sale's stock; the others appear everywhere. The IS NULL
// test is needed because in SQL a null compared with <> is not true, and unmarked products would
// drop out. EXISTS lists a product once even if several stock rows match.
bool dtmStore::OpenProductList(bool perStock)
{
    if (perStock) {
        tblProdutos.setSql(QStringLiteral(
            "SELECT * FROM STR_PRODUTOS WHERE TP_SITUACAO = 'A' AND (TP_ESTOQUE IS NULL OR TP_ESTOQUE <> 'S' "
            "OR EXISTS (SELECT 1 FROM STR_PRODUTOS_ESTOQUES WHERE STR_PRODUTOS_ESTOQUES.ID_PRODUTO = STR_PRODUTOS.ID_PRODUTO "
            "AND STR_PRODUTOS_ESTOQUES.ID_ESTOQUE = :ID_ESTOQUE)) ORDER BY TX_DESCRICAO"));
        // Set after setSql, since the parameter belongs to the new select. The point of sale must
        // be open on its row, and a later change of its stock needs this method to be called
        // again.
        tblProdutos.setParam(QStringLiteral("ID_ESTOQUE"), tblPontosVenda.value(QStringLiteral("ID_ESTOQUE")));
    } else {
        // When no product is marked 'S', the longer select would return the same rows, so this one
        // spares the database the subselect.
        tblProdutos.setSql(QStringLiteral("SELECT * FROM STR_PRODUTOS WHERE TP_SITUACAO = 'A' ORDER BY TX_DESCRICAO"));
    }
    return tblProdutos.open() && tblAcabamentos.open();
}

// The same scheme as for products: active salespeople with TP_PDV other than 'S', or null, appear
// at all points of sale, and those marked 'S' only where STR_VENDEDORES_PDV links them to this
// one. tblVendedores also supplies the names of salespeople and managers on sales and in the
// action log.
bool dtmStore::OpenSalespeopleList()
{
    tblVendedores.setSql(QStringLiteral(
        "SELECT * FROM STR_VENDEDORES WHERE TP_SITUACAO = 'A' AND (TP_PDV IS NULL OR TP_PDV <> 'S' "
        "OR EXISTS (SELECT 1 FROM STR_VENDEDORES_PDV WHERE STR_VENDEDORES_PDV.ID_VENDEDOR = STR_VENDEDORES.ID_VENDEDOR "
        "AND STR_VENDEDORES_PDV.ID_PONTOVENDA = :ID_PONTOVENDA)) ORDER BY TX_NOME"));
    tblVendedores.setParam(QStringLiteral("ID_PONTOVENDA"), tblPontosVenda.value(QStringLiteral("ID_PONTOVENDA")));
    return tblVendedores.open();
}

} // namespace pdv
