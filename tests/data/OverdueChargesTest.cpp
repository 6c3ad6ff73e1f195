#include "data/OverdueCharges.h"

#include <gtest/gtest.h>

namespace pdv::test {
namespace {

QDateTime at(int d, int h = 0, int m = 0)
{
    return QDateTime(QDate(2026, 12, d), QTime(h, m));
}

TEST(OverdueChargesTest, DaysLateCountWholeDaysAndForgiveTheWeekend)
{
    struct Case {
        QDateTime due;
        int today;
        int days;
    } cases[] = {
        {at(7), 17, 10},        // Monday, ten days later
        {at(12), 14, 0},        // Saturday, read Monday
        {at(12), 15, 1},        // Saturday, read Tuesday
        {at(13), 14, 0},        // Sunday, read Monday
        {at(13), 15, 1},        // Sunday, read Tuesday
        {at(12), 13, -1},       // Saturday, read Sunday: still before Monday
        {at(20), 15, -5},       // not due yet
        {at(14, 18, 0), 15, 0}, // due yesterday evening: not a whole day yet
        {at(14, 0, 0), 15, 1},
        {QDateTime(), 15, 0},   // no due date: never late
    };
    for (const Case& c : cases)
        EXPECT_EQ(OverdueCharges::DaysLate(c.due, QDate(2026, 12, c.today)), c.days)
            << c.due.toString(Qt::ISODate).toStdString() << " on " << c.today;
}

TEST(OverdueChargesTest, LateReceivablesPayInterestPerDayAndTheFineRoundedToCents)
{
    struct Case {
        double document;
        double interestRate, fineRate;
        int daysLate;
        double interest, fine, due;
    } cases[] = {
        {150, 0.033, 2, 10, 0.50, 3.00, 153.50}, // 0,495 rounds up
        {100, 0.033, 2, 1, 0.03, 2.00, 102.03},  // 0,033
        {100, 0.035, 0, 1, 0.04, 0.00, 100.04},  // 0,035 rounds up
        {100, 0.0349, 0, 1, 0.03, 0.00, 100.03},
        {99.99, 1, 1.5, 3, 3.00, 1.50, 104.49},  // 2,9997 and 1,49985
        {100, 0, 0, 5, 0, 0, 100},
    };
    for (const Case& c : cases) {
        const OverdueCharges o = OverdueCharges::Compute(at(7), QDate(2026, 12, 7).addDays(c.daysLate),
                                                         Currency::fromDouble(c.document), Currency::fromDouble(7),
                                                         c.interestRate, c.fineRate);
        EXPECT_EQ(o.days, c.daysLate);
        EXPECT_EQ(o.interest, Currency::fromDouble(c.interest)) << c.document << " at " << c.interestRate;
        EXPECT_EQ(o.fine, Currency::fromDouble(c.fine)) << c.document << " at " << c.fineRate;
        EXPECT_EQ(o.discount, Currency());
        EXPECT_EQ(o.due, Currency::fromDouble(c.due));
    }
}

TEST(OverdueChargesTest, OnTimeReceivablesKeepTheirDiscountAndPayNoCharges)
{
    const OverdueCharges o = OverdueCharges::Compute(at(20), QDate(2026, 12, 15), Currency::fromDouble(100),
                                                     Currency::fromDouble(4.5), 1, 2);
    EXPECT_EQ(o.days, 0);
    EXPECT_EQ(o.interest, Currency());
    EXPECT_EQ(o.fine, Currency());
    EXPECT_EQ(o.discount, Currency::fromDouble(4.5));
    EXPECT_EQ(o.due, Currency::fromDouble(95.5));
}

} // namespace
} // namespace pdv::test
