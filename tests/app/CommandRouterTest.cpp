#include "app/CommandRouter.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Knows some commands, enabled or not, and records the ones it ran.
class FakeTarget : public CCmdTarget {
public:
    explicit FakeTarget(std::map<int, bool> known) : m_known(std::move(known)) {}
    bool OnCommand(int id) override
    {
        m_ran.push_back(id);
        return true;
    }
    std::optional<bool> IsCommandEnabled(int id) const override
    {
        const auto found = m_known.find(id);
        return found == m_known.end() ? std::nullopt : std::optional<bool>(found->second);
    }

    std::map<int, bool> m_known;
    std::vector<int> m_ran;
};

TEST(CommandRouterTest, TheFirstTargetThatKnowsACommandDecides)
{
    FakeTarget view({{1, true}});
    FakeTarget document({{1, true}, {2, false}});
    FakeTarget frame({{2, true}, {3, true}});
    CCommandRouter router;
    router.SetTargets({&view, &document, &frame});

    EXPECT_TRUE(router.Route(1));
    EXPECT_EQ(view.m_ran, std::vector<int>{1});
    EXPECT_TRUE(document.m_ran.empty());

    // The document disables 2, so the frame behind it never sees it.
    EXPECT_FALSE(router.IsEnabled(2));
    EXPECT_FALSE(router.Route(2));
    EXPECT_TRUE(frame.m_ran.empty());

    EXPECT_TRUE(router.Route(3));
    EXPECT_EQ(frame.m_ran, std::vector<int>{3});

    // Nobody handles 4: disabled.
    EXPECT_FALSE(router.IsEnabled(4));
    EXPECT_FALSE(router.Route(4));
}

}  // namespace
