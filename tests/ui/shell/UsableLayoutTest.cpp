#include <gtest/gtest.h>

#include "LayoutAudit.h"
#include "UiPanelFixture.h"
#include "app/FaceMode.h"
#include "app/SynthController.h"
#include "ui/display/SoundDisplay.h"
#include "ui/kit/SectionPanel.h"
#include "ui/partface/ArpDrawer.h"
#include "ui/partface/KeyDrawer.h"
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
    {ContentView::smallestWidth, ContentView::smallestHeight},
    {400, 500},
    {440, 620},
    {520, 700},
    {600, 500},
    {600, 700},
    {699, 620},
    {700, 380},
    {700, 620},
    {760, 520},
    {800, 600},
    {900, 350},
    {900, 500},
    {1000, 700},
    {1102, 608},
    {1224, 676},
    {1280, 800},
    {1440, 900},
    {1920, 1080},
    {2560, 1440},
    {420, 900},
    {500, 1200},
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
            // The drawer whole, at the height its rows need.
            for (PanelDrawer* open :
                 {static_cast<PanelDrawer*>(face.keyDrawer()), static_cast<PanelDrawer*>(face.arpDrawer())})
            {
                if (open != nullptr)
                {
                    EXPECT_GE(static_cast<float>(open->getHeight()) + 0.5f, open->idealHeight()) << what;
                }
            }
            // Every page of the grid.
            for (int page = 1; page < face.geometry().pages; ++page)
            {
                face.setPartPage(page);
                expectUsable(content, what + " page " + juce::String(page + 1));
            }
        }
}

// A drawer takes height from the grid, never the player's place in it: wherever the rows of a page
// still fit beside it at the floor, the pages and the page shown stay as they were; where they don't,
// the page shown holds the row the player was on. Closing the drawer brings back the page.
TEST_F(UsableLayoutTest, DrawersKeepThePagesAndThePageShownWhereTheRowsFitAtTheFloor)
{
    make();
    const auto firstShown = [](const PartFace& face)
    { return face.sectionPanels().empty() ? juce::String() : face.sectionPanels().front()->getName(); };
    for (const auto size : windowSizes)
        for (const auto drawer : {Drawer::key, Drawer::arp})
        {
            ContentView content(context());
            content.setPartFace(true);
            laidOut(content, size.w, size.h);
            auto& face = *content.partFaceView();
            if (!face.geometry().grid) continue;
            const int pages = face.geometry().pages;
            for (int page = 0; page < pages; ++page)
            {
                face.setDrawers({});
                face.setPartPage(page);
                const auto closed = face.geometry();
                const auto first = firstShown(face);
                const juce::String what = juce::String(size.w) + "x" + juce::String(size.h) +
                                          (drawer == Drawer::key ? " KEY" : " ARP") + " from page " +
                                          juce::String(page + 1) + " of " + juce::String(pages);

                face.setDrawers({.keyOpen = drawer == Drawer::key, .arpOpen = drawer == Drawer::arp});
                const auto& open = face.geometry();
                if (!open.sectionsShown) continue; // the drawer took the grid's place
                // The height the grid has beside the drawer, measured on the face.
                const auto* drawerView = face.keyDrawer() != nullptr
                                             ? static_cast<juce::Component*>(face.keyDrawer())
                                             : static_cast<juce::Component*>(face.arpDrawer());
                const float top =
                    face.display() != nullptr ? static_cast<float>(face.display()->getBottom()) + 8.0f : 8.0f;
                const float room = static_cast<float>(drawerView->getY()) - 8.0f - top;
                const int k = closed.rowsPerPage; // a full page
                const float atTheFloor =
                    (pages >= 2 ? 34.0f : 0.0f) +
                    static_cast<float>(k) * static_cast<float>(partface::minimumRowHeight) +
                    8.0f * static_cast<float>(k - 1);
                if (room >= atTheFloor)
                {
                    EXPECT_EQ(open.pages, pages) << what;
                    EXPECT_EQ(open.page, page) << what;
                    EXPECT_EQ(open.firstRow, closed.firstRow) << what;
                    EXPECT_EQ(open.endRow, closed.endRow) << what;
                }
                else
                {
                    EXPECT_GT(open.pages, pages) << what << ": the rows need more pages beside the drawer";
                    EXPECT_EQ(firstShown(face), first) << what;
                }
                for (auto* panel : face.sectionPanels())
                    EXPECT_GE(panel->getHeight() + 1, partface::minimumRowHeight)
                        << what << " " << panel->getName();

                face.setDrawers({});
                EXPECT_EQ(face.geometry().page, page) << what << ", closed again";
                EXPECT_EQ(firstShown(face), first) << what << ", closed again";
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
