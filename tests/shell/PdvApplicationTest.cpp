#include "../gui/GuiFixture.h"

#include "shell/PdvApplication.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace pdv::test {
namespace {

using ExceptionDeliveryTest = GuiFixture;

TEST_F(ExceptionDeliveryTest, AnEscapedExceptionIsLoggedAndShownAndTheProgramGoesOn)
{
    sistema->ModuleName = QStringLiteral("PDV");
    const auto handler = [this](const QString& message) { sistema->exceptionHandler().handle(message); };

    EXPECT_FALSE(PdvApplication::Deliver([]() -> bool { throw std::runtime_error("Falhou a leitura do arquivo"); }, handler));
    EXPECT_FALSE(PdvApplication::Deliver([]() -> bool { throw 42; }, handler));

    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("\rFalhou a leitura do arquivo\r"),
                                            QStringLiteral("\rErro desconhecido.\r")}));
    EXPECT_EQ(exit.requests, 0);
    const QStringList logs = QDir(programFolder.path() + QStringLiteral("/log")).entryList(QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    QFile log(programFolder.path() + QStringLiteral("/log/") + logs.first());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Falhou a leitura do arquivo")));
    EXPECT_TRUE(text.contains(QStringLiteral("Módulo: PDV")));
}

TEST_F(ExceptionDeliveryTest, AnEventWithoutExceptionKeepsItsResult)
{
    int handled = 0;
    const auto handler = [&](const QString&) { ++handled; };
    EXPECT_TRUE(PdvApplication::Deliver([] { return true; }, handler));
    EXPECT_FALSE(PdvApplication::Deliver([] { return false; }, handler));
    EXPECT_EQ(handled, 0);
}

} // namespace
} // namespace pdv::test
