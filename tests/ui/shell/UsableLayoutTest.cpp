#include <algorithm>
#include <optional>
#include <random>
#include <sstream>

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
#include "ui/partface/PerformanceCluster.h"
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

// A player's walk over the part face: resizes, taps on a page chip and on the KEY and ARP chips, in
// any order. The model is what the player expects: the row they chose stays in view, and with every
// drawer closed at the size they chose it, the page they chose shows.
struct Step
{
    enum class Kind
    {
        resize,
        page,
        key,
        arp
    };
    Kind kind = Kind::resize;
    int a = 0, b = 0; // resize: width and height; page: the chip's index

    std::string describe() const
    {
        switch (kind)
        {
        case Kind::resize:
            return std::to_string(a) + "x" + std::to_string(b);
        case Kind::page:
            return "page chip " + std::to_string(a + 1);
        case Kind::key:
            return "KEY";
        case Kind::arp:
            return "ARP";
        }
        return {};
    }
};

using Walk = std::vector<Step>;

std::string describe(const Walk& walk)
{
    std::string text;
    for (const auto& step : walk)
        text += (text.empty() ? "" : ", ") + step.describe();
    return text;
}

// Sizes from the smallest window up, half of them on the edges where the layout changes.
Step randomSize(std::mt19937& rng)
{
    static constexpr int widths[] = {
        ContentView::smallestWidth, 439, 440, 520, 521, 600, 699, 700, 760, 761, 1224};
    static constexpr int heights[] = {
        ContentView::smallestHeight, 379, 380, 429, 430, 619, 620, 676, 820, 821, 900, 901};
    if (std::uniform_int_distribution<int>(0, 1)(rng) == 0)
        return {Step::Kind::resize,
                widths[std::uniform_int_distribution<std::size_t>(0, std::size(widths) - 1)(rng)],
                heights[std::uniform_int_distribution<std::size_t>(0, std::size(heights) - 1)(rng)]};
    return {Step::Kind::resize, std::uniform_int_distribution<int>(ContentView::smallestWidth, 1700)(rng),
            std::uniform_int_distribution<int>(ContentView::smallestHeight, 1100)(rng)};
}

Walk randomWalk(unsigned seed, int length)
{
    std::mt19937 rng(seed);
    Walk walk{randomSize(rng)};
    while (static_cast<int>(walk.size()) < length)
        switch (std::uniform_int_distribution<int>(0, 9)(rng))
        {
        case 0:
        case 1:
        case 2:
        case 3:
            walk.push_back(randomSize(rng));
            break;
        case 4:
        case 5:
        case 6:
            walk.push_back({Step::Kind::page, std::uniform_int_distribution<int>(0, 3)(rng)});
            break;
        case 7:
            walk.push_back({Step::Kind::key});
            break;
        default:
            walk.push_back({Step::Kind::arp});
            break;
        }
    return walk;
}

// The section a page chip's label starts with.
std::string firstSection(const juce::String& label)
{
    const auto first = label.upToFirstOccurrenceOf(juce::String::fromUTF8(" \u00B7 "), false, false);
    if (first == "OSC") return "OSCILLATOR";
    if (first == "ENV") return "ENVELOPE";
    return first.toStdString();
}

struct WalkFault
{
    std::size_t step; // the index of the step after which the model failed
    std::string what;
};

class UsableLayoutTest : public UiPanelTest
{
protected:
    // Walks `walk` on a fresh part face; the first step where the face leaves the model, if any.
    std::optional<WalkFault> walkFault(const Walk& walk)
    {
        ContentView content(context());
        content.setPartFace(true);
        auto& face = *content.partFaceView();
        std::string place = "OSCILLATOR";
        struct
        {
            int w = -1, h = -1, page = 0;
        } chosen; // the page chosen with every drawer closed, and the size it was chosen at
        for (std::size_t i = 0; i < walk.size(); ++i)
        {
            const auto& step = walk[i];
            switch (step.kind)
            {
            case Step::Kind::resize:
                laidOut(content, step.a, step.b);
                break;
            case Step::Kind::key:
                tap(content, face.cluster().keyChip());
                break;
            case Step::Kind::arp:
                tap(content, face.cluster().arpChip());
                break;
            case Step::Kind::page:
            {
                const auto chips = face.pageChips();
                if (step.a >= static_cast<int>(chips.size())) break; // no such chip: the player can't
                auto* chip = chips[static_cast<std::size_t>(step.a)];
                if (!chip->isLit()) place = firstSection(chip->label());
                if (!face.drawers().anyOpen())
                    chosen = {content.getWidth(), content.getHeight(), step.a};
                else
                    chosen.w = -1;
                tap(content, *chip);
                break;
            }
            }

            const auto fault = [&](const std::string& what) { return WalkFault{i, what}; };
            const auto& g = face.geometry();
            if (g.grid && g.sectionsShown)
            {
                const auto& shown = face.sectionPanels();
                if (std::none_of(shown.begin(), shown.end(),
                                 [&](const SectionPanel* p) { return p->getName().toStdString() == place; }))
                    return fault("the row of " + place + " is not in view (page " +
                                 std::to_string(g.page + 1) + " of " + std::to_string(g.pages) + ")");
                if (g.showsChips() && !face.pageChips().at(static_cast<std::size_t>(g.page))->isLit())
                    return fault("the chip of the page shown is not lit");
                if (!face.drawers().anyOpen() && chosen.w == content.getWidth() &&
                    chosen.h == content.getHeight() && g.page != chosen.page)
                    return fault("every drawer closed shows page " + std::to_string(g.page + 1) +
                                 ", not page " + std::to_string(chosen.page + 1) + " chosen at this size");
            }
            if (const auto faults = LayoutAudit().run(content); !faults.empty()) return fault(faults.front());
        }
        return std::nullopt;
    }

    // The walk cut after its failing step, then without every step it fails without (it keeps
    // its first, the window's size).
    Walk shortestFailing(Walk walk, const WalkFault& fault)
    {
        walk.resize(fault.step + 1);
        for (bool shorter = true; shorter;)
        {
            shorter = false;
            for (std::size_t i = 1; i < walk.size(); ++i)
            {
                auto without = walk;
                without.erase(without.begin() + static_cast<std::ptrdiff_t>(i));
                if (const auto f = walkFault(without))
                {
                    without.resize(f->step + 1);
                    walk = without;
                    shorter = true;
                    --i;
                }
            }
        }
        return walk;
    }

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

// Where no row fits beside the open drawer, the drawer takes the sections' height as well as their
// place: no empty band is left above it, and its rows spread over the height.
TEST_F(UsableLayoutTest, ADrawerThatTakesTheSectionsPlaceLeavesNoEmptyBand)
{
    make();
    int checked = 0;
    for (const auto size : windowSizes)
        for (const auto drawer : {Drawer::key, Drawer::arp})
        {
            ContentView content(context());
            content.setPartFace(true);
            laidOut(content, size.w, size.h);
            auto& face = *content.partFaceView();
            face.setDrawers({.keyOpen = drawer == Drawer::key, .arpOpen = drawer == Drawer::arp});
            if (face.geometry().sectionsShown) continue;
            ++checked;
            const juce::String what =
                juce::String(size.w) + "x" + juce::String(size.h) + (drawer == Drawer::key ? " KEY" : " ARP");
            auto* open = face.keyDrawer() != nullptr ? static_cast<PanelDrawer*>(face.keyDrawer())
                                                     : static_cast<PanelDrawer*>(face.arpDrawer());
            const int top = face.display() != nullptr ? face.display()->getBottom() + 8 : 8;
            EXPECT_EQ(open->getY(), top) << what;
            EXPECT_EQ(open->getBottom() + 8, face.cluster().getY()) << what;
            // The rows spread evenly: as much room above the first as below the last.
            int first = open->getHeight(), last = 0;
            for (auto* row : open->getChildren())
            {
                first = std::min(first, row->getY());
                last = std::max(last, row->getBottom());
            }
            EXPECT_NEAR(first, open->getHeight() - last, 2) << what;
            EXPECT_TRUE(face.sectionPanels().empty()) << what;
            EXPECT_TRUE(face.pageChips().empty()) << what;
        }
    EXPECT_GE(checked, 2) << "700x380 with either drawer";
}

// A walk that once failed: a resize with a drawer open lost the player's page.
const Walk onceFailed[] = {
    {{Step::Kind::resize, 600, 700},
     {Step::Kind::page, 1},
     {Step::Kind::arp},
     {Step::Kind::resize, 600, 620}},
};
// Seeds of random walks, the first of them ones that once failed.
constexpr unsigned walkSeeds[] = {9, 14, 17, 20, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 15, 16, 18, 19};
constexpr int walkLength = 40;

TEST_F(UsableLayoutTest, RandomWalksOfResizesPagesAndDrawersKeepThePlayersRowInView)
{
    make();
    // The longest KEY chip and lit chips.
    synth().setKeyRoot(1);
    synth().setKeyScaleName(std::string("Harmonic Minor"));
    synth().setParam("arpOn", 1);
    struct Failure
    {
        std::string source;
        Walk walk;
        WalkFault fault;
    };
    std::vector<Failure> failures;
    const auto check = [&](const std::string& source, const Walk& walk)
    {
        if (const auto fault = walkFault(walk))
        {
            const auto shortest = shortestFailing(walk, *fault);
            failures.push_back({source, shortest, walkFault(shortest).value_or(*fault)});
        }
    };
    for (std::size_t i = 0; i < std::size(onceFailed); ++i)
        check("walk " + std::to_string(i + 1) + " that once failed", onceFailed[i]);
    for (const auto seed : walkSeeds)
        check("seed " + std::to_string(seed), randomWalk(seed, walkLength));
    // Shortest first.
    std::stable_sort(failures.begin(), failures.end(),
                     [](const Failure& a, const Failure& b) { return a.walk.size() < b.walk.size(); });
    for (const auto& f : failures)
        ADD_FAILURE() << f.source << ", shortened to " << describe(f.walk) << ": " << f.fault.what;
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
