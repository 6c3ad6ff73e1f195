/*
 * Holds the fixed list of data files of a day's export and builds the query that fills each of
 * them. An entry of dayFiles() joins a file name, a progress line, a table, its columns, a format
 * and a rule for choosing rows; select() turns table, columns and rule into SQL, with the exported
 * table always aliased T. Dates appear as "?" markers, so whoever runs a query must bind the day
 * and then the next day, except under the rule that takes all rows, which has no markers.
 */
#include "ExportFiles.h"

namespace pdv {

namespace {

// Names are not trimmed, so a blank after a comma would become part of a column name. Where a list
// spans several literals, each but the last must end with a comma, or the names on both sides of
// the break fuse into one.
QStringList names(const char* list)
{
    return QString::fromLatin1(list).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Sales of the day in the state given: parameters (day, next day).
QString salesOfDay(const char* states)
{
    // The range includes the first bound and excludes the second: with the day and the next day
    // bound, a sale at 23:59:59 belongs to the day and one at 00:00:00 to the next, so none is
    // counted twice. `states` is pasted into the SQL as it is, so it must be a list of quoted
    // literals from the code, such as 'E'.
    return QStringLiteral("SELECT V.ID_VENDA FROM STR_VENDAS V WHERE V.DT_VENDA >= ? AND V.DT_VENDA < ? "
                          "AND V.TP_SITUACAO IN (%1)")
        .arg(QLatin1String(states));
}

} // namespace

QString ExportFile::select() const
{
    QStringList qualified;
    for (const QString& c : columns)
        qualified << QStringLiteral("T.") + c;
    // With no column list the file follows the table's own columns and their order, and changes
    // whenever the table does.
    const QString list = columns.isEmpty() ? QStringLiteral("T.*") : qualified.join(QLatin1String(", "));
    const QString from = QStringLiteral("SELECT %1 FROM %2 T ").arg(list, table);
    // ORDER BY 1 sorts by the first selected column, so moving another name to the front of a
    // column list also changes the order of the rows.
    switch (rows) {
    case Rows::UpdatedThatDay:
        return from + QStringLiteral("WHERE T.DT_ATUALIZACAO >= ? AND T.DT_ATUALIZACAO < ? ORDER BY 1");
    case Rows::All:
        return from + QStringLiteral("ORDER BY 1");
    // This takes the states E and X, while the items and receivables below follow E alone: a sale
    // in state X goes out without its detail rows.
    case Rows::SalesOfDay:
        return from + QStringLiteral("WHERE T.DT_VENDA >= ? AND T.DT_VENDA < ? AND T.TP_SITUACAO IN ('E', 'X') ORDER BY 1");
    case Rows::SaleItems:
        return from + QStringLiteral("WHERE T.ID_VENDA IN (%1) ORDER BY T.ID_VENDA, T.ID_ITEM").arg(salesOfDay("'E'"));
    // Receivables are tied to a sale through ID_LANCAMENTO, which is compared with the sale's
    // ID_VENDA.
    case Rows::SaleReceivables:
        return from + QStringLiteral("WHERE T.ID_LANCAMENTO IN (%1) ORDER BY T.ID_LANCAMENTO, T.ID_RECEBIMENTO")
                          .arg(salesOfDay("'E'"));
    case Rows::TransfersOfDay:
        return from + QStringLiteral("WHERE T.DT_TRANSFERENCIA >= ? AND T.DT_TRANSFERENCIA < ? ORDER BY 1");
    // Items are chosen by the date of their transfer and not by their own DT_ATUALIZACAO, so an
    // item edited on another day still travels with its transfer. The range is the one used for
    // the transfers themselves, which keeps both files in step.
    case Rows::TransferItems:
        return from + QStringLiteral("WHERE T.ID_TRANSFERENCIA IN (SELECT S.ID_TRANSFERENCIA FROM STR_TRANSFERENCIAS S "
                                     "WHERE S.DT_TRANSFERENCIA >= ? AND S.DT_TRANSFERENCIA < ?) "
                                     "ORDER BY T.ID_TRANSFERENCIA, T.ID_ITEM");
    case Rows::CountsOfDay:
        return from + QStringLiteral("WHERE T.DT_INVENTARIO >= ? AND T.DT_INVENTARIO < ? ORDER BY 1");
    // Counts work like transfers: the parent's date decides, and sorting by parent and then item
    // keeps the lines of one count together.
    case Rows::CountItems:
        return from + QStringLiteral("WHERE T.ID_INVENTARIO IN (SELECT S.ID_INVENTARIO FROM STR_INVENTARIO S "
                                     "WHERE S.DT_INVENTARIO >= ? AND S.DT_INVENTARIO < ?) "
                                     "ORDER BY T.ID_INVENTARIO, T.ID_ITEM");
    }
    // Reached when no case matches, and then the whole table is selected without filter or order;
    // a new Rows value therefore needs its own case above.
    return from;
}

const std::vector<ExportFile>& ExportFile::dayFiles()
{
    using F = Format;
    using R = Rows;
    // The values are positional: file, progress line, table, columns, format, rows. Swapping two
    // of the three leading strings would still compile. Parents stand before their details, as
    // vendas.dat before vendas_produtos.dat. An empty {} in place of the names makes select() ask
    // for T.*.
    static const std::vector<ExportFile> files{
        {QStringLiteral("planocontas.dat"), QStringLiteral("Exportando Plano de Contas..."), QStringLiteral("CTR_PLANOCONTAS"),
         names("ID_PLANOCONTA,CD_CLASSIFICACAO,TX_TITULO,TP_ORIGEM,TP_CONTA,TP_GRUPO,TP_SITUACAO,ID_USUARIO,DT_ATUALIZACAO"),
         F::Text, R::UpdatedThatDay},
        {QStringLiteral("clientes.dat"), QStringLiteral("Exportando Clientes..."), QStringLiteral("CTR_CLIENTES"),
         names("ID_CLIENTE,ID_PLANOCONTA,TP_SITUACAO,TP_CLIENTE,CD_CLIENTE,TX_NOME,TX_ENDERECO,NR_NUMERO,TX_COMPLEMENTO,"
               "TX_BAIRRO,TX_CIDADE,CD_CIDADE,TX_ESTADO,TX_CEP,TP_COB_PRINCIPAL,TX_COB_ENDERECO,NR_COB_NUMERO,"
               "TX_COB_COMPLEMENTO,TX_COB_BAIRRO,TX_COB_CIDADE,TX_COB_ESTADO,TX_COB_CEP,TP_ENT_PRINCIPAL,TX_ENT_ENDERECO,"
               "NR_ENT_NUMERO,TX_ENT_COMPLEMENTO,TX_ENT_BAIRRO,TX_ENT_CIDADE,TX_ENT_ESTADO,TX_ENT_CEP,TX_CPF,TX_CI,TX_CNPJ,"
               "TX_IE,TX_TELEFONE,TX_CELULAR,DT_NASCIMENTO,DT_CADASTRO,DT_COMPRA,TL_OBSERVACOES_1,TL_OBSERVACOES_2,"
               "TX_PAI_NOME,TX_MAE_NOME,TX_EMAIL,TX_SENHA,TP_SPC,ID_CENTROCUSTO,ID_INDICACAO,ID_VENDEDOR,VL_LIMITE,"
               "VL_DISPONIVEL,ID_USUARIO,DT_ATUALIZACAO"),
         F::Worksheet, R::UpdatedThatDay},
        {QStringLiteral("clientes_comerciais.dat"), QStringLiteral("Exportando Clientes - Referências Comerciais..."),
         QStringLiteral("CTR_CLIENTES_COMERCIAIS"), {}, F::Worksheet, R::UpdatedThatDay},
        {QStringLiteral("clientes_bancos.dat"), QStringLiteral("Exportando Clientes - Referências Bancárias..."),
         QStringLiteral("CTR_CLIENTES_BANCOS"), {}, F::Worksheet, R::UpdatedThatDay},
        {QStringLiteral("indicacoes.dat"), QStringLiteral("Exportando Indicações..."), QStringLiteral("STR_INDICACOES"),
         names("ID_INDICACAO,PR_COMISSAO,TP_SITUACAO,TX_NOME,TX_ENDERECO,TX_BAIRRO,TX_CIDADE,TX_ESTADO,TX_CEP,TX_TELEFONE,"
               "TX_CELULAR,ID_CENTROCUSTO,ID_USUARIO,DT_ATUALIZACAO"),
         F::Text, R::All},
        {QStringLiteral("vendas.dat"), QStringLiteral("Exportando Vendas..."), QStringLiteral("STR_VENDAS"),
         names("ID_VENDA,TP_VENDA,CD_VENDA,DT_VENDA,DT_CAIXA,TP_SITUACAO,ID_CENTROCUSTO,ID_CONTA_RECEITA,ID_CLIENTE,"
               "ID_ESTOQUE,ID_GERENTE,ID_VENDEDOR,TP_TABELA,VL_SUBTOTAL,PR_DESCONTO,VL_DESCONTO,VL_TOTAL,VL_DEVOLUCAO,"
               "VL_RECEBIDO,VL_TROCO,VL_VALE,VL_FRETE,VL_VENDA,VL_COMISSAO,NR_ITENS,ID_FORMARECEBIMENTO,"
               "ID_PRAZORECEBIMENTO,ID_CONTA_CREDITO,ID_USUARIO,DT_ATUALIZACAO"),
         F::Worksheet, R::SalesOfDay},
        {QStringLiteral("vendas_produtos.dat"), QStringLiteral("Exportando Produtos Vendidos..."),
         QStringLiteral("STR_VENDAS_PRODUTOS"),
         names("ID_VENDA,ID_ITEM,ID_PRODUTO,NR_QUANTIDADE,TX_UNIDADE,VL_UNITARIO,PR_DESCONTO,VL_TOTAL,VL_VENDA,"
               "ID_VENDEDOR,ID_USUARIO,DT_ATUALIZACAO"),
         F::Text, R::SaleItems},
        {QStringLiteral("vendas_recebimentos.dat"), QStringLiteral("Exportando Recebimentos..."),
         QStringLiteral("CTR_RECEBIMENTOS"),
         names("ID_RECEBIMENTO,TP_RECEBIMENTO,TP_SITUACAO,TP_LANCAMENTO,ID_LANCAMENTO,ID_CENTROCUSTO,ID_FORMA_DEBITO,"
               "ID_FORMA_CREDITO,ID_CONTA_DEBITO,ID_CONTA_RECEITA,ID_CONTA_CREDITO,DT_VENCIMENTO,VL_DOCUMENTO,CD_DEBITO,"
               "DT_LANCAMENTO,DT_EMISSAO,DT_RECEBIMENTO,VL_RECEBIMENTO,CD_CREDITO,TX_BANCO,TX_AGENCIA,TX_CONTA,TX_CHEQUE,"
               "TX_EMITENTE,TX_DOCUMENTO,TX_CHEQUE_OBSERVACAO,NR_PARCELA,NR_PARCELAS,ID_USUARIO,DT_ATUALIZACAO"),
         F::Text, R::SaleReceivables},
        {QStringLiteral("transferencias.dat"), QStringLiteral("Exportando Transferências..."),
         QStringLiteral("STR_TRANSFERENCIAS"),
         names("ID_TRANSFERENCIA,CD_TRANSFERENCIA,DT_TRANSFERENCIA,ID_ESTOQUE_ENTRADA,ID_ESTOQUE_SAIDA,DT_ENTRADA,"
               "TP_SITUACAO,ID_USUARIO,DT_ATUALIZACAO"),
         F::Worksheet, R::TransfersOfDay},
        {QStringLiteral("transferencias_produtos.dat"), QStringLiteral("Exportando Transferências - Produtos..."),
         QStringLiteral("STR_TRANSFERENCIAS_PRODUTOS"),
         names("ID_TRANSFERENCIA,ID_ITEM,ID_PRODUTO,NR_QUANTIDADE,ID_USUARIO,DT_ATUALIZACAO"), F::Worksheet,
         R::TransferItems},
        {QStringLiteral("inventario.dat"), QStringLiteral("Exportando Inventário..."), QStringLiteral("STR_INVENTARIO"),
         names("ID_INVENTARIO,CD_INVENTARIO,DT_INVENTARIO,ID_ESTOQUE,ID_USUARIO,DT_ATUALIZACAO"), F::Worksheet,
         R::CountsOfDay},
        {QStringLiteral("inventario_produtos.dat"), QStringLiteral("Exportando Inventário - Produtos..."),
         QStringLiteral("STR_INVENTARIO_PRODUTOS"),
         names("ID_INVENTARIO,ID_ITEM,ID_PRODUTO,NR_CONTAGEM,ID_USUARIO,DT_ATUALIZACAO"), F::Worksheet, R::CountItems},
    };
    // The list is built on the first call and lives until the program ends, so references to its
    // entries stay valid.
    return files;
}

} // namespace pdv
