/*
 * Tests for the view that shows either the whole face or the part face, as a `FaceMode` chooses.
 * The static `wholeScale` and `wholeTransform` fit the 1224 x 676 whole face into any size and
 * centre it. The `Rig` joins a mode, a content view and the switch. Each test picks a face through
 * `showPart`, then checks the bounds, the black margins it paints, and that a resize only lays out
 * and never rebuilds. A mode change reaches the content only once its delivery is pumped, not when
 * it is set.
 */
#include "ui/shell/FaceSwitch.h"

#include <gtest/gtest.h>

#include <set>

#include "UiPanelFixture.h"
#include "app/FaceMode.h"
#include "ui/frontpanel/JunoPanel.h"
#include "ui/partface/PartFace.h"
#include "ui/pattern/PatternBar.h"
#include "ui/shell/ContentView.h"
#include "ui/shell/WholeFace.h"

namespace q51::test
{
namespace
{

// Each case follows one rule. The scale is the smaller of width/1224 and height/676, and the spare
// room is split evenly. For 612 x 676 the scale is 0.5, the face is 338 high, and y is (676 - 338)
// / 2 = 169. For 1102 x 608 the height limits it (608/676 is below 1102/1224), so only x is
// offset. A 0 x 0 size gives a scale of 0 and everything maps to the origin.
TEST(FaceSwitchLayout, WholeFaceScalesToFitAndCentres)
{
    const struct
    {
        int w, h;
        float scale, x, y;
    } cases[] = {
        {1224, 676, 1.0f, 0.0f, 0.0f},
        {612, 676, 0.5f, 0.0f, 169.0f},
        {1224, 1352, 1.0f, 0.0f, 338.0f},
        {2448, 676, 1.0f, 612.0f, 0.0f},
        {1102, 608, 608.0f / 676.0f, (1102.0f - 1224.0f * 608.0f / 676.0f) / 2, 0.0f},
        {0, 0, 0.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        EXPECT_FLOAT_EQ(FaceSwitch::wholeScale(c.w, c.h), c.scale);
        const auto t = FaceSwitch::wholeTransform(c.w, c.h);
        float x = 0, y = 0;
        t.transformPoint(x, y);
        EXPECT_NEAR(x, c.x, 1e-3);
        EXPECT_NEAR(y, c.y, 1e-3);
        // The face's far corner must land at the size minus the near offset, which proves the
        // margins are equal on both sides.
        float r = 1224, b = 676;
        t.transformPoint(r, b);
        EXPECT_NEAR(r, c.w - c.x, 1e-3) << "centred";
        EXPECT_NEAR(b, c.h - c.y, 1e-3) << "centred";
    }
}

class FaceSwitchTest : public UiPanelTest
{
protected:
    // The root over a content view, made once the controller is.
    struct Rig
    {
        // Members are built in declaration order, so `root` is built after the `mode` and
        // `content` it takes by reference, and it is destroyed first.
        FaceMode mode;
        ContentView content;
        FaceSwitch root{mode, content};
        explicit Rig(const PanelContext& context) : content(context) {}
    };
    std::unique_ptr<Rig> rig()
    {
        // `make()` must run first so that `context()` has a controller to hand to the content
        // view.
        make();
        return std::make_unique<Rig>(context());
    }
    // Sets the face and waits until the content shows it.
    static bool showPart(Rig& r, bool part)
    {
        r.mode.setPart(part);
        // The content follows the mode only once the change is delivered, so the test pumps
        // messages until it shows the requested face.
        return pumpUntil([&] { return r.content.partFace() == part; });
    }
};

TEST_F(FaceSwitchTest, ShowsTheChosenFaceAndFollowsTheMode)
{
    auto r = rig();
    auto& [mode, content, root] = *r;
    laidOut(root, 612, 676);
    EXPECT_EQ(content.getBounds(), juce::Rectangle<int>(0, 0, 1224, 676));
    EXPECT_FALSE(content.partFace());
    // At 612 x 676 the whole face is half size (612 x 338) and is centred at y = 169.
    EXPECT_EQ(content.getBoundsInParent(), juce::Rectangle<int>(0, 169, 612, 338));

    EXPECT_TRUE(showPart(*r, true));
    EXPECT_EQ(content.getBoundsInParent(), juce::Rectangle<int>(0, 0, 612, 676)) << "the part face fills";

    // Black shows around the whole face.
    EXPECT_TRUE(showPart(*r, false));
    // Row 50 lies in the black margin above the face, and row 300 lies inside the face.
    const auto image = paintToImage(root);
    EXPECT_EQ(colourAt(image, 300, 50), juce::Colours::black);
    EXPECT_NE(colourAt(image, 300, 300), juce::Colours::black);
}

TEST_F(FaceSwitchTest, FillsBlackOnlyWhereTheFaceLeavesRoom)
{
    auto r = rig();
    auto& root = r->root;
    // 612 x 701: the whole face at half size spans rows 181.5 to 519.5, so rows 181 and 519 are
    // only partly covered and take black under them; the part face covers everything.
    laidOut(root, 612, 701);
    // The face spans rows 181.5 to 519.5, because (701 - 338) / 2 = 181.5. Only `root.paint` runs
    // over a red ground, so red stays wherever the view leaves painting to the face. That covers
    // fully covered rows 182 to 518 for the whole face, and everything for the part face.
    for (const bool part : {false, true})
    {
        SCOPED_TRACE(part ? "part face" : "whole face");
        ASSERT_TRUE(showPart(*r, part));
        juce::Image image(juce::Image::ARGB, 612, 701, true);
        {
            juce::Graphics g(image);
            g.fillAll(juce::Colours::red);
            root.paint(g); // this view's own fill, without the face over it
        }
        const auto underFace = part ? juce::Colours::red : juce::Colours::black;
        EXPECT_EQ(colourAt(image, 300, 50), underFace);
        EXPECT_EQ(colourAt(image, 300, 181), underFace);
        EXPECT_EQ(colourAt(image, 300, 182), juce::Colours::red) << "the face paints there itself";
        EXPECT_EQ(colourAt(image, 300, 518), juce::Colours::red);
        EXPECT_EQ(colourAt(image, 300, 519), underFace);
    }
}

TEST_F(FaceSwitchTest, PatternEditorLengthensTheWholeFaceWhichScalesToFit)
{
    auto r = rig();
    auto& [mode, content, root] = *r;
    laidOut(root, 1224, 676);
    synth().setShowPatternEditor(true);
    // `sync()` makes the content pick up the pattern editor setting at once, without waiting on a
    // delivery.
    content.sync();
    const int tall = 676 + 6 + PatternBar::heightFor(true);
    EXPECT_EQ(content.wholeFaceHeight(), tall);
    EXPECT_EQ(content.getBounds(), juce::Rectangle<int>(0, 0, 1224, tall));
    const float scale = 676.0f / static_cast<float>(tall);
    // The taller face is limited by height. It keeps the full 676 rows, and its scaled width falls
    // below 1224.
    EXPECT_FLOAT_EQ(FaceSwitch::wholeScale(1224, 676, tall), scale);
    EXPECT_EQ(content.getBoundsInParent().getHeight(), 676);
    // The front panel keeps its fixed rows: the bar takes its own room.
    EXPECT_EQ(content.wholeFace()->frontPanel().getHeight(), 676 - 50 - 6 - 104 - 8);

    synth().setShowPatternEditor(false);
    content.sync();
    EXPECT_EQ(content.getBounds(), juce::Rectangle<int>(0, 0, 1224, 676));
}

// Every component under `root`.
std::set<const juce::Component*> descendants(const juce::Component& root)
{
    // Child pointers are merged level by level. Comparing two such sets later shows whether any
    // component was made or destroyed, not just whether the count matches.
    std::set<const juce::Component*> all;
    for (auto* child : root.getChildren())
    {
        all.insert(child);
        all.merge(descendants(*child));
    }
    return all;
}

TEST_F(FaceSwitchTest, AResizeOnlyLaysOutKeepingTheFaceAndWhatThePlayerChose)
{
    const juce::Rectangle<int> sizes[] = {{0, 0, 612, 676},   {0, 0, 1224, 676}, {0, 0, 400, 900},
                                          {0, 0, 2448, 1352}, {0, 0, 0, 0},      {0, 0, 1102, 608}};
    for (const bool part : {false, true})
    {
        SCOPED_TRACE(part ? "part face" : "whole face");
        auto r = rig();
        auto& [mode, content, root] = *r;
        laidOut(root, 1224, 676);
        ASSERT_TRUE(showPart(*r, part));
        // Moving to page 1 means the kept place is not simply the default first page.
        if (part) content.partFaceView()->setPartPage(1);
        // The player's place is a section; the page that holds it changes with the size.
        const std::string place = part ? content.partFaceView()->place() : std::string();
        const auto children = descendants(content);
        for (const auto& size : sizes)
        {
            SCOPED_TRACE(testing::Message() << size.getWidth() << " x " << size.getHeight());
            root.setBounds(size);
            EXPECT_TRUE(descendants(content) == children) << "no component made or dropped";
            if (part)
            {
                EXPECT_EQ(content.partFaceView()->place(), place);
            }
        }

        // A mode change not yet delivered is not taken up by a resize: only its delivery builds.
        mode.setPart(!part);
        root.setBounds(0, 0, 800, 600);
        EXPECT_EQ(content.partFace(), part);
        EXPECT_TRUE(descendants(content) == children);
        EXPECT_TRUE(showPart(*r, !part));
        EXPECT_EQ(root.getWidth(), 800);
        EXPECT_EQ(content.getBoundsInParent().getWidth(), 800) << "laid out in its new face";
    }
}

} // namespace
} // namespace q51::test
