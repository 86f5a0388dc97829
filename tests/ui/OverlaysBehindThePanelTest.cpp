// The overlays over the panel as the panel's root shows them: what a played note, a long library
// and the save dialog's opening cost and do.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "UiPanelFixture.h"
#include "app/FaceMode.h"
#include "app/Q51AUViewController.h"
#include "app/SynthController.h"
#include "core/FactoryPatches.h"
#include "ui/display/SoundDisplay.h"
#include "ui/frontpanel/JunoPanel.h"
#include "ui/manual/UserManualView.h"
#include "ui/overlays/LibraryList.h"
#include "ui/overlays/LibraryOverlay.h"
#include "ui/overlays/PatchSheetOverlay.h"
#include "ui/overlays/SaveOverlay.h"
#include "ui/shell/ContentView.h"
#include "ui/shell/FaceSwitch.h"
#include "ui/shell/PanelMenu.h"
#include "ui/shell/WholeFace.h"

namespace q51::test
{
namespace
{

class OverlaysBehindThePanel : public UiPanelTest
{
protected:
    void SetUp() override { make(); }
    std::unique_ptr<LibraryOverlay> overlay()
    {
        auto o = std::make_unique<LibraryOverlay>(context());
        laidOut(*o, 1224, 676);
        return o;
    }
    void save(const std::string& name)
    {
        synth().setSaveName(name);
        synth().saveCurrentPatch();
    }
    static void press(SaveOverlay& overlay, juce::Component& button)
    {
        tap(overlay, button);
        pumpMessages(30);
    }
    // Rows listed (made or not) of user or factory patches.
    static int rowsOf(const LibraryList& list, bool user)
    {
        int n = 0;
        for (const auto& item : list.listed())
            n += item.user() == user;
        return n;
    }
    // A library of `count` user patches, stored before the controller starts.
    void storeLibrary(int count)
    {
        std::vector<Patch> patches;
        for (int i = 0; i < count; ++i)
        {
            Patch p;
            p.name = "USER " + std::to_string(i);
            p.ts = 1781611200.0 + i;
            patches.push_back(std::move(p));
        }
        storeText(*shared, SynthController::libraryKey, *encodePatchList(patches));
        make();
        synth().setShowLibrary(true);
    }
};

// The rows made are exactly those listed within the viewport's view (a row's height around it),
// each of its listed patch as the library holds it now.
::testing::AssertionResult rowsMatchView(LibraryOverlay& o, SynthController& synth)
{
    auto& list = o.list();
    const auto view =
        o.viewport().getViewArea().expanded(0, LibraryList::Row::height() + LibraryList::spacing);
    std::vector<std::string> want, made;
    for (const auto& item : list.listed())
        if (item.bounds.intersects(view)) want.push_back(item.key());
    for (const auto& row : list.rows())
    {
        made.push_back(row->key());
        const auto listed = std::find_if(list.listed().begin(), list.listed().end(),
                                         [&](const auto& item) { return item.key() == row->key(); });
        if (listed == list.listed().end())
            return ::testing::AssertionFailure() << row->key() << " is not listed";
        if (row->getBounds() != listed->bounds)
            return ::testing::AssertionFailure() << row->key() << " stands away from its place";
        const auto& source = listed->user() ? synth.userLibrary()
                                            : factoryPatchesInCategory(factoryCategories[listed->group - 1]);
        if (listed->index >= source.size() || !(source[listed->index] == row->patch))
            return ::testing::AssertionFailure() << row->key() << " shows another patch";
    }
    if (want != made)
        return ::testing::AssertionFailure()
               << "made " << made.size() << " rows, " << want.size() << " in view";
    return ::testing::AssertionSuccess();
}

TEST_F(OverlaysBehindThePanel, NotesPlayedMakeNoRowsAndPaintNothing)
{
    save("MINE");
    synth().setShowLibrary(true);
    ContentView content(context());
    laidOut(content, 1224, 676);
    content.sync();
    ASSERT_NE(content.libraryOverlay(), nullptr);
    auto& list = content.libraryOverlay()->list();
    const auto made = list.rowsMade();
    EXPECT_GT(made, 0u);
    RepaintCounter repaints(*content.libraryOverlay());
    repaints.reset(); // putting the probe in repaints all
    for (int note = 60; note < 72; ++note)
    {
        synth().noteOn(note, 1.0f);
        content.sync();
        synth().noteOff(note);
        content.sync();
    }
    synth().setParam("vcfFreq", 0.3);
    content.sync();
    EXPECT_EQ(list.rowsMade(), made);
    EXPECT_EQ(repaints.count(), 0);
    save("MORE"); // the library changed: its rows follow
    content.sync();
    EXPECT_EQ(rowsOf(list, true), 2);
    EXPECT_TRUE(rowsMatchView(*content.libraryOverlay(), synth()));
}

TEST_F(OverlaysBehindThePanel, ALongLibraryMakesOnlyTheRowsInView)
{
    storeLibrary(3000);
    auto o = overlay();
    auto& list = o->list();
    EXPECT_EQ(rowsOf(list, true), 3000);
    const auto inView = static_cast<std::size_t>(o->viewport().getViewHeight() / LibraryList::Row::height());
    EXPECT_GT(list.rows().size(), 0u);
    EXPECT_LE(list.rowsMade(), inView + 4);
    EXPECT_TRUE(rowsMatchView(*o, synth()));

    // Scrolled to the end: the last rows are made, the first are gone.
    o->viewport().setViewPosition(0, list.getHeight());
    EXPECT_TRUE(rowsMatchView(*o, synth()));
    EXPECT_EQ(list.rows().back()->key(), list.listed().back().key());
    EXPECT_LE(list.rowsMade(), 2 * (inView + 4));
}

// Saves, deletes, folds, scrolls and resizes in a seeded random order; after each step the rows
// made are those in view, each showing the library's patch at its place.
TEST_F(OverlaysBehindThePanel, RandomWalkKeepsTheRowsInViewTrue)
{
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u})
    {
        storeLibrary(40);
        ContentView content(context());
        laidOut(content, 1224, 676);
        content.sync();
        std::mt19937 random(seed);
        std::vector<std::string> steps;
        for (int step = 0; step < 60; ++step)
        {
            auto* o = content.libraryOverlay();
            ASSERT_NE(o, nullptr);
            const auto& library = synth().userLibrary();
            switch (random() % 6)
            {
            case 0:
                steps.push_back("save");
                save("NEW " + std::to_string(random() % 50));
                break;
            case 1:
                if (library.empty()) break;
                steps.push_back("delete");
                synth().deletePatch(library[random() % library.size()].name);
                break;
            case 2:
            {
                const char* groups[] = {"USER", "BASS", "LEAD", "PAD", "KEYS"};
                const std::string group = groups[random() % 5];
                steps.push_back("fold " + group);
                o->list().groupHeader(group)->triggerClick();
                break;
            }
            case 3:
            {
                const int y =
                    static_cast<int>(random() % static_cast<unsigned>(std::max(o->list().getHeight(), 1)));
                steps.push_back("scroll " + std::to_string(y));
                o->viewport().setViewPosition(0, y);
                break;
            }
            case 4:
            {
                const int h = 300 + static_cast<int>(random() % 400);
                steps.push_back("height " + std::to_string(h));
                content.setSize(1224, h);
                break;
            }
            default:
                steps.push_back("note");
                synth().noteOn(60, 1.0f);
                synth().noteOff(60);
                break;
            }
            content.sync();
            pumpUntil([] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); }, 1000);
            const auto check = rowsMatchView(*content.libraryOverlay(), synth());
            if (!check)
            {
                std::string walk;
                for (const auto& s : steps)
                    walk += s + "; ";
                FAIL() << "seed " << seed << ": " << check.message() << " after " << walk;
            }
        }
        controller.reset();
    }
}

TEST_F(OverlaysBehindThePanel, NotesPlayedLayNoChartAndPaintNothing)
{
    synth().setShowSheet(true);
    ContentView content(context());
    laidOut(content, 1224, 676);
    content.sync();
    ASSERT_NE(content.sheetOverlay(), nullptr);
    auto& card = content.sheetOverlay()->card();
    const int laid = card.chartsLaid();
    RepaintCounter repaints(*content.sheetOverlay());
    repaints.reset(); // putting the probe in repaints all
    for (int note = 60; note < 72; ++note)
    {
        synth().noteOn(note, 1.0f);
        content.sync();
        synth().noteOff(note);
        content.sync();
    }
    EXPECT_EQ(card.chartsLaid(), laid);
    EXPECT_EQ(repaints.count(), 0);

    synth().setParam("vcfFreq", 0.9); // what the sheet shows: laid out once and drawn
    content.sync();
    EXPECT_EQ(card.chartsLaid(), laid + 1);
    EXPECT_GT(repaints.count(), 0);
    EXPECT_EQ(card.patch().vcfFreq, 0.9);
}

// What a note played behind an overlay repaints of the window, counted where every repaint of the
// panel's root arrives (an overlay's own included, which a probe on the overlay misses): nothing
// of the overlay's panel, whose look the note does not change.
TEST_F(OverlaysBehindThePanel, NotesPlayedRepaintNothingOfTheOverlay)
{
    const struct
    {
        const char* name;
        void (*open)(SynthController&);
        juce::Component* (*panel)(ContentView&);
    } cases[] = {
        {"patch sheet", [](SynthController& s) { s.setShowSheet(true); },
         [](ContentView& c) -> juce::Component* { return &c.sheetOverlay()->panel(); }},
        {"library", [](SynthController& s) { s.setShowLibrary(true); },
         [](ContentView& c) -> juce::Component* { return &c.libraryOverlay()->panel(); }},
        {"save dialog", [](SynthController& s) { PanelMenu::openSave(s); },
         [](ContentView& c) -> juce::Component* { return &c.saveOverlay()->panel(); }},
        {"library over the patch sheet",
         [](SynthController& s)
         {
             s.setShowSheet(true);
             s.setShowLibrary(true);
         },
         [](ContentView& c) -> juce::Component* { return &c.libraryOverlay()->panel(); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        make();
        c.open(synth());
        ContentView content(context());
        laidOut(content, 1224, 676);
        content.sync();
        const auto& panel = *c.panel(content);
        const auto panelArea = content.getLocalArea(&panel, panel.getLocalBounds());
        ASSERT_FALSE(panelArea.isEmpty());
        RepaintCounter repaints(content);
        repaints.reset(); // putting the probe in repaints all
        for (int note = 60; note < 66; ++note)
        {
            synth().noteOn(note, 1.0f);
            content.sync();
            synth().noteOff(note);
            content.sync();
        }
        EXPECT_FALSE(repaints.area().intersects(panelArea)) << repaints.area().toString();
    }
}

// The window's picture as its peer keeps it: each paint draws only what was asked to repaint
// since the last (the first, as the probe goes in, is whole).
class KeptPicture
{
public:
    explicit KeptPicture(juce::Component& root)
        : root_(root), repaints_(root), shown_(juce::Image::RGB, root.getWidth(), root.getHeight(), true)
    {
    }
    void paintAsked()
    {
        juce::Graphics g(shown_);
        g.reduceClipRegion(repaints_.areas());
        root_.paintEntireComponent(g, false);
        repaints_.reset();
    }
    // Repaints asked since the last paint.
    int asked() const { return repaints_.count(); }
    const juce::Image& shown() const { return shown_; }

private:
    juce::Component& root_;
    RepaintCounter repaints_;
    juce::Image shown_;
};

// The overlays a scope frame plays behind, and the card each lays over the face.
struct OverlayCase
{
    const char* name;
    void (*open)(SynthController&);
    juce::Component* (*card)(ContentView&);
};
const OverlayCase overlayCases[] = {
    {"patch sheet", [](SynthController& s) { s.setShowSheet(true); },
     [](ContentView& c) -> juce::Component* { return &c.sheetOverlay()->panel(); }},
    {"library", [](SynthController& s) { s.setShowLibrary(true); },
     [](ContentView& c) -> juce::Component* { return &c.libraryOverlay()->panel(); }},
    {"save dialog", [](SynthController& s) { PanelMenu::openSave(s); },
     [](ContentView& c) -> juce::Component* { return &c.saveOverlay()->panel(); }},
};

// A frame of the running scope repaints only what shows of it around an overlay's card: none of
// the card (its rows, its chart), and nothing at all where the card hides the whole scope.
TEST_F(OverlaysBehindThePanel, AScopeFrameRepaintsNothingACardHides)
{
    for (const auto& c : overlayCases)
    {
        SCOPED_TRACE(c.name);
        make();
        c.open(synth());
        ContentView content(context());
        laidOut(content, 1224, 676);
        content.sync();
        auto& scope = content.wholeFace()->frontPanel().display().scope();
        const auto scopeArea = content.getLocalArea(&scope, scope.getLocalBounds());
        const auto& card = *c.card(content);
        const auto cardArea = content.getLocalArea(&card, card.getLocalBounds());
        RepaintCounter repaints(content);
        repaints.reset(); // putting the probe in repaints all
        scope.repaint();
        EXPECT_FALSE(repaints.areas().intersects(cardArea.reduced(8))) << repaints.area().toString();
        // Where it shows, it moves.
        juce::RectangleList<int> shown(scopeArea);
        shown.subtract(cardArea);
        for (const auto& piece : shown)
            EXPECT_TRUE(repaints.areas().containsRectangle(piece)) << piece.toString();
        if (cardArea.reduced(8).contains(scopeArea))
        {
            EXPECT_EQ(repaints.count(), 0);
        }
    }
}

// The window at its default size, painted only where its views asked, shows what painting it whole
// shows: after frames of the scope behind each overlay, with a note sounding.
TEST_F(OverlaysBehindThePanel, WhatIsRepaintedBehindACardShowsAsAWholePaint)
{
    for (const auto& c : overlayCases)
    {
        SCOPED_TRACE(c.name);
        make();
        c.open(synth());
        FaceMode mode;
        ContentView content(context());
        FaceSwitch root(mode, content);
        laidOut(root, Q51AUViewController::preferredWidth, Q51AUViewController::preferredHeight);
        content.sync();
        auto& scope = content.wholeFace()->frontPanel().display().scope();
        KeptPicture kept(root);
        kept.paintAsked(); // whole: putting the probe in repaints all
        synth().noteOn(57, 1.0f);
        content.sync();
        kept.paintAsked();
        int moved = 0;
        for (int frame = 0; frame < 4; ++frame)
        {
            render(1600);
            const auto before = kept.shown().createCopy();
            if (scope.takeSnapshot()) scope.repaint();
            kept.paintAsked();
            const auto whole = paintToImage(root);
            EXPECT_EQ(differingPixels(kept.shown(), whole), 0) << "frame " << frame;
            moved += differingPixels(before, whole) > 0;
        }
        // The library's card leaves the scope's ends in view.
        if (std::string(c.name) == "library")
        {
            EXPECT_GT(moved, 0);
        }
    }
}

// Window sizes the manual is read in: the default, a larger one and a tall narrow one, the face
// at another scale in each.
const juce::Point<int> manualWindows[] = {
    {Q51AUViewController::preferredWidth, Q51AUViewController::preferredHeight}, {1836, 1014}, {700, 900}};

// Counts the paints of the face it is laid over, whole and see-through.
struct FacePaints final : juce::Component
{
    explicit FacePaints(juce::Component& face)
    {
        setInterceptsMouseClicks(false, false);
        face.addAndMakeVisible(*this);
        setBounds(face.getLocalBounds());
    }
    void paint(juce::Graphics&) override { ++count; }
    int count = 0;
};

// The manual's sheet hangs on the editor, above the face scaled to the window: behind its page a
// scope frame repaints nothing, and what a search keystroke repaints there paints none of the face.
TEST_F(OverlaysBehindThePanel, NothingOfTheFaceBehindTheManualsPageIsRepaintedOrPainted)
{
    for (const auto size : manualWindows)
    {
        SCOPED_TRACE(size.toString());
        make();
        synth().setShowManual(true);
        FaceMode mode;
        ContentView content(context());
        FaceSwitch root(mode, content);
        laidOut(root, size.x, size.y);
        content.sync();
        auto* sheet = content.manualSheet();
        ASSERT_NE(sheet, nullptr);
        const auto panel = root.getLocalArea(sheet, sheet->panelBounds());
        const auto page = panel.reduced(12); // but its rounded corners
        auto& scope = content.wholeFace()->frontPanel().display().scope();
        RepaintCounter repaints(root);
        repaints.reset(); // putting the probe in repaints all
        scope.repaint();
        EXPECT_FALSE(repaints.areas().intersects(page)) << repaints.area().toString();
        // Where the scope shows beside the page, dimmed, it moves.
        juce::RectangleList<int> beside(root.getLocalArea(&scope, scope.getLocalBounds()));
        beside.subtract(panel);
        for (const auto& piece : beside)
            EXPECT_TRUE(repaints.areas().containsRectangle(piece)) << piece.toString();

        repaints.reset();
        sheet->view().pages().setQuery("filter");
        auto asked = repaints.areas();
        asked.clipTo(page);
        ASSERT_FALSE(asked.isEmpty());
        FacePaints facePaints(*content.wholeFace());
        juce::Image image(juce::Image::RGB, root.getWidth(), root.getHeight(), true);
        juce::Graphics g(image);
        g.reduceClipRegion(asked);
        root.paintEntireComponent(g, false);
        EXPECT_EQ(facePaints.count, 0);
    }
}

// Paints the face whole wherever it is asked, as if nothing lay over it.
struct PlainFace final : juce::CachedComponentImage
{
    explicit PlainFace(juce::Component& f) : face(f) {}
    void paint(juce::Graphics& g) override { face.paintEntireComponent(g, false); }
    bool invalidateAll() override { return false; }
    bool invalidate(const juce::Rectangle<int>&) override { return false; }
    void releaseResources() override {}
    juce::Component& face;
};

// The window with the manual open, painted only where its views asked (scope frames behind the
// page), shows what painting it whole shows, and what it shows when the
// face is painted whole under the sheet: the face dimmed beside the page.
TEST_F(OverlaysBehindThePanel, WhatIsRepaintedBehindTheManualShowsAsAWholePaint)
{
    for (const auto size : manualWindows)
    {
        SCOPED_TRACE(size.toString());
        make();
        FaceMode mode;
        ContentView content(context());
        FaceSwitch root(mode, content);
        laidOut(root, size.x, size.y);
        content.sync();
        const auto undimmed = paintToImage(root);
        synth().setShowManual(true);
        content.sync();
        ASSERT_NE(content.manualSheet(), nullptr);
        auto& scope = content.wholeFace()->frontPanel().display().scope();
        KeptPicture kept(root);
        // The column lays out what comes into view on a timer, after a search or a first paint.
        const auto settle = [&]
        {
            for (int turn = 0; turn < 20 && kept.asked() > 0; ++turn)
            {
                kept.paintAsked();
                pumpMessages(20);
            }
        };
        kept.paintAsked(); // whole: putting the probe in repaints all
        synth().noteOn(57, 1.0f);
        content.sync();
        pumpMessages(20);
        settle();
        for (int frame = 0; frame < 4; ++frame)
        {
            render(1600);
            if (scope.takeSnapshot()) scope.repaint();
            settle();
            EXPECT_EQ(differingPixels(kept.shown(), paintToImage(root)), 0) << "frame " << frame;
        }
        auto& face = *content.wholeFace();
        face.setCachedComponentImage(new PlainFace(face));
        EXPECT_EQ(differingPixels(kept.shown(), paintToImage(root)), 0) << "the face painted whole";

        const auto panel = content.manualSheet()->panelBounds();
        if (panel.getX() > 0)
        {
            const juce::Point<float> beside{static_cast<float>(panel.getX()) / 2.0f, root.getHeight() / 2.0f};
            EXPECT_LT(colourAt(kept.shown(), beside.x, beside.y).getBrightness(),
                      colourAt(undimmed, beside.x, beside.y).getBrightness());
        }
    }
}

// Ctrl+S proposes the sound's name, selected: a player's keys on it.
TEST_F(OverlaysBehindThePanel, TheProposedNameIsSelectedTypingReplacesItAnArrowKeepsIt)
{
    using K = juce::KeyPress;
    const struct
    {
        const char* keys; // typed letters; < and > are the arrow keys, ^ Return, ~ backspace
        const char* field;
    } cases[] = {
        {"b", "B"},      {"bc", "BC"}, {">b", "MY PADB"}, {"<", "MY PAD"},
        {"^", "MY PAD"}, {"^b", "B"},  {"~", ""},         {">~", "MY PA"},
    };
    for (const auto& c : cases)
    {
        Patch patch = synth().patch();
        patch.name = "my pad";
        synth().setPatch(patch);
        PanelMenu::openSave(synth());
        SaveOverlay overlay(synth());
        laidOut(overlay, 1224, 676);
        auto& field = overlay.nameField();
        EXPECT_EQ(field.getHighlightedText(), "MY PAD") << c.keys;
        for (const char* k = c.keys; *k != 0; ++k)
        {
            const auto key = *k == '<'   ? K(K::leftKey)
                             : *k == '>' ? K(K::rightKey)
                             : *k == '^' ? K(K::returnKey)
                             : *k == '~' ? K(K::backspaceKey)
                                         : K(*k, {}, static_cast<juce::juce_wchar>(*k));
            field.keyPressed(key);
        }
        EXPECT_EQ(field.getText(), c.field) << c.keys;
        EXPECT_TRUE(synth().showSave()) << c.keys << ": Return saves nothing";
        EXPECT_TRUE(synth().userLibrary().empty()) << c.keys;
    }
}

// A stored name may be as long as any text: the proposal is what SAVE would store of it.
TEST_F(OverlaysBehindThePanel, AVeryLongNameIsProposedAsTheNameItWouldBeSavedUnder)
{
    Patch patch = synth().patch();
    patch.name = std::string(100000, 'x');
    synth().setPatch(patch);
    PanelMenu::openSave(synth());
    EXPECT_EQ(synth().saveName(), std::string(18, 'X'));
    SaveOverlay overlay(synth());
    laidOut(overlay, 1224, 676);
    EXPECT_EQ(overlay.nameField().getText(), juce::String(std::string(18, 'X')));
    press(overlay, overlay.saveButton());
    ASSERT_FALSE(synth().userLibrary().empty());
    EXPECT_EQ(synth().userLibrary().front().name, std::string(18, 'X'));
}

} // namespace
} // namespace q51::test
