#pragma once

#include "DataModules.h"
#include "SaleItemTaxes.h"

#include "platform/db/Dataset.h"
#include "platform/text/FileStatus.h"

#include <QObject>
#include <QString>
#include <optional>

namespace pdv {

class dtmSistema;

// The store data module: the datasets of the store tables (STR_) and of the
// sale's receivables, and their rules. Every new row takes its key, fixed
// defaults and document date from the record-defaults pattern and every post
// its stamps; on top of that:
//
// - a new sale takes its defaults from the store configuration and the
//   point of sale, its fiscal message lines, and is logged as "Criou"; a
//   sale started at the counter (StartSale) then takes the point of sale's
//   own defaults, which win over the configuration's;
// - a sale is numbered at its first post per series ("STR_VENDAS_" + the
//   current series' ID_SERIE as "000") and keeps that number and series;
// - a new sale item takes the current product, the sale's salesperson and
//   the tax codes of the product and the configuration; its kind
//   (TP_PRODUTO) is set at every post; its tax amounts follow their sources
//   (SaleItemTaxes);
// - a new receivable of the sale takes the sale's accounts, forms, dates and
//   the customer's account;
// - a product-stock row without a stock is dropped at post.
//
// The rules copy from the current rows of other lists (configuration, point
// of sale, series, manufacturers, product types, products, CFOP); a list no
// window has opened gives empty values. Sale, order and counted items carry
// their product's CD_PRODUTO and TX_DESCRICAO (as TX_PRODUTO, read-only)
// joined in their select; a new or posted item takes them from the product
// list, so they show before the items are read again.
//
// Datasets of the other modules (customers, payment methods and terms,
// chart of accounts, cost centres) are reached through `modules`; the
// finance module is created before this one, so the looked-up texts that
// show its rows are wired here. Created once, after the finance module, and
// kept until the program ends; not thread-safe (user-interface thread).
class dtmStore : public QObject {
    Q_OBJECT

public:
    // `modules.sistema` must exist; `modules.controller` should (without it
    // the finance texts stay empty and receivables take no customer account).
    explicit dtmStore(DataModules& modules, QObject* parent = nullptr);
    ~dtmStore() override;

    // The start-up repairs of the database (StoreStartupRepairs). False when
    // one failed: the engine error went to the error handler and the module
    // must not be used.
    bool Start();

    // Recomputes TP_SITUACAO of the current order (tblPedidos) from its items
    // (tblPedidosProdutos): "A" when no item carries a sale, "T" when all do,
    // "P" otherwise, and posts it. False when the post failed (the order is
    // left in edit) or there is no current order.
    bool UpdateOrderInvoicingState();

    // Frees what the sale `saleId` billed so that it can be billed again:
    // the order items and service-order products whose ID_VENDA is the
    // sale's lose it (one statement each, values bound), and every order
    // touched gets its state again through UpdateOrderInvoicingState
    // (tblPedidos is read again for it). The service orders' own situation
    // is not the point of sale's to change. Runs inside the caller's
    // transaction when one is open. False at the first failure (the error
    // went to the error handler).
    bool FreeBilledItems(int saleId);

    // Appends a line for the current sale of tblVendas (its CD_VENDA, CD_NFCE
    // and the salesperson's name) with `action` to the sale action log in the
    // program's folder. On failure the log is unchanged and the status says
    // why.
    FileStatus LogSaleAction(const QString& action);
    // The log file: "sys86.dll" in the program's folder.
    static QString SaleActionLogPath();

    // "Iniciar Venda": appends the sale a cashier starts at the current
    // point of sale (tblPontosVenda), opening tblVendas when it is closed.
    // The insert defaults run first (configuration, see above); then the
    // point of sale's own values replace or add:
    //   - DT_CAIXA and DT_VENDA: its cash date;
    //   - ID_GERENTE and ID_VENDEDOR: its manager and salesperson, even
    //     empty ones (the logged-in employee is written first and lost);
    //   - TP_TABELA: its TP_TABELA_PADRAO, or "A" when that is empty;
    //   - ID_CENTROCUSTO, ID_CONTA_RECEITA, ID_CONTA_CREDITO: its own;
    //   - ID_ESTOQUE: its own, or the current stock row's when it has none;
    //   - ID_CLIENTE: its default customer, when it has one.
    // The sale is left in insert, not posted. False when the open or the
    // append failed (the error went to the error handler).
    bool StartSale();

    // ---- Opening the lists of the point of sale (main window) ----

    // The select of the sales dataset while a sale is entered: no row until
    // the new sale is appended.
    static const QString SaleEntrySql;
    // Opens the series, referrers, the sales dataset on SaleEntrySql with its
    // items, receivables and orders, and the orders with their items and
    // components. False at the first that failed.
    bool OpenSaleDatasets();
    // Whether any product keeps its stock per point of sale (TP_ESTOQUE 'S').
    // nullopt when the count failed.
    std::optional<bool> HasProductsPerStock();
    // Opens the product list: every active product, or, `perStock`, the
    // active products without stock control plus those with a stock row for
    // the current point of sale's ID_ESTOQUE.
    bool OpenProductList(bool perStock);
    // Opens the active salespeople who may sell at the current point of
    // sale: those not bound to points of sale (TP_PDV not 'S') and those
    // listed for its ID_PONTOVENDA.
    bool OpenSalespeopleList();

    // ---- Module state ----
    QString SaleOrigin;       // "B", "C" or empty: how the current sale started
    QString PointOfSaleMode;  // "LOJA" or "ADMINISTRATIVO"
    QString LastDocumentNumber; // code of the last numbered post

    // ---- Datasets ----
    Dataset tblConfiguracao;          // STR_CONFIGURACAO
    Dataset tblPontosVenda;           // STR_PONTOSVENDA; the current row is the point of sale
    Dataset tblEstoques;              // STR_ESTOQUES by TX_DESCRICAO
    Dataset tblProdutos;              // STR_PRODUTOS by TX_DESCRICAO (the point of sale's list)
    Dataset tblProdutosEstoques;      // stocks of the product, by ID_ESTOQUE
    Dataset tblProdutosLotes;         // lots of the product, by CD_LOTE
    Dataset tblProdutosSeries;        // serial numbers of the product and lot, by CD_SERIE
    Dataset tblProdutosAplicacoes;    // applications of the product, by TX_DESCRICAO
    Dataset tblProdutosLista;         // every STR_PRODUTOS row (components' texts)
    Dataset tblAcabamentos;           // STR_ACABAMENTOS by TX_DESCRICAO
    Dataset tblTipos;                 // STR_TIPOS by TX_DESCRICAO
    Dataset tblClasses;               // STR_CLASSES by TX_DESCRICAO
    Dataset tblGrupos;                // STR_GRUPOS by TX_DESCRICAO
    Dataset tblClassesGrupos;         // groups of the class, by TX_DESCRICAO
    Dataset tblFabricantes;           // STR_FABRICANTES by TX_NOME
    Dataset tblSeries;                // STR_SERIES by CD_SERIE, TX_DESCRICAO
    Dataset tblCfop;                  // STR_CFOP by CD_CFOP
    Dataset tblIcms;                  // STR_ICMS by TX_ESTADO
    Dataset tblHistorico;             // STR_HISTORICO by TX_DESCRICAO
    Dataset tblTransportadoras;       // STR_TRANSPORTADORAS by TX_NOME
    Dataset tblVendedores;            // STR_VENDEDORES by TX_NOME
    Dataset tblVendedoresPdv;         // points of sale of the salesperson
    Dataset tblIndicacoes;            // STR_INDICACOES by TX_NOME
    Dataset tblClientesMovimento;     // purchase lines of the finance module's customer
    Dataset tblVendas;                // STR_VENDAS by DT_VENDA, CD_VENDA
    Dataset tblVendasProdutos;        // items of the sale, with the product's CD_PRODUTO and TX_PRODUTO
    Dataset tblVendasComponentes;     // components of the sale item
    Dataset tblVendasRecebimentos;    // CTR_RECEBIMENTOS of the sale ('STR', 'R') by DT_VENCIMENTO
    Dataset tblVendasPedidos;         // orders whose items the sale invoiced
    Dataset tblVendasOrdens;          // service orders whose items the sale invoiced
    Dataset tblPedidos;               // STR_PEDIDOS by CD_PEDIDO
    Dataset tblPedidosProdutos;       // items of the order, with the product's CD_PRODUTO and TX_PRODUTO
    Dataset tblPedidosComponentes;    // components of the order item
    Dataset tblPedidosVendas;         // sales that invoiced the order's items
    Dataset tblTransferencias;        // STR_TRANSFERENCIAS by CD_TRANSFERENCIA
    Dataset tblTransferenciasProdutos; // items of the transfer
    Dataset tblInventario;            // STR_INVENTARIO by DT_INVENTARIO
    Dataset tblInventarioProdutos;    // counted items, with the product's CD_PRODUTO and TX_PRODUTO

private:
    void defineDatasets();
    void defineLookups();
    void installDefaults();

    // Rules of the sale, its items and receivables.
    void newSale(Dataset& sale);
    void counterSaleDefaults(Dataset& sale);
    bool postSale(Dataset& sale);
    void newSaleItem(Dataset& item);
    bool postSaleItem(Dataset& item);
    void newSaleReceivable(Dataset& receivable);
    // Copies the product's code and description into the joined display
    // columns of an item row, so that they show before the next read.
    void showProduct(Dataset& item) const;

    bool isPdv() const;

    DataModules& m_modules;
    dtmSistema& m_sistema;
    SaleItemTaxes m_itemTaxes;
};

} // namespace pdv
