/*
 * Tests CWorkMeter, whose budget is kFixedAllowance plus the largest picture allowed times
 * kUnitsPerPixel. Charge fails once spending passes the budget or the read is cancelled, and the
 * meter stays stopped. A meter takes the thread's CReadCancel when built, and reports spent over
 * expected work to it in thousandths, capped at 1000. Nested CWorkMeterScope objects share the
 * outer meter.
 */
#include "platform/base/WorkMeter.h"

#include "platform/base/ReadCancel.h"

#include <gtest/gtest.h>

#include <memory>

TEST(WorkMeter, BudgetIsTheFixedAllowancePlusThePicturesAndNeverShrinks)
{
    CWorkMeter meter;
    EXPECT_EQ(meter.Budget(), CWorkMeter::kFixedAllowance);
    meter.AllowPicture(1000);
    EXPECT_EQ(meter.Budget(), CWorkMeter::kFixedAllowance + 1000 * CWorkMeter::kUnitsPerPixel);
    meter.AllowPicture(10);
    // A smaller picture leaves the budget where the larger one set it.
    EXPECT_EQ(meter.Budget(), CWorkMeter::kFixedAllowance + 1000 * CWorkMeter::kUnitsPerPixel);
}

TEST(WorkMeter, AReadOverItsBudgetStopsAndStaysStopped)
{
    CWorkMeter meter;
    EXPECT_TRUE(meter.Charge(CWorkMeter::kFixedAllowance));  // exactly the budget is allowed
    EXPECT_EQ(meter.Stop(), WorkStop::kNone);
    EXPECT_FALSE(meter.Charge(1));
    EXPECT_EQ(meter.Stop(), WorkStop::kOverBudget);
    meter.AllowPicture(std::size_t(1) << 29);  // a later, larger picture does not restart it
    EXPECT_FALSE(meter.Charge(0));
    // The refused Charge(1) is still counted, while Charge(0) adds nothing.
    EXPECT_EQ(meter.Spent(), CWorkMeter::kFixedAllowance + 1);
}

TEST(WorkMeter, TakesTheThreadsCancelWhenTheReadBeginsAndStopsAtTheNextCharge)
{
    auto cancel = std::make_shared<CReadCancel>();
    std::unique_ptr<CWorkMeter> meter;
    {
        CReadCancelScope installed(cancel);
        // Built inside the scope, the meter keeps the cancel after the scope ends.
        meter = std::make_unique<CWorkMeter>();
    }
    EXPECT_TRUE(meter->Charge(5));
    cancel->Cancel();
    EXPECT_FALSE(meter->Charge(1));
    EXPECT_EQ(meter->Stop(), WorkStop::kCancelled);
    // The refused Charge(1) after Cancel is not added, leaving only the 5.
    EXPECT_EQ(meter->Spent(), 5u);

    CWorkMeter uncancelled;  // no request on the thread now
    EXPECT_TRUE(uncancelled.Check());
}

TEST(WorkMeter, ReportsTheShareOfTheExpectedWorkSpentToItsRequest)
{
    auto cancel = std::make_shared<CReadCancel>();
    CWorkMeter meter(cancel);
    meter.AllowPicture(1000);
    EXPECT_TRUE(meter.Charge(300));
    EXPECT_EQ(cancel->Progress(), 0);  // nothing expected yet: nothing to tell
    meter.ExpectWork(2000);
    EXPECT_TRUE(meter.Charge(200));
    // The earlier 300 counts too: 500 of 2000 expected is 250 thousandths.
    EXPECT_EQ(cancel->Progress(), 250);
    EXPECT_TRUE(meter.Charge(5000));  // a file costlier than expected shows done, never more
    // 5500 of 2000 would be 2750 thousandths and is capped at 1000.
    EXPECT_EQ(cancel->Progress(), 1000);
}

TEST(WorkMeter, ScopesInsideARunningReadShareItsMeter)
{
    EXPECT_EQ(CurrentWorkMeter(), nullptr);
    {
        CWorkMeterScope outer;
        EXPECT_EQ(CurrentWorkMeter(), &outer.Meter());
        {
            CWorkMeterScope inner;
            // The inner scope reuses the running meter, so its charge shows in the outer one.
            EXPECT_EQ(&inner.Meter(), &outer.Meter());
            inner.Meter().Charge(7);
        }
        EXPECT_EQ(CurrentWorkMeter(), &outer.Meter());
        EXPECT_EQ(outer.Meter().Spent(), 7u);
    }
    EXPECT_EQ(CurrentWorkMeter(), nullptr);
}
