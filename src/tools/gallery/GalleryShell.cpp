// Pages of the panel shell: the header, the whole face, the part face at a few sizes and its
// drawers open.
#include <array>

#include "Gallery.h"
#include "app/ManualMainThread.h"
#include "app/SynthController.h"
#include "dsp/SynthEngine.h"
#include "platform/SettingsSuite.h"
#include "platform/WorkerPool.h"
#include "ui/partface/PartFace.h"
#include "ui/shell/ContentView.h"
#include "ui/shell/PanelHeader.h"
#include "ui/shell/WholeFace.h"
#include "ui/support/JuceMainThread.h"
#include "ui/support/Palette.h"

namespace q51::gallery
{
namespace
{

// A view over its own main thread and standard settings, on the panel's background, laid out
// inside `inset`.
class ShellPage final : public juce::Component
{
public:
    explicit ShellPage(SynthController& synth) : synth_(synth) {}

    PanelContext context() { return {synth_, main_, *settings_}; }
    void hold(std::unique_ptr<juce::Component> view, juce::Rectangle<int> inset = {})
    {
        view_ = std::move(view);
        inset_ = inset;
        addAndMakeVisible(*view_);
    }
    void paint(juce::Graphics& g) override { g.fillAll(Palette::background()); }
    void resized() override
    {
        if (view_ == nullptr) return;
        view_->setBounds(inset_.getX(), inset_.getY(), getWidth() - inset_.getX() - inset_.getWidth(),
                         inset_.getHeight() > 0 ? inset_.getHeight() : getHeight() - inset_.getY());
    }

private:
    SynthController& synth_;
    ManualMainThread main_;
    std::unique_ptr<SettingsSuite> settings_ = SettingsSuite::openStandard();
    std::unique_ptr<juce::Component> view_;
    juce::Rectangle<int> inset_;
};

// The header padded as the whole face places it: 12 left and right, 10 on top, 34 high.
std::unique_ptr<juce::Component> header(GalleryContext& c, bool edited, std::string name)
{
    if (!name.empty())
    {
        auto patch = c.controller.patch();
        patch.name = name;
        c.controller.setPatch(patch);
    }
    c.controller.setEdited(edited);
    auto page = std::make_unique<ShellPage>(c.controller);
    page->hold(std::make_unique<PanelHeader>(page->context(), nullptr, nullptr),
               {12, 10, 12, static_cast<int>(PanelHeader::rowHeight)});
    return page;
}

std::unique_ptr<juce::Component> wholeFace(GalleryContext& c)
{
    auto page = std::make_unique<ShellPage>(c.controller);
    page->hold(std::make_unique<WholeFace>(page->context(), nullptr));
    return page;
}

// The whole face as the standalone app shows it (no plug-in, so the TYPE key is there), over its
// own engine with a chord sounding, so that the screen shows a wave: the README's picture.
class StandaloneFace final : public juce::Component
{
public:
    StandaloneFace()
    {
        synth = std::make_unique<SynthController>(engine, false,
                                                  ControllerServices{main, workers, *shared, *standard});
        synth->setParam("chorus", 1);
        synth->setParam("vcfEnv", 0.45);
        synth->setKeyRoot(2);
        synth->setKeyScaleName("Dorian");
        for (int note : {50, 57, 62, 65})
            synth->noteOn(note, 0.8f);
        std::array<float, 512> left{}, right{};
        for (int i = 0; i < 40; ++i)
            engine->render(left.data(), right.data(), static_cast<int>(left.size()));
        face = std::make_unique<WholeFace>(PanelContext{*synth, main, *standard}, nullptr);
        addAndMakeVisible(*face);
    }
    ~StandaloneFace() override
    {
        face.reset();
        synth.reset();
        workers.drain();
    }
    void resized() override { face->setBounds(getLocalBounds()); }

private:
    JuceMainThread main;
    WorkerPool workers{1};
    std::unique_ptr<SettingsSuite> shared = SettingsSuite::openGroup();
    std::unique_ptr<SettingsSuite> standard = SettingsSuite::openStandard();
    std::shared_ptr<SynthEngine> engine = std::make_shared<SynthEngine>();
    std::unique_ptr<SynthController> synth;
    std::unique_ptr<WholeFace> face;
};

enum class Drawer
{
    none,
    key,
    arp
};

// The part face with a scale, the arpeggiator and hold chosen, so that the chips show lit.
std::unique_ptr<juce::Component> partFace(GalleryContext& c, Drawer drawer, int page = 0)
{
    c.controller.setKeyRoot(2);
    c.controller.setKeyScaleName(std::string("Dorian"));
    c.controller.setParam("arpOn", 1);
    c.controller.setParam("glide", 0.4);
    c.controller.setParam("tiltAmt", 0.5);
    c.controller.setHoldOn(true);
    auto holder = std::make_unique<ShellPage>(c.controller);
    auto face = std::make_unique<PartFace>(holder->context());
    face->setDrawers({.keyOpen = drawer == Drawer::key, .arpOpen = drawer == Drawer::arp});
    face->setPartPage(page);
    holder->hold(std::move(face));
    return holder;
}

// The part face at its size on page `page`, then the drawer opened, as a player does it: the pages
// and the page shown stay where the rows still fit beside the drawer.
std::unique_ptr<juce::Component> drawerOverPage(GalleryContext& c, Drawer drawer, int page, int w, int h,
                                                const char* scale = "Dorian")
{
    auto holder = partFace(c, Drawer::none, page);
    if (scale == nullptr)
        c.controller.setKeyScaleName(std::nullopt);
    else
        c.controller.setKeyScaleName(std::string(scale));
    holder->setSize(w, h);
    auto* face = dynamic_cast<PartFace*>(holder->getChildComponent(0));
    face->refresh();
    face->setDrawers({.keyOpen = drawer == Drawer::key, .arpOpen = drawer == Drawer::arp});
    return holder;
}

// The part face with the longest KEY chip label (C♯ HARMONIC MINOR), as a narrow window shows it.
std::unique_ptr<juce::Component> longestKeyChip(GalleryContext& c)
{
    auto holder = partFace(c, Drawer::none);
    c.controller.setKeyRoot(1);
    c.controller.setKeyScaleName(std::string("Harmonic Minor"));
    dynamic_cast<PartFace*>(holder->getChildComponent(0))->refresh();
    return holder;
}

constexpr int smallestW = ContentView::smallestWidth;
constexpr int smallestH = ContentView::smallestHeight;

const bool registered = addGalleryPages({
    {"shell-header", 1224, 54, [](GalleryContext& c) { return header(c, false, ""); }},
    {"shell-header-edited", 1224, 54, [](GalleryContext& c) { return header(c, true, ""); }},
    {"shell-header-narrow-long-name", 420, 54,
     [](GalleryContext& c) { return header(c, true, "A VERY LONG SOUND NAME THAT WILL NOT FIT"); }},
    {"shell-whole-1224x676", 1224, 676, wholeFace},
    // The README's picture (docs/whole-face.png), at one pixel per point.
    {"readme-whole-face", 1224, 676, [](GalleryContext&) { return std::make_unique<StandaloneFace>(); },
     1.0f},
    {"shell-whole-edited-1224x676", 1224, 676,
     [](GalleryContext& c)
     {
         c.controller.setParam("vcfFreq", 0.7);
         return wholeFace(c);
     }},
    {"shell-whole-portrait-700x1000", 700, 1000, wholeFace},
    {"shell-part-1000x700", 1000, 700, [](GalleryContext& c) { return partFace(c, Drawer::none); }},
    {"shell-part-1224x900", 1224, 900, [](GalleryContext& c) { return partFace(c, Drawer::none); }},
    {"shell-part-600x700-page0", 600, 700, [](GalleryContext& c) { return partFace(c, Drawer::none); }},
    {"shell-part-600x700-page1", 600, 700, [](GalleryContext& c) { return partFace(c, Drawer::none, 1); }},
    {"shell-part-600x500-compact", 600, 500, [](GalleryContext& c) { return partFace(c, Drawer::none); }},
    {"shell-part-400x900-compact", 400, 900, [](GalleryContext& c) { return partFace(c, Drawer::none); }},
    {"shell-part-900x350", 900, 350, [](GalleryContext& c) { return partFace(c, Drawer::none); }},
    {"shell-part-1000x700-key", 1000, 700, [](GalleryContext& c) { return partFace(c, Drawer::key); }},
    {"shell-part-1000x700-arp", 1000, 700, [](GalleryContext& c) { return partFace(c, Drawer::arp); }},
    {"shell-part-600x700-arp", 600, 700, [](GalleryContext& c) { return partFace(c, Drawer::arp); }},
    // Drawers where room is short, and the narrow rows, at one pixel per point as a 1x screen shows
    // them: every panel lays out in the room it gets.
    {"usable-part-600x500-arp", 600, 500, [](GalleryContext& c) { return partFace(c, Drawer::arp); }, 1.0f},
    {"usable-part-900x500-arp", 900, 500, [](GalleryContext& c) { return partFace(c, Drawer::arp); }, 1.0f},
    // Where no row fits beside the drawer, the drawer takes the sections' height.
    {"usable-part-700x380-key", 700, 380, [](GalleryContext& c) { return partFace(c, Drawer::key); }, 1.0f},
    {"usable-part-700x380-arp", 700, 380, [](GalleryContext& c) { return partFace(c, Drawer::arp); }, 1.0f},
    // The KEY chip's whole label in narrow windows: the row's other items give it room.
    {"usable-part-330x400-key-chip", 330, 400, longestKeyChip, 1.0f},
    {"usable-part-370x400-key-chip", 370, 400, longestKeyChip, 1.0f},
    {"usable-part-440x400-key-chip", 440, 400, longestKeyChip, 1.0f},
    {"usable-part-1102x608", 1102, 608, [](GalleryContext& c) { return partFace(c, Drawer::none); }, 1.0f},
    // The smallest window the editor allows, with and without a drawer.
    {"usable-part-smallest", smallestW, smallestH,
     [](GalleryContext& c) { return partFace(c, Drawer::none); }, 1.0f},
    {"usable-part-smallest-key", smallestW, smallestH,
     [](GalleryContext& c) { return drawerOverPage(c, Drawer::key, 0, smallestW, smallestH); }, 1.0f},
    {"usable-part-smallest-arp", smallestW, smallestH,
     [](GalleryContext& c) { return drawerOverPage(c, Drawer::arp, 0, smallestW, smallestH); }, 1.0f},
    {"usable-part-440x620", 440, 620, [](GalleryContext& c) { return partFace(c, Drawer::none); }, 1.0f},
    // A drawer keeps the pages and the page shown where the rows fit beside it at the floor, and
    // where they don't, shows the row the player was on.
    {"usable-part-1224x676-key", 1224, 676,
     [](GalleryContext& c) { return drawerOverPage(c, Drawer::key, 0, 1224, 676); }, 1.0f},
    {"usable-part-600x700-page1-arp", 600, 700,
     [](GalleryContext& c) { return drawerOverPage(c, Drawer::arp, 1, 600, 700); }, 1.0f},
    {"usable-part-600x620-page1-key", 600, 620,
     [](GalleryContext& c) { return drawerOverPage(c, Drawer::key, 1, 600, 620); }, 1.0f},
    // The KEY drawer's rows where they are wider than the drawer: the edge they go on past fades
    // under a chevron; a chosen scale at the far end is brought into view.
    {"usable-part-600x700-key-no-scale", 600, 700,
     [](GalleryContext& c) { return drawerOverPage(c, Drawer::key, 0, 600, 700, nullptr); }, 1.0f},
    {"usable-part-600x700-key-harmonic-minor", 600, 700,
     [](GalleryContext& c) { return drawerOverPage(c, Drawer::key, 0, 600, 700, "Harmonic Minor"); }, 1.0f},
    {"usable-part-400x900-key-harmonic-minor", 400, 900,
     [](GalleryContext& c) { return drawerOverPage(c, Drawer::key, 0, 400, 900, "Harmonic Minor"); }, 1.0f},
    {"usable-header-edited-long-name", 420, 54,
     [](GalleryContext& c) { return header(c, true, "A VERY LONG SOUND NAME THAT WILL NOT FIT"); }, 1.0f},
    {"usable-whole-1224x676", 1224, 676, wholeFace, 1.0f},
});

} // namespace
} // namespace q51::gallery
