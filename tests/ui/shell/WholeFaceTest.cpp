/*
 * Drives a real WholeFace at chosen window sizes and checks where it places the header, front
 * panel, optional pattern bar and keyboard. It also checks how the type-keys state moves between
 * the panel's TYPE key, the keyboard and the stored setting in the fixture's standard store. Each
 * test builds a fresh SynthController and WholeFace through face(). Clicks land at the centre of a
 * widget found inside the face, and the face's menu callback is counted in menus.
 */
#include <gtest/gtest.h>

#include "FrontPanelTestSupport.h"
#include "UiTestSupport.h"
#include "ui/frontpanel/JunoKey.h"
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
    // Replaces both controller and view, so a later call after view.reset() reads any store
    // changes made in between; the plugin flag goes to the new controller.
    WholeFace& face(int w, int h, bool plugin = false)
    {
        controller = std::make_unique<SynthController>(engine, plugin, services());
        view = std::make_unique<WholeFace>(PanelContext{*controller, main, *standard}, [this] { ++menus; });
        view->setVisible(true);
        view->setBounds(0, 0, w, h);
        return *view;
    }

    // Finds the front panel's key labelled TYPE, or null if there is none.
    static JunoKey* typeKeyOf(WholeFace& f)
    {
        return test::findWidget<JunoKey>(f.frontPanel(), [](JunoKey& k) { return k.labelText() == "TYPE"; });
    }
    void tapTypeKey(WholeFace& f)
    {
        auto* key = typeKeyOf(f);
        // ASSERT_NE ends only this helper on failure, not the calling test.
        ASSERT_NE(key, nullptr);
        test::click(f, test::faceIn(f, *key).getCentre());
    }

    std::unique_ptr<WholeFace> view;
    // Counts calls of the menu callback handed to the face.
    int menus = 0;
};

TEST_F(WholeFaceTest, LandscapeStacksHeaderPanelAndKeyboard)
{
    auto& f = face(1224, 676);
    // Header: 12 in from each side of 1224 gives 1200 wide. Panel: 8 in, from y 50 down to 6 above
    // a 104-high keyboard that ends 8 from the bottom, so 676 − 50 − 6 − 104 − 8 = 508 high.
    // Keyboard at y = 564.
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
    // The bar takes the 86 above the keyboard's 6-pt gap (y = 472), and the panel shrinks to end 6
    // above it while the keyboard keeps its 104.
    EXPECT_EQ(bar.getBounds(), juce::Rectangle<int>(8, 676 - 8 - 104 - 6 - 86, 1208, 86));
    EXPECT_EQ(f.frontPanel().getBottom(), bar.getY() - 6);
    EXPECT_EQ(f.keyboard().getHeight(), 104);
    // Passing null removes the bar from the face and gives the panel back its height, down to 558.
    f.setPatternBar(nullptr, 0);
    EXPECT_EQ(bar.getParentComponent(), nullptr);
    EXPECT_EQ(f.frontPanel().getBottom(), 676 - 8 - 104 - 6);
}

TEST_F(WholeFaceTest, TypingFollowsTheSettingAndIsNeverAPluginsOwn)
{
    {
        auto& f = face(1224, 676);
        // With nothing stored the setting reads on.
        EXPECT_TRUE(f.typeKeys()); // absent: on
        EXPECT_TRUE(f.keyboard().typing());
        tapTypeKey(f);
        EXPECT_FALSE(f.typeKeys());
        EXPECT_FALSE(f.keyboard().typing());
        // A tap on TYPE flips the face and the keyboard and writes the store right away.
        EXPECT_FALSE(TypeKeysSetting(*standard).value()); // stored at once
        tapTypeKey(f);
        EXPECT_TRUE(f.keyboard().typing());
        EXPECT_TRUE(TypeKeysSetting(*standard).value());
    }
    view.reset();
    auto& plugin = face(1224, 676, true);
    EXPECT_TRUE(plugin.typeKeys());
    // Inside a plugin host the setting still reads on, but the keyboard does not type.
    EXPECT_FALSE(plugin.keyboard().typing());
    view.reset();
    standard->set(TypeKeysSetting::key, false);
    EXPECT_FALSE(face(1224, 676).keyboard().typing()); // a new face reads the stored value
    view.reset();
    // An unreadable stored value falls back to the default, on, rather than being taken as off.
    standard->set(TypeKeysSetting::key, Bytes{0x01}); // damaged: the default, not off
    EXPECT_TRUE(face(1224, 676).keyboard().typing());
}

TEST_F(WholeFaceTest, TheTypeSettingIsViewStateNotReadOnEveryChange)
{
    auto& f = face(1224, 676);
    auto& typeKey = *typeKeyOf(f);
    // Stored behind the views' backs: the views read the suite when made, never per change or paint.
    standard->set(TypeKeysSetting::key, false);
    for (int i = 0; i < 3; ++i)
    {
        // Parameter changes and refreshes must not re-read the store: the face keeps on.
        controller->setParam("vcfFreq", 0.1 * i); // a drag step
        f.refresh();
        EXPECT_TRUE(f.typeKeys());
        EXPECT_TRUE(f.keyboard().typing());
        EXPECT_TRUE(typeKey.isOn());
    }
    // The key and the face share one value: the key's flip is the face's.
    tapTypeKey(f);
    EXPECT_FALSE(typeKey.isOn());
    EXPECT_FALSE(f.typeKeys());
    EXPECT_FALSE(f.keyboard().typing());
}

TEST_F(WholeFaceTest, PortraitUsesTheUprightPanelAndA13KeyKeyboard)
{
    auto& f = face(700, 1000);
    EXPECT_TRUE(f.frontPanel().isUpright());
    EXPECT_FLOAT_EQ(f.frontPanel().faderHeight(), 77);
    EXPECT_EQ(f.keyboard().keys().size(), 13u);
    // 77 and 230 match the layout function at H = 1000.
    EXPECT_EQ(f.keyboard().getHeight(), 230);
    EXPECT_FALSE(f.keyboard().typing());

    controller->setShowPatternEditor(true);
    f.refresh();
    // The editor's effect shows only after refresh() re-runs the layout.
    EXPECT_EQ(f.keyboard().getHeight(), 200);

    // Resizing alone re-runs the layout: 1000×1000 stays upright, while 1001×1000 turns landscape
    // with the 104-high keyboard.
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
    // Header areas are in header coordinates, so each point is mapped into the face before
    // clicking.
    test::click(f, f.getLocalPoint(&f.header(), tape));
    EXPECT_TRUE(f.showTape());
    const auto name = f.header().area(PanelHeader::Item::display).getCentre();
    test::MouseGesture right(f, f.getLocalPoint(&f.header(), name), juce::ModifierKeys::rightButtonModifier);
    // The menu callback fires once the right-button press is released.
    right.release();
    EXPECT_EQ(menus, 1);
}

} // namespace
} // namespace q51
