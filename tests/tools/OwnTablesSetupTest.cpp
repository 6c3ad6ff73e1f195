#include "SetupSandbox.h"

#include "data/DatabaseSchema.h"
#include "platform/db/ScriptRunner.h"

#include <gtest/gtest.h>

namespace pdv::test {
namespace {

// A shop database made before the point of sale had tables of its own (by
// the suite, or by an older installation tool) gets them from the
// installation tool, once, without anything else being touched.
TEST(OwnTablesSetupTest, AnOlderShopDatabaseReceivesThePointOfSalesOwnTables)
{
    SetupSandbox sandbox;
    sandbox.createDatabase(ScriptRunner::split(DatabaseSchema::shopScript()));
    for (const QString& table : DatabaseSchema::ownTableNames())
        ASSERT_FALSE(sandbox.tables().contains(table)) << table.toStdString();
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const ProcessResult r = sandbox.setup();
        ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
        QStringList expected = DatabaseSchema::shopTableNames() + DatabaseSchema::ownTableNames();
        expected.sort();
        EXPECT_EQ(sandbox.tables(), expected);
    }
    EXPECT_EQ(sandbox.count(QStringLiteral("PDV_IBSCBS_CLASSIFICACAO")), 0);
}

} // namespace
} // namespace pdv::test
