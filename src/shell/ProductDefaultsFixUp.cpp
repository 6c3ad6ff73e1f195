/*
 * Fills null product columns with configured defaults by building an SQL script and running it on
 * the given connection. Absent defaults end the work before a runner is made.
 */
#include "shell/ProductDefaultsFixUp.h"

#include "platform/db/ScriptRunner.h"

namespace pdv {

namespace {

QString quoted(QString value)
{
    // Works on its own copy of the value: D'AGUA becomes 'D''AGUA'.
    return QLatin1Char('\'') + value.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

} // namespace

QString ProductDefaultsFixUp::Script(const ProductDefaults& defaults)
{
    // The four values go into one arg() call, which replaces all markers in a single pass; chained
    // calls would also replace a "%2" inside an earlier value.
    return QStringLiteral(
               "UPDATE STR_PRODUTOS SET CD_CLASSIFICACAO_FISCAL=%1 WHERE CD_CLASSIFICACAO_FISCAL IS NULL;\n"
               "UPDATE STR_PRODUTOS SET CD_SITUACAO_TRIBUTARIA=%2 WHERE CD_SITUACAO_TRIBUTARIA IS NULL;\n"
               "UPDATE STR_PRODUTOS SET CD_CSOSN=%3 WHERE CD_CSOSN IS NULL;\n"
               "UPDATE STR_PRODUTOS SET TX_UNIDADE_ESTOQUE=%4 WHERE TX_UNIDADE_ESTOQUE IS NULL;\n")
        .arg(quoted(defaults.ncm), quoted(defaults.cst), quoted(defaults.csosn), quoted(defaults.unit));
}

bool ProductDefaultsFixUp::Run(Connection& connection, const std::optional<ProductDefaults>& defaults)
{
    if (!defaults)
        return false;
    ScriptRunner runner(connection);
    runner.run(Script(*defaults), ScriptRunner::OnError::Ignore);
    return runner.statementsRun() > 0;
}

} // namespace pdv
