// Long work against everything a user could do meanwhile, one work per test so they run apart.

#include "AppTestSupport.h"
#include "ReentryTable.h"

namespace {
// Each parameter names one work from ReentryWorks(), and RunReentryWork runs it inside the
// fixture's temporary folder m_dir.
class ReentryTableTest : public AppTestBase, public ::testing::WithParamInterface<std::string> {};
}  // namespace

TEST_P(ReentryTableTest, NothingDoneDuringTheWorkReachesItsData)
{
    const std::vector<ReentryOutcome> outcomes = RunReentryWork(GetParam(), QString::fromStdString(m_dir.Path()));
    // Each user action is expected to give three outcomes, one per moment, so the total is the
    // action count times three; a lost or extra outcome fails here.
    EXPECT_EQ(outcomes.size(), ReentryActions().size() * 3);
    for (const ReentryOutcome& outcome : outcomes)
        EXPECT_TRUE(outcome.passed) << outcome.work << " " << outcome.action << " " << outcome.moment << ": "
                                    << outcome.detail;
}

INSTANTIATE_TEST_SUITE_P(Works, ReentryTableTest, ::testing::ValuesIn(ReentryWorks()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             // gtest test names may hold only letters, digits and underscores, so
                             // hyphens in work names become underscores.
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });
