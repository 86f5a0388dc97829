// Pages of the front panel, its display and the playing keyboard, as the standalone app shows them
// (typing on, so the TYPE key is there), with notes sounding so that the scope has a wave.
#include <array>

#include "Gallery.h"
#include "dsp/SynthEngine.h"
#include "platform/SettingsSuite.h"
#include "platform/WorkerPool.h"
#include "ui/display/SoundDisplay.h"
#include "ui/frontpanel/JunoPanel.h"
#include "ui/keyboard/KeyboardView.h"
#include "ui/support/JuceMainThread.h"
#include "ui/support/Palette.h"

namespace q51::gallery
{
namespace
{

// A controller of the standalone app (not a plug-in) over its own engine, with a chord held on the
// keyboard, a few switches lit and the engine run long enough to fill the scope.
class StandaloneRig final : public juce::Component
{
public:
    StandaloneRig()
    {
        synth = std::make_unique<SynthController>(engine, false,
                                                  ControllerServices{main, workers, *shared, *standard});
        synth->setParam("chorus", 1);
        synth->setParam("dlyOn", 1);
        synth->setParam("arpOn", 1);
        synth->setParam("vcfEnv", 0.45);
        synth->setKeyRoot(2);
        synth->setKeyScaleName("Major");
        synth->setHoldOn(true);
        synth->setMidiHeldNotes({57});
        for (int note : {50, 54})
            synth->noteOn(note, 0.8f);
        std::array<float, 512> left{}, right{};
        for (int i = 0; i < 40; ++i)
            engine->render(left.data(), right.data(), static_cast<int>(left.size()));
    }

    ~StandaloneRig() override
    {
        deleteAllChildren();
        synth.reset();
        workers.drain();
    }

    PanelContext context() { return {*synth, main, *standard}; }

    void paint(juce::Graphics& g) override { g.fillAll(Palette::background()); }
    void resized() override
    {
        if (layout) layout(*this);
    }

    JuceMainThread main;
    WorkerPool workers{1};
    std::unique_ptr<SettingsSuite> shared = SettingsSuite::openGroup();
    std::unique_ptr<SettingsSuite> standard = SettingsSuite::openStandard();
    std::shared_ptr<SynthEngine> engine = std::make_shared<SynthEngine>();
    std::unique_ptr<SynthController> synth;
    std::function<void(StandaloneRig&)> layout;
};

// The rig showing `child` at `area`, or filling the page.
template <class Make>
std::unique_ptr<juce::Component> page(Make make, std::optional<juce::Rectangle<int>> area = {})
{
    auto rig = std::make_unique<StandaloneRig>();
    auto* child = make(*rig).release();
    rig->addAndMakeVisible(child);
    rig->layout = [child, area](StandaloneRig& r) { child->setBounds(area.value_or(r.getLocalBounds())); };
    return rig;
}

const bool registered = addGalleryPages({
    // The whole face's panel: 1224 wide less 8 pt either side; 676 high less the header, the
    // keyboard and their paddings.
    {"front-wide-118", 1208, 508,
     [](GalleryContext&) {
         return page([](StandaloneRig& r)
                     { return std::make_unique<JunoPanel>(r.context(), 118.0f, false); });
     }},
    // The whole face without its header: the panel and the 61-key keyboard where the face puts them.
    {"front-face", 1224, 676,
     [](GalleryContext&)
     {
         auto rig = std::make_unique<StandaloneRig>();
         auto* panel = new JunoPanel(rig->context(), 118.0f, false);
         auto* keys = new KeyboardView(rig->context(), 61, -12, true);
         rig->addAndMakeVisible(panel);
         rig->addAndMakeVisible(keys);
         rig->layout = [panel, keys](StandaloneRig&)
         {
             panel->setBounds(8, 50, 1208, 508);
             keys->setBounds(8, 564, 1208, 104);
         };
         return std::unique_ptr<juce::Component>(std::move(rig));
     }},
    // A portrait face 820 × 1180: fader height 121, the screen taking what the blocks leave.
    {"front-upright", 804, 845,
     [](GalleryContext&) {
         return page([](StandaloneRig& r) { return std::make_unique<JunoPanel>(r.context(), 121.0f, true); });
     }},
    {"keyboard-61", 1208, 104,
     [](GalleryContext&)
     {
         return page([](StandaloneRig& r)
                     { return std::make_unique<KeyboardView>(r.context(), 61, -12, true); });
     }},
    {"keyboard-13", 684, 200,
     [](GalleryContext&) {
         return page([](StandaloneRig& r)
                     { return std::make_unique<KeyboardView>(r.context(), 13, 0, false); });
     }},
    // The wide front panel's screen: 536 × 386 at fader height 118.
    {"display-full", 536, 386,
     [](GalleryContext&)
     { return page([](StandaloneRig& r) { return std::make_unique<SoundDisplay>(*r.synth, false); }); }},
    {"display-compact", 560, 120,
     [](GalleryContext&)
     { return page([](StandaloneRig& r) { return std::make_unique<SoundDisplay>(*r.synth, true); }); }},
    // The compact caption at the highest cutoffs, and a scope too low for the silence hint, at 1x.
    {"usable-display-compact-18k", 560, 48,
     [](GalleryContext&)
     {
         return page(
             [](StandaloneRig& r)
             {
                 r.synth->setParam("vcfFreq", 1.0);
                 return std::make_unique<SoundDisplay>(*r.synth, true);
             });
     },
     1.0f},
});

} // namespace
} // namespace q51::gallery
