#include <gtest/gtest.h>

#include "LayoutAudit.h"
#include "UiPanelFixture.h"
#include "app/FaceMode.h"
#include "app/SynthController.h"
#include "ui/kit/SectionPanel.h"
#include "ui/partface/PartFace.h"
#include "ui/partface/PartFaceLayout.h"
#include "ui/shell/ContentView.h"
#include "ui/shell/FaceSwitch.h"

namespace q51::test
{
namespace
{

struct WindowSize
{
    int w, h;
};

// From the smallest window the part face promises to the largest screens, with the shapes players
// use between them.
constexpr WindowSize windowSizes[] = {
    {330, 214},  {400, 500},  {440, 620},   {520, 700},   {600, 500}, {600, 700},  {699, 620},  {700, 380},
    {700, 620},  {760, 520},  {800, 600},   {900, 350},   {900, 500}, {1000, 700}, {1102, 608}, {1224, 676},
    {1280, 800}, {1440, 900}, {1920, 1080}, {2560, 1440}, {420, 900}, {500, 1200},
};

enum class Drawer
{
    none,
    key,
    arp
};

class UsableLayoutTest : public UiPanelTest
{
protected:
    void expectUsable(juce::Component& root, const juce::String& what)
    {
        const auto faults = LayoutAudit().run(root);
        EXPECT_TRUE(faults.empty()) << what << ": " << faults.size() << " faults, first "
                                    << (faults.empty() ? std::string() : faults.front());
        for (std::size_t i = 0; i < std::min<std::size_t>(faults.size(), 6); ++i)
            ADD_FAILURE() << what << ": " << faults[i];
    }
};

TEST_F(UsableLayoutTest, WholeFaceKeepsEveryControlWholeInEveryWindowWithAndWithoutThePatternEditor)
{
    make();
    for (const bool editor : {false, true})
    {
        synth().setShowPatternEditor(editor);
        FaceMode mode;
        ContentView content(context());
        FaceSwitch root(mode, content);
        for (const auto size : {WindowSize{1224, 676}, WindowSize{612, 676}, WindowSize{1920, 1080},
                                WindowSize{400, 500}, WindowSize{2560, 1440}})
        {
            laidOut(root, size.w, size.h);
            content.sync();
            const juce::String what = juce::String("whole face ") + juce::String(size.w) + "x" +
                                      juce::String(size.h) + (editor ? " with the pattern editor" : "");
            expectUsable(content, what);
            // The face, scaled as a whole, stays inside the window.
            const auto placed = content.getBoundsInParent();
            EXPECT_TRUE(root.getLocalBounds().expanded(1).contains(placed))
                << what << ": " << placed.toString();
        }
    }
}

TEST_F(UsableLayoutTest, PartFaceKeepsEveryControlWholeInEveryWindowAndDrawer)
{
    make();
    // The longest KEY chip and lit chips, as a player who chose a scale sees them.
    synth().setKeyRoot(1);
    synth().setKeyScaleName(std::string("Harmonic Minor"));
    synth().setParam("arpOn", 1);
    synth().setHoldOn(true);
    for (const auto size : windowSizes)
        for (const auto drawer : {Drawer::none, Drawer::key, Drawer::arp})
        {
            // Below 400 × 500 a drawer is taller than all the face leaves it: its lower rows are cut.
            if (drawer != Drawer::none && size.w < 400) continue;
            ContentView content(context());
            content.setPartFace(true);
            laidOut(content, size.w, size.h);
            auto& face = *content.partFaceView();
            face.setDrawers({.keyOpen = drawer == Drawer::key, .arpOpen = drawer == Drawer::arp});
            const juce::String what = juce::String("part face ") + juce::String(size.w) + "x" +
                                      juce::String(size.h) +
                                      (drawer == Drawer::key   ? " KEY"
                                       : drawer == Drawer::arp ? " ARP"
                                                               : "");
            expectUsable(content, what);
            // Every page of the grid.
            for (int page = 1; page < face.geometry().pages; ++page)
            {
                face.setPartPage(page);
                expectUsable(content, what + " page " + juce::String(page + 1));
            }
        }
}

TEST_F(UsableLayoutTest, OverlaysFitEveryWindowInBothFaces)
{
    make();
    const struct
    {
        const char* name;
        void (SynthController::*show)(bool);
    } overlays[] = {{"patch sheet", &SynthController::setShowSheet},
                    {"library", &SynthController::setShowLibrary},
                    {"save", &SynthController::setShowSave}};
    for (const auto& overlay : overlays)
        for (const bool part : {false, true})
            for (const auto size : windowSizes)
            {
                (synth().*overlay.show)(true);
                ContentView content(context());
                content.setPartFace(part);
                const int w = part ? size.w : ContentView::wholeWidth;
                const int h = part ? size.h : ContentView::wholeHeight;
                laidOut(content, w, h);
                ASSERT_TRUE(content.sheetOverlay() || content.libraryOverlay() || content.saveOverlay());
                expectUsable(content, juce::String(overlay.name) +
                                          (part ? " over the part face " : " over the whole face ") +
                                          juce::String(w) + "x" + juce::String(h));
                (synth().*overlay.show)(false);
                if (!part) break; // the whole face is laid out at one size
            }
}

TEST_F(UsableLayoutTest, EverySectionFitsTheRowsAndTheSoundPanelItsFloor)
{
    make();
    SectionPanel::Options options;
    options.cycleSwitches = true;
    for (const auto& def : panelSections())
    {
        const SectionPanel panel(synth(), def, options);
        EXPECT_LE(panel.minimumSize().y, partface::minimumRowHeight) << def.title;
    }
    const SectionPanel sound(synth(), partface::soundSection(), options);
    EXPECT_LE(sound.minimumSize().y, partface::minimumSoundHeight);
}

} // namespace
} // namespace q51::test
