/*
 * Checks that BarCustomization comes back unchanged from a ToJson and FromJson round trip, and
 * that FromJson refuses malformed text and drops entries it cannot accept.
 */
#include "app/BarCustomization.h"

#include <gtest/gtest.h>

namespace {

TEST(BarCustomizationTest, RoundTripsThroughItsText)
{
    BarCustomization bars;
    // The items mix plain command ids, a 0 and a MenuItemCode value, and the comparison below
    // needs all three back in order.
    bars.toolBars.push_back({"ToolBar128", "Standard", true, {32798, 0, MenuItemCode(2)}});
    bars.toolBars.push_back({"CustomBar1", "Mine & Yours", false, {57664}});
    bars.menus.push_back({"File", true, {32784}});
    bars.menus.push_back({"New Menu", false, {}});
    // Of the three flags, only screenTips and largeIcons are read back below, as false and true.
    bars.options = {false, true, true};
    const auto back = BarCustomization::FromJson(bars.ToJson());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->toolBars.size(), 2u);
    EXPECT_EQ(back->toolBars[0].items, bars.toolBars[0].items);
    EXPECT_EQ(back->toolBars[1].title, QStringLiteral("Mine & Yours"));
    EXPECT_FALSE(back->toolBars[1].builtIn);
    ASSERT_EQ(back->menus.size(), 2u);
    EXPECT_EQ(back->menus[0].commands, std::vector<int>{32784});
    EXPECT_FALSE(back->options.screenTips);
    EXPECT_TRUE(back->options.largeIcons);
}

// The text comes from the settings file: anything else is refused or trimmed, never trusted.
TEST(BarCustomizationTest, RefusesOrTrimsWhatItDoesNotKnow)
{
    // Empty text, text that is not JSON, and a JSON array where an object is expected all give an
    // empty result.
    for (const char* text : {"", "not json", "[1,2]"})
        EXPECT_FALSE(BarCustomization::FromJson(text)) << text;
    const auto trimmed = BarCustomization::FromJson(
        R"({"toolBars":[{"name":"","items":[1]},{"name":"B","items":[5,-9999,70000,"x",0]}],)"
        R"("menus":[{"title":"M","commands":[0,-1,42]}]})");
    ASSERT_TRUE(trimmed);
    ASSERT_EQ(trimmed->toolBars.size(), 1u);
    // The nameless bar is dropped whole. In bar B, -9999, 70000 and the string go while 5 and 0
    // stay. In the menu, 0 and -1 go while 42 stays, so 0 is kept in bar items but not in menu
    // commands.
    EXPECT_EQ(trimmed->toolBars[0].items, (std::vector<int>{5, 0}));
    EXPECT_EQ(trimmed->menus[0].commands, std::vector<int>{42});
}

}  // namespace
