#include "StoreFixture.h"

namespace pdv::test {
namespace {

using StoreStartupRepairsTest = StoreFixture;

TEST_F(StoreStartupRepairsTest, AnEmptyDatabaseGetsSeriesA1AndTheFiveProductTypes)
{
    // SetUp started the module once on the fresh database.
    const auto series = sistema->connection().select(QStringLiteral("SELECT * FROM STR_SERIES"));
    ASSERT_EQ(series->rows.size(), 1);
    EXPECT_EQ(series->value(0, QStringLiteral("CD_SERIE")).toString(), QStringLiteral("A-1"));
    EXPECT_EQ(series->value(0, QStringLiteral("TP_SITUACAO")).toString(), QStringLiteral("A"));
    EXPECT_EQ(series->value(0, QStringLiteral("ID_SERIE")).toInt(), 1);
    EXPECT_EQ(series->value(0, QStringLiteral("ID_USUARIO")).toInt(), 1);

    const auto types = sistema->connection().select(QStringLiteral("SELECT TX_DESCRICAO, TP_SITUACAO FROM STR_TIPOS ORDER BY ID_TIPO"));
    QStringList names;
    for (int row = 0; row < types->rows.size(); ++row) {
        names << types->value(row, QStringLiteral("TX_DESCRICAO")).toString();
        EXPECT_EQ(types->value(row, QStringLiteral("TP_SITUACAO")).toString(), QStringLiteral("A"));
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Revenda"), QStringLiteral("Fabricado"), QStringLiteral("Matéria-Prima"),
                                  QStringLiteral("Componente"), QStringLiteral("Consumo")}));
    EXPECT_FALSE(store->tblSeries.isActive());
    EXPECT_FALSE(store->tblTipos.isActive());
}

TEST_F(StoreStartupRepairsTest, ASecondStartAddsNothing)
{
    ASSERT_TRUE(store->Start());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM STR_SERIES")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM STR_TIPOS")), 5);
}

TEST_F(StoreStartupRepairsTest, NewProductTypesGoToTheProductsOfTheirKind)
{
    ASSERT_TRUE(sql(QStringLiteral("DELETE FROM STR_TIPOS")));
    struct Case {
        const char* kind; // TP_PRODUTO; null for none
        const char* type; // expected type; null: the product keeps no type
    } cases[] = {{"R", "Revenda"},   {nullptr, "Revenda"},  {"F", "Fabricado"}, {"M", "Matéria-Prima"},
                 {"C", "Componente"}, {"S", "Consumo"},     {"X", nullptr}};
    std::vector<int> products;
    for (const Case& c : cases)
        products.push_back(addProduct(QString::number(products.size() + 1), QString(), 1.0,
                                      {{"TP_PRODUTO", c.kind ? QVariant(QString::fromUtf8(c.kind)) : QVariant()}}));

    ASSERT_TRUE(store->Start());

    for (size_t i = 0; i < std::size(cases); ++i) {
        const QVariant type = value(QStringLiteral("SELECT T.TX_DESCRICAO FROM STR_PRODUTOS P LEFT JOIN STR_TIPOS T "
                                                   "ON T.ID_TIPO = P.ID_TIPO WHERE P.ID_PRODUTO = ?"),
                                    {products[i]});
        const char* kind = cases[i].kind ? cases[i].kind : "null";
        if (cases[i].type) {
            EXPECT_EQ(type.toString(), QString::fromUtf8(cases[i].type)) << kind;
        } else {
            EXPECT_TRUE(type.isNull()) << kind;
        }
    }
}

TEST_F(StoreStartupRepairsTest, EmptyFlagsAndSeriesAreFilledAndSetOnesKept)
{
    ASSERT_TRUE(insert(QStringLiteral("STR_CONFIGURACAO"), {{"ID_CONFIGURACAO", 1}}));
    ASSERT_TRUE(insert(QStringLiteral("STR_CONFIGURACAO"), {{"ID_CONFIGURACAO", 2}, {"TP_APLICACAO", QStringLiteral("R")}}));
    ASSERT_TRUE(insert(QStringLiteral("STR_VENDAS"), {{"ID_VENDA", 1}}));
    ASSERT_TRUE(insert(QStringLiteral("STR_VENDAS"), {{"ID_VENDA", 2}, {"ID_SERIE", 2}}));
    ASSERT_TRUE(insert(QStringLiteral("STR_PONTOSVENDA"), {{"ID_PONTOVENDA", 1}}));
    ASSERT_TRUE(insert(QStringLiteral("STR_PONTOSVENDA"), {{"ID_PONTOVENDA", 2}, {"TP_VENDA_INICIO", QStringLiteral("C")}}));

    ASSERT_TRUE(store->Start());

    struct Case {
        const char* table;
        const char* column;
        const char* key;
        int id;
        QVariant expected;
    } cases[] = {
        {"STR_CONFIGURACAO", "TP_APLICACAO", "ID_CONFIGURACAO", 1, QStringLiteral("C")},
        {"STR_CONFIGURACAO", "TP_APLICACAO", "ID_CONFIGURACAO", 2, QStringLiteral("R")},
        {"STR_VENDAS", "ID_SERIE", "ID_VENDA", 1, 1},
        {"STR_VENDAS", "ID_SERIE", "ID_VENDA", 2, 2},
        {"STR_PONTOSVENDA", "TP_VENDA_INICIO", "ID_PONTOVENDA", 1, QStringLiteral("B")},
        {"STR_PONTOSVENDA", "TP_VENDA_INICIO", "ID_PONTOVENDA", 2, QStringLiteral("C")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stored(QString::fromLatin1(c.table), QString::fromLatin1(c.column), QString::fromLatin1(c.key), c.id)
                      .toString(),
                  c.expected.toString())
            << c.table << " " << c.id;
}

TEST_F(StoreStartupRepairsTest, OldCounterNamesAreRenamedWithoutGivingAKeyTwice)
{
    struct Case {
        const char* what;
        QVariant oldValue; // null: no row under the old name
        QVariant newValue; // null: no row under the new name
        int expected;      // the new counter afterwards
    } cases[] = {
        {"only the old name", 40, QVariant(), 40},
        {"both, the old higher", 40, 12, 40},
        {"both, the new higher", 12, 40, 40},
        {"only the new name", QVariant(), 40, 40},
    };
    const std::pair<QString, QString> renames[] = {{QStringLiteral("STR_ORCAMENTO"), QStringLiteral("STR_ORCAMENTOS")},
                                                   {QStringLiteral("STR_ESTOQUE"), QStringLiteral("STR_ESTOQUES")}};
    for (const Case& c : cases) {
        for (const auto& [from, to] : renames) {
            ASSERT_TRUE(sql(QStringLiteral("DELETE FROM SIS_CODIGOS WHERE TX_TABELA IN (?, ?)"), {from, to}));
            if (!c.oldValue.isNull()) {
                ASSERT_TRUE(insert(QStringLiteral("SIS_CODIGOS"), {{"TX_TABELA", from}, {"ID_CODIGO", c.oldValue}}));
            }
            if (!c.newValue.isNull()) {
                ASSERT_TRUE(insert(QStringLiteral("SIS_CODIGOS"), {{"TX_TABELA", to}, {"ID_CODIGO", c.newValue}}));
            }
        }
        ASSERT_TRUE(store->Start()) << c.what;
        for (const auto& [from, to] : renames) {
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SIS_CODIGOS WHERE TX_TABELA = '%1'").arg(from)), 0)
                << c.what;
            EXPECT_EQ(sistema->NextKey(to), c.expected + 1) << c.what << " " << to.toStdString();
        }
    }
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(StoreStartupRepairsTest, AFailedRepairStopsTheStartAndKeepsTheStepsBefore)
{
    ASSERT_TRUE(insert(QStringLiteral("STR_VENDAS"), {{"ID_VENDA", 1}}));
    // The last repair meets an engine error.
    ASSERT_TRUE(insert(QStringLiteral("STR_PONTOSVENDA"), {{"ID_PONTOVENDA", 1}}));
    ASSERT_TRUE(sql(QStringLiteral("CREATE EXCEPTION E_TESTE_FALHA 'falha de teste'")));
    ASSERT_TRUE(sql(QStringLiteral("CREATE TRIGGER T_TESTE_FALHA FOR STR_PONTOSVENDA BEFORE UPDATE AS "
                                   "BEGIN EXCEPTION E_TESTE_FALHA; END")));
    EXPECT_FALSE(store->Start());
    EXPECT_FALSE(dialogs.shown().empty()); // the engine error went to the error handler
    EXPECT_EQ(stored(QStringLiteral("STR_VENDAS"), QStringLiteral("ID_SERIE"), QStringLiteral("ID_VENDA"), 1).toInt(), 1);
}

} // namespace
} // namespace pdv::test
