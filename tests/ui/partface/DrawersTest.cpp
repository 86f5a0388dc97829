#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "core/ScaleType.h"
#include "ui/kit/MiniHSlider.h"
#include "ui/kit/Tag.h"
#include "ui/partface/ArpDrawer.h"
#include "ui/partface/KeyDrawer.h"
#include "ui/partface/PerformanceActions.h"

namespace q51
{
namespace
{

// A drawer alone, wide enough for every chip, tapped through synthetic clicks.
template <class Drawer> class DrawerTest : public test::UiControllerFixture
{
protected:
    Drawer& drawer()
    {
        make();
        view = std::make_unique<Drawer>(*controller);
        view->setVisible(true);
        view->setBounds(0, 0, 1400, static_cast<int>(std::ceil(view->idealHeight())));
        return *view;
    }
    void tap(juce::Component& c)
    {
        const auto at = view->getLocalPoint(&c, c.getLocalBounds().getCentre().toFloat());
        ASSERT_EQ(view->getComponentAt(at.roundToInt()), &c);
        test::click(*view, at);
        view->refresh();
    }

    std::unique_ptr<Drawer> view;
};

using KeyDrawerTest = DrawerTest<KeyDrawer>;
using ArpDrawerTest = DrawerTest<ArpDrawer>;

TEST_F(KeyDrawerTest, RootChipsPickTheRoot)
{
    auto& d = drawer();
    EXPECT_TRUE(d.rootChip(0).isActive());
    tap(d.rootChip(6));
    EXPECT_EQ(controller->keyRoot(), 6);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(d.rootChip(i).isActive(), i == 6) << i;
}

TEST_F(KeyDrawerTest, ScaleChipsToggleAndTheHintFollows)
{
    auto& d = drawer();
    EXPECT_EQ(d.hint(), juce::String(std::string(performance::noScaleHint)));
    EXPECT_FALSE(d.offChip().isActive());

    tap(d.rootChip(2));
    tap(d.scaleChip(0)); // Major
    ASSERT_TRUE(controller->keyScaleName());
    EXPECT_EQ(*controller->keyScaleName(), "Major");
    EXPECT_TRUE(d.scaleChip(0).isActive());
    EXPECT_FALSE(d.offChip().isActive()); // never lit
    EXPECT_EQ(d.hint(), juce::String::fromUTF8("D  E  F\u266F  G  A  B  C\u266F"));

    tap(d.scaleChip(0)); // again: cleared
    EXPECT_FALSE(controller->keyScaleName());
    for (int i = 0; i < static_cast<int>(ScaleType::all().size()); ++i)
        EXPECT_FALSE(d.scaleChip(i).isActive());
    EXPECT_EQ(d.hint(), juce::String(std::string(performance::noScaleHint)));
    EXPECT_EQ(controller->keyLabel(), "KEY");

    tap(d.scaleChip(12)); // Harmonic Minor
    EXPECT_EQ(*controller->keyScaleName(), "Harmonic Minor");
    tap(d.offChip());
    EXPECT_FALSE(controller->keyScaleName());
    EXPECT_FALSE(d.offChip().isActive());
}

TEST_F(KeyDrawerTest, StoredUnknownScaleLightsNoScaleChip)
{
    auto& d = drawer();
    controller->setKeyScaleName(std::string("Not A Scale"));
    d.refresh();
    for (int i = 0; i < static_cast<int>(ScaleType::all().size()); ++i)
        EXPECT_FALSE(d.scaleChip(i).isActive());
    EXPECT_EQ(d.hint(), juce::String(std::string(performance::noScaleHint)));
}

TEST_F(ArpDrawerTest, OffIsLitUntilAModeIsPicked)
{
    auto& d = drawer();
    EXPECT_TRUE(d.offChip().isActive());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(d.modeChip(i).isActive());
    EXPECT_TRUE(d.rangeChip(0).isActive()); // range lit while off

    tap(d.modeChip(1));
    EXPECT_EQ(controller->patch().value("arpOn"), 1.0);
    EXPECT_EQ(controller->patch().value("arpMode"), 1.0);
    EXPECT_TRUE(d.modeChip(1).isActive());
    EXPECT_FALSE(d.offChip().isActive());

    tap(d.offChip());
    EXPECT_EQ(controller->patch().value("arpOn"), 0.0);
    EXPECT_EQ(controller->patch().value("arpMode"), 1.0);
    EXPECT_TRUE(d.offChip().isActive());
    EXPECT_FALSE(d.modeChip(1).isActive());
}

TEST_F(ArpDrawerTest, RangeSoloAndTiltChipsWriteTheirParameters)
{
    auto& d = drawer();
    tap(d.rangeChip(2));
    EXPECT_EQ(controller->patch().value("arpRange"), 3.0);
    EXPECT_TRUE(d.rangeChip(2).isActive());
    EXPECT_FALSE(d.rangeChip(0).isActive());

    EXPECT_TRUE(d.polyChip().isActive());
    tap(d.soloChip());
    EXPECT_EQ(controller->patch().value("soloOn"), 1.0);
    EXPECT_TRUE(d.soloChip().isActive());
    EXPECT_FALSE(d.polyChip().isActive());
    tap(d.polyChip());
    EXPECT_EQ(controller->patch().value("soloOn"), 0.0);

    EXPECT_TRUE(d.destChip(0).isActive());
    tap(d.destChip(1));
    EXPECT_EQ(controller->patch().value("tiltDest"), 1.0);
    EXPECT_TRUE(d.destChip(1).isActive());
    EXPECT_FALSE(d.destChip(0).isActive());
}

TEST_F(ArpDrawerTest, SlidersWriteGlideAndTilt)
{
    auto& d = drawer();
    for (auto* slider : {&d.glideSlider(), &d.tiltSlider()})
    {
        const auto track = slider->trackArea();
        const auto at = view->getLocalPoint(
            slider, juce::Point<float>(track.getX() + 0.75f * track.getWidth(), track.getCentreY()));
        test::click(*view, at);
    }
    EXPECT_NEAR(controller->patch().value("glide"), 0.75, 0.02);
    EXPECT_NEAR(controller->patch().value("tiltAmt"), 0.75, 0.02);
}

} // namespace
} // namespace q51
