/*
 * Holds the fixed catalogue that drives an import: each entry ties a data file to its table, key
 * column, format, preparation step and choice of columns. FolderImport walks the entries in order,
 * and TableMerge builds its SQL from an entry's table, key and column lists. The point of sale's
 * entry is defined once and serves both the identity check and the end of the list. Both objects
 * are built on first use and stay constant afterwards.
 */
#include "ImportFiles.h"

namespace pdv {

namespace {

// Splits a comma list into column names without trimming them. "ID_ITEM, ID_PRODUTO" would give "
// ID_PRODUTO" with its blank, which TableMerge's exact comparison with trimmed header names could
// not match.
QStringList names(const char* list)
{
    // Empty parts are dropped, so a stray comma at the end adds no nameless column. A comma
    // missing between two joined literals does harm: "TX_CIDADE" "TX_ESTADO" would become the
    // single name TX_CIDADETX_ESTADO.
    return QString::fromLatin1(list).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

} // namespace

// The order carries meaning: produtos.dat must precede produtos_estoques.dat, because FolderImport
// takes the second only after it has seen the first, and the point of sale comes last. The
// preparation step decides what happens to local rows the file doesn't mention. Sellers and
// products keep such rows with TP_SITUACAO 'I', the two DeleteAll tables lose them, and the
// remaining tables leave them untouched.
const std::vector<ImportFile>& ImportFile::receivedFiles()
{
    using F = ReceivedTable::Format;
    using B = Before;
    // Values follow the member order of ImportFile, and the last two are both string lists: first
    // the columns to take, then the exceptions. Swapping them still compiles but reverses the
    // meaning. For vendedores.dat, {} followed by TL_OBSERVACOES takes every column except that
    // one. Exceptions count only while the first list is empty. Names must be in upper case, since
    // TableMerge upper-cases the received headers before comparing. A column left out keeps its
    // local value when an existing row is updated.
    static const std::vector<ImportFile> files{
        {QStringLiteral("centroscusto.dat"), QStringLiteral("Importando Centro de Custos..."),
         QStringLiteral("CTR_CENTROSCUSTO"), QStringLiteral("ID_CENTROCUSTO"), F::Text, B::Nothing,
         names("ID_CENTROCUSTO,TP_CENTROCUSTO,CD_CENTROCUSTO,CD_CLASSIFICACAO,TX_TITULO,TX_ENDERECO,TX_BAIRRO,TX_CIDADE,"
               "TX_ESTADO,TX_CEP,TP_CUSTO,TP_CONTABILIZAR,TP_ACESSO,TP_SITUACAO,TP_APROPRIACAO,ID_CONTA_RATEIO,"
               "ID_CONTA_DESPESA,DT_ABERTURA,DT_ENCERRAMENTO,TP_PADRAO,ID_USUARIO,DT_ATUALIZACAO,TX_NOME,TX_TELEFONE,"
               "TX_CNPJ,TX_IE,DT_EXPORTACAO,DT_IMPORTACAO"),
         {}},
        {QStringLiteral("formas.dat"), QStringLiteral("Importando Formas de Recebimento..."),
         QStringLiteral("CTR_FORMASRECEBIMENTO"), QStringLiteral("ID_FORMARECEBIMENTO"), F::Text, B::Nothing,
         names("ID_FORMARECEBIMENTO,TX_DESCRICAO,CD_FORMARECEBIMENTO,ID_PRAZORECEBIMENTO,ID_CONTA_RECEITA,"
               "PR_ADMINISTRACAO,ID_CONTA_DESPESA,ID_CONTA_CREDITO,ID_CONTA_CORRENTE,TP_SITUACAO,TP_PADRAO,ID_USUARIO,"
               "DT_ATUALIZACAO,PR_DESCONTO,VL_MINIMO,VL_MAXIMO,TP_IMPRESSAO,TP_CLIENTE"),
         {}},
        {QStringLiteral("prazos.dat"), QStringLiteral("Importando Prazos de Recebimento..."),
         QStringLiteral("CTR_PRAZOSRECEBIMENTO"), QStringLiteral("ID_PRAZORECEBIMENTO"), F::Text, B::Nothing, {}, {}},
        {QStringLiteral("vendedores.dat"), QStringLiteral("Importando Vendedores..."), QStringLiteral("STR_VENDEDORES"),
         QStringLiteral("ID_VENDEDOR"), F::Text, B::Inactivate, {}, names("TL_OBSERVACOES")},
        {QStringLiteral("vendedores_pdv.dat"), QStringLiteral("Importando Vendedores por PDV..."),
         QStringLiteral("STR_VENDEDORES_PDV"), QStringLiteral("ID_ITEM"), F::Text, B::DeleteAll, {}, {}},
        {QStringLiteral("historico.dat"), QStringLiteral("Importando Histórico..."), QStringLiteral("STR_HISTORICO"),
         QStringLiteral("ID_HISTORICO"), F::Text, B::Nothing, {}, {}},
        {QStringLiteral("indicacoes.dat"), QStringLiteral("Importando Indicações..."), QStringLiteral("STR_INDICACOES"),
         QStringLiteral("ID_INDICACAO"), F::Text, B::Nothing, {}, {}},
        {QStringLiteral("estoques.dat"), QStringLiteral("Importando Estoques..."), QStringLiteral("STR_ESTOQUES"),
         QStringLiteral("ID_ESTOQUE"), F::Text, B::Nothing, {}, {}},
        {QStringLiteral("produtos.dat"), QStringLiteral("Importando Produtos..."), QStringLiteral("STR_PRODUTOS"),
         QStringLiteral("ID_PRODUTO"), F::Text, B::Inactivate, {},
         names("ID_TIPO,TP_ICMS_ISENTO,CD_CSOSN,CD_CEST,CD_CST")},
        {QStringLiteral("produtos_estoques.dat"), QStringLiteral("Importando Produtos por Estoque..."),
         QStringLiteral("STR_PRODUTOS_ESTOQUES"), QStringLiteral("ID_ITEM"), F::Text, B::DeleteAll,
         names("ID_ITEM,ID_PRODUTO,ID_ESTOQUE"), {}},
        {QStringLiteral("tabelas.dat"), QStringLiteral("Importando Configuração do Store..."),
         QStringLiteral("STR_CONFIGURACAO"), QStringLiteral("ID_CONFIGURACAO"), F::Text, B::Nothing,
         names("ID_CONFIGURACAO,TX_TABELA_A,TX_TABELA_B,TX_TABELA_C,TX_TABELA_D,TX_TABELA_E,TX_TABELA_F,"
               "ID_FUNCAO_VENDEDOR,ID_ESTOQUE_PEDIDO,ID_ESTOQUE_VENDA,ID_ESTOQUE_COMPRA,ID_COMISSAO,TP_TABELA,"
               "TP_CALCULO_PRECO,TP_ARREDONDAMENTO,NR_LINHAS_PEDIDO,NR_LINHAS_VENDA,TP_ESTOQUE_PERGUNTA,"
               "TP_ESTOQUE_NEGATIVO,TP_ESTOQUE_ZERADO,TP_LOTE_PERGUNTA,TP_LOTE_NEGATIVO,TP_LOTE_ZERADO,TP_COMPRAS_LOTE,"
               "TP_VENDAS_SIMPLES,TP_VENDAS_COMPLETA,TP_VENDAS_LOTE,TP_ORDEM_PRODUTOS,TP_FILTRO_PRODUTOS,PR_ICMS_VENDA,"
               "PR_IPI_VENDA,ID_USUARIO,DT_ATUALIZACAO,ID_CONTA_CREDITO,ID_CONTA_RECEITA,ID_CONTA_DEBITO,"
               "NR_CRIPTOGRAFIA,TX_PORTA_MATRICIAL,NR_LINHAS_CORTE"),
         {}},
        {QStringLiteral("planocontas.dat"), QStringLiteral("Importando Plano de Contas..."),
         QStringLiteral("CTR_PLANOCONTAS"), QStringLiteral("ID_PLANOCONTA"), F::Text, B::Nothing, {}, {}},
        {QStringLiteral("clientes.dat"), QStringLiteral("Importando Clientes..."), QStringLiteral("CTR_CLIENTES"),
         QStringLiteral("ID_CLIENTE"), F::Worksheet, B::Nothing, {},
         names("ID_FORNECEDOR,NR_TOTAL,NR_CLASSIFICACAO,NR_MESES_CORTESIA")},
        {QStringLiteral("configuracao_financeiro.dat"), QStringLiteral("Importando Configuração do Financeiro..."),
         QStringLiteral("CTR_CONFIGURACAO"), QStringLiteral("ID_CONFIGURACAO"), F::Text, B::Nothing,
         names("ID_CONFIGURACAO,CD_CONTA_ATIVO,CD_CONTA_PASSIVO,CD_CONTA_RECEITAS,CD_CONTA_DESPESAS,"
               "CD_CONTA_CONTASBANCARIAS,CD_CONTA_CONTASCAIXA,CD_CONTA_CLIENTES,CD_CONTA_FORNECEDORES,PR_JUROS,PR_MULTA,"
               "PR_DESCONTO_FIXO,PR_DESCONTO_DIA,TP_MENSAGEM_DESCONTO,ID_FORMARECEBIMENTO_CAIXA,"
               "ID_FORMARECEBIMENTO_CONCILIACAO,ID_FORMAPAGAMENTO_CHEQUE,ID_FORMAPAGAMENTO_CAIXA,"
               "ID_FORMAPAGAMENTO_INTERNET,ID_FORMAPAGAMENTO_CONCILIACAO,ID_DESPESAS_CONCILIACAO,"
               "ID_RECEITAS_CONCILIACAO,ID_USUARIO,DT_ATUALIZACAO"),
         {}},
        pointOfSaleFile(),
    };
    return files;
}

// receivedFiles() calls this while building its own list and stores a copy, so a change here
// reaches both the identity check and the merge.
const ImportFile& ImportFile::pointOfSaleFile()
{
    // The two mail port columns are left out, so a merge doesn't touch the ports already stored
    // for this counter. The key named here is also the column checkIdentity looks for in the
    // header.
    static const ImportFile file{QStringLiteral("configuracao_pdv.dat"), QStringLiteral("Importando Configuração do PDV..."),
                                 QStringLiteral("STR_PONTOSVENDA"), QStringLiteral("ID_PONTOVENDA"),
                                 ReceivedTable::Format::Worksheet, Before::Nothing, {},
                                 names("TX_EMAIL_POP_PORTA,TX_EMAIL_SMTP_PORTA")};
    // The static object lives until the program ends, so callers may keep the reference.
    return file;
}

} // namespace pdv
