#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "ui/frontpanel/JunoPanel.h"
#include "ui/keyboard/KeyboardView.h"
#include "ui/keyboard/TypeKeysSetting.h"
#include "ui/shell/PanelHeader.h"
#include "ui/shell/WholeFace.h"

namespace q51
{
namespace
{

class WholeFaceTest : public test::UiControllerFixture
{
protected:
    WholeFace& face(int w, int h, bool plugin = false)
    {
        controller = std::make_unique<SynthController>(engine, plugin, services());
        view = std::make_unique<WholeFace>(PanelContext{*controller, main, *standard}, [this] { ++menus; });
        view->setVisible(true);
        view->setBounds(0, 0, w, h);
        return *view;
    }

    std::unique_ptr<WholeFace> view;
    int menus = 0;
};

TEST_F(WholeFaceTest, LandscapeStacksHeaderPanelAndKeyboard)
{
    auto& f = face(1224, 676);
    EXPECT_EQ(f.header().getBounds(), juce::Rectangle<int>(12, 10, 1200, 34));
    EXPECT_FALSE(f.frontPanel().isUpright());
    EXPECT_FLOAT_EQ(f.frontPanel().faderHeight(), 118);
    EXPECT_EQ(f.frontPanel().getBounds(), juce::Rectangle<int>(8, 50, 1208, 676 - 50 - 6 - 104 - 8));
    EXPECT_EQ(f.keyboard().getBounds(), juce::Rectangle<int>(8, 676 - 8 - 104, 1208, 104));
    EXPECT_EQ(f.keyboard().keys().size(), 61u);
}

TEST_F(WholeFaceTest, PatternBarSitsBetweenPanelAndKeyboard)
{
    auto& f = face(1224, 676);
    juce::Component bar;
    f.setPatternBar(&bar, 86);
    EXPECT_EQ(bar.getBounds(), juce::Rectangle<int>(8, 676 - 8 - 104 - 6 - 86, 1208, 86));
    EXPECT_EQ(f.frontPanel().getBottom(), bar.getY() - 6);
    EXPECT_EQ(f.keyboard().getHeight(), 104);
    f.setPatternBar(nullptr, 0);
    EXPECT_EQ(bar.getParentComponent(), nullptr);
    EXPECT_EQ(f.frontPanel().getBottom(), 676 - 8 - 104 - 6);
}

TEST_F(WholeFaceTest, TypingFollowsTheSettingAndIsNeverAPluginsOwn)
{
    {
        auto& f = face(1224, 676);
        EXPECT_TRUE(f.typeKeys()); // absent: on
        EXPECT_TRUE(f.keyboard().typing());
        TypeKeysSetting(*standard).set(false);
        f.frontPanel().onTypeKeysChanged(false);
        EXPECT_FALSE(f.keyboard().typing());
        TypeKeysSetting(*standard).set(true);
        f.frontPanel().onTypeKeysChanged(true);
        EXPECT_TRUE(f.keyboard().typing());
    }
    view.reset();
    auto& plugin = face(1224, 676, true);
    EXPECT_TRUE(plugin.typeKeys());
    EXPECT_FALSE(plugin.keyboard().typing());
}

TEST_F(WholeFaceTest, PortraitUsesTheUprightPanelAndA13KeyKeyboard)
{
    auto& f = face(700, 1000);
    EXPECT_TRUE(f.frontPanel().isUpright());
    EXPECT_FLOAT_EQ(f.frontPanel().faderHeight(), 77);
    EXPECT_EQ(f.keyboard().keys().size(), 13u);
    EXPECT_EQ(f.keyboard().getHeight(), 230);
    EXPECT_FALSE(f.keyboard().typing());

    controller->setShowPatternEditor(true);
    f.refresh();
    EXPECT_EQ(f.keyboard().getHeight(), 200);

    view->setSize(1000, 1000); // square is portrait
    EXPECT_TRUE(f.frontPanel().isUpright());
    view->setSize(1001, 1000);
    EXPECT_FALSE(f.frontPanel().isUpright());
    EXPECT_EQ(f.keyboard().getHeight(), 104);
}

TEST_F(WholeFaceTest, HeaderTapeButtonSetsTheFacesTapeRequest)
{
    auto& f = face(1224, 676);
    EXPECT_FALSE(f.showTape());
    const auto tape = f.header().area(PanelHeader::Item::tape).getCentre();
    test::click(f, f.getLocalPoint(&f.header(), tape));
    EXPECT_TRUE(f.showTape());
    const auto name = f.header().area(PanelHeader::Item::display).getCentre();
    test::MouseGesture right(f, f.getLocalPoint(&f.header(), name), juce::ModifierKeys::rightButtonModifier);
    right.release();
    EXPECT_EQ(menus, 1);
}

} // namespace
} // namespace q51
