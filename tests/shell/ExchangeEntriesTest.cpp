#include "ShellFixture.h"

#include "cash/frmFechamentoCaixa.h"

#include <gtest/gtest.h>

namespace pdv::test {
namespace {

class ExchangeEntriesTest : public ShellFixture {};

TEST_F(ExchangeEntriesTest, TheIntegrationMenuOpensTheExportAndTheImport)
{
    window->runLoginSequence();
    opened.clear();
    entry("mnuEnviarDados")->trigger();
    entry("mnuReceberDados")->trigger();
    EXPECT_EQ(opened, (QStringList{"frmEnviarDados", "frmReceberDados"}));
}

TEST_F(ExchangeEntriesTest, AClosingOfAPointOfSaleThatExportsAtOnceOpensTheExport)
{
    const struct {
        const char* setting;
        bool exportOpens;
    } cases[] = {{"S", true}, {"X", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        setPointOfSale(1, "TP_EXPORTAR", QString::fromLatin1(c.setting));
        setPointOfSale(1, "DT_CAIXA", QDateTime(QDate(2026, 12, 15), QTime(0, 0)));
        window->runLoginSequence();
        opened.clear();
        inspect = [this](QDialog& dialog) {
            if (auto* closing = qobject_cast<frmFechamentoCaixa*>(&dialog)) {
                dialogs.answer(Dialogs::Answer::Yes);
                EXPECT_TRUE(closing->FecharCaixa());
            }
        };
        entry("mnuFechamentoCaixa")->trigger();
        inspect = nullptr;
        EXPECT_EQ(opened.contains(QStringLiteral("frmEnviarDados")), c.exportOpens) << opened.join(QLatin1Char(' ')).toStdString();
    }
}

} // namespace
} // namespace pdv::test
