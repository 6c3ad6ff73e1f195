#include "platform/text/ProcessFormats.h"

#include "QtPrinters.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace pdv {
namespace {

class ProcessFormatsTest : public testing::Test {
protected:
    ~ProcessFormatsTest() override { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

TEST_F(ProcessFormatsTest, LocaleAwareQtCodeFollowsTheProgramsSeparators)
{
    ApplyProcessFormats();
    const QLocale locale;
    EXPECT_EQ(locale.decimalPoint(), QStringLiteral(","));
    EXPECT_EQ(locale.groupSeparator(), QStringLiteral("."));
    EXPECT_EQ(locale.toString(1234.5, 'f', 2), QStringLiteral("1.234,50"));
    EXPECT_EQ(QStringLiteral("%L1").arg(1234567), QStringLiteral("1.234.567"));
    bool ok = false;
    EXPECT_EQ(locale.toDouble(QStringLiteral("1.234,5"), &ok), 1234.5);
    EXPECT_TRUE(ok);
    EXPECT_EQ(locale.toString(QDate(2024, 3, 5), QLocale::ShortFormat), QStringLiteral("05/03/2024"));
}

} // namespace
} // namespace pdv
