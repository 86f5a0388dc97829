/*
 * Drives the front panel the way a user does and checks its arrangement, what its controls write
 * to the patch and controller, and what they repaint. Each test builds a JunoPanel on the
 * fixture's controller. It then either sets values on the controller and reads the widgets back,
 * or clicks and drags at widget faces mapped into panel coordinates and reads the patch. Widgets
 * are found by walking the panel or one titled block with a predicate, often one that counts
 * matches to pick the n-th. After a change made through the controller, refresh is called so the
 * panel has caught up before anything is checked.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "FrontPanelTestSupport.h"
#include "core/PatchFields.h"
#include "support/SynthEngineProbe.h"
#include "ui/frontpanel/JunoDial.h"
#include "ui/frontpanel/JunoKey.h"
#include "ui/frontpanel/JunoLabel.h"
#include "ui/frontpanel/JunoPanel.h"
#include "ui/frontpanel/JunoStepFader.h"
#include "ui/frontpanel/JunoToggle.h"
#include "ui/frontpanel/ScaleSelector.h"
#include "ui/keyboard/TypeKeysSetting.h"
#include "ui/kit/MiniKnob.h"
#include "ui/kit/PanelSlider.h"

using namespace q51;
using namespace q51::test;

namespace
{
class JunoPanelTest : public UiControllerFixture
{
protected:
    std::unique_ptr<JunoPanel> panel;

    // Replaces the controller with one made with false as its second argument; a panel built after
    // this shows a TYPE key, which the default panel lacks.
    SynthController& standalone()
    {
        controller = std::make_unique<SynthController>(engine, false, services());
        return *controller;
    }
    JunoPanel& build(float faderH, bool upright, int width, int height)
    {
        if (!controller) make();
        // faderH and upright choose the arrangement; the panel also takes the fixture's main and
        // standard objects.
        panel = std::make_unique<JunoPanel>(PanelContext{*controller, main, *standard}, faderH, upright);
        panel->setSize(width, height);
        panel->setVisible(true); // the mouse finds only visible components
        return *panel;
    }
    juce::Rectangle<float> blockFace(const char* title)
    {
        // Returns an empty rectangle when no block has that title, so a missing block fails the
        // comparison instead of crashing.
        auto* b = panel->block(title);
        return b ? faceIn(*panel, *b) : juce::Rectangle<float>();
    }
    JunoKey* key(const juce::String& label)
    {
        // Returns the first key whose label matches, or null.
        return findWidget<JunoKey>(*panel, [&](JunoKey& k) { return k.labelText() == label; });
    }
    void tap(PanelWidget& widget) { click(*panel, faceIn(*panel, widget).getCentre()); }
    double value(const char* id) { return controller->patch().value(id); }
    // Returns the n-th toggle in the titled block, counting from 0 in the order findWidget walks;
    // the block must exist.
    JunoToggle* toggleIn(const char* block, int n = 0)
    {
        int seen = 0;
        return findWidget<JunoToggle>(*panel->block(block), [&](JunoToggle&) { return seen++ == n; });
    }
    void tapCell(JunoToggle& t, int index)
    {
        // The cell's rectangle is given in the toggle's coordinates and is mapped into the panel's
        // before the click.
        click(*panel, panel->getLocalArea(&t, t.cellRect(index)).getCentre());
    }
};
} // namespace

TEST_F(JunoPanelTest, WideArrangementAtFaderHeight118)
{
    build(118, false, 1208, 508);
    // Rows are 190 high with 6-point gaps, at 0, 196 and 392; the bottom row is 116 high and ends
    // at 508.
    const std::map<std::string, juce::Rectangle<float>> expected{
        {"OSCILLATOR", {0, 0, 330, 190}}, {"LFO", {0, 196, 84, 190}},
        {"SPLICE", {90, 196, 240, 190}},  {"FILTER", {878, 0, 330, 190}},
        {"AMP", {878, 196, 112, 190}},    {"ENVELOPE", {996, 196, 212, 190}},
        {"ARPEGGIO", {0, 392, 330, 116}}, {"KEYBOARD", {336, 392, 536, 116}},
        {"CHORUS", {878, 392, 118, 116}}, {"DELAY", {1002, 392, 206, 116}},
    };
    for (const auto& [title, rect] : expected)
        EXPECT_EQ(blockFace(title.c_str()), rect) << title;
    EXPECT_EQ(panel->block("TILT"), nullptr);
    EXPECT_EQ(panel->display().getBounds(), juce::Rectangle<int>(336, 0, 536, 386)); // 1208 − 672 wide
    // Expanding the pattern does not hide the screen in this arrangement.
    controller->setPatternExpanded(true);
    panel->refresh();
    EXPECT_TRUE(panel->display().isVisible()); // the wide screen stays
}

TEST_F(JunoPanelTest, UprightArrangementScalesTheTopRows)
{
    build(118, true, 666, 900);
    EXPECT_FLOAT_EQ(panel->rowHeight(), 190.0f);
    // The screen takes what is left of 900 after the two top rows with their gap (386), the 104
    // middle row, the 84 keyboard and three 6-point gaps: 308.
    const float screen = 900 - 386 - 104 - 84 - 18;
    EXPECT_EQ(panel->display().getBounds(), juce::Rectangle<int>(0, 0, 666, static_cast<int>(screen)));
    const float top = screen + 6;
    EXPECT_EQ(blockFace("OSCILLATOR"), juce::Rectangle<float>(0, top, 330, 190));
    EXPECT_EQ(blockFace("LFO"), juce::Rectangle<float>(336, top, 84, 190));
    EXPECT_EQ(blockFace("SPLICE"), juce::Rectangle<float>(426, top, 240, 190));
    EXPECT_EQ(blockFace("FILTER"), juce::Rectangle<float>(0, top + 196, 330, 190));
    EXPECT_EQ(blockFace("AMP"), juce::Rectangle<float>(336, top + 196, 112, 190));
    EXPECT_EQ(blockFace("ENVELOPE"), juce::Rectangle<float>(454, top + 196, 212, 190));
    const float middle = top + 392;
    EXPECT_EQ(blockFace("ARPEGGIO"), juce::Rectangle<float>(0, middle, 162, 104));
    EXPECT_EQ(blockFace("TILT"), juce::Rectangle<float>(168, middle, 132, 104));
    EXPECT_EQ(blockFace("CHORUS"), juce::Rectangle<float>(306, middle, 118, 104));
    EXPECT_EQ(blockFace("DELAY"), juce::Rectangle<float>(430, middle, 236, 104));
    EXPECT_EQ(blockFace("KEYBOARD"), juce::Rectangle<float>(0, middle + 110, 666, 84));

    // Half the width: s = 0.5.
    build(118, true, 339, 900);
    // At 339 wide the widths halve: 330 becomes 165, 84 becomes 42 and 112 becomes 56.
    EXPECT_FLOAT_EQ(blockFace("OSCILLATOR").getWidth(), 165.0f);
    EXPECT_FLOAT_EQ(blockFace("LFO").getWidth(), 42.0f);
    EXPECT_FLOAT_EQ(blockFace("FILTER").getWidth(), 165.0f);
    EXPECT_FLOAT_EQ(blockFace("AMP").getWidth(), 56.0f);
}

TEST_F(JunoPanelTest, UprightScreenLeavesWhileThePatternIsExpanded)
{
    build(118, true, 666, 900);
    controller->setPatternExpanded(true);
    panel->refresh();
    EXPECT_FALSE(panel->display().isVisible());
    // With the screen gone, the oscillator row moves up to the top.
    EXPECT_FLOAT_EQ(blockFace("OSCILLATOR").getY(), 0.0f);
    controller->setPatternExpanded(false);
    panel->refresh();
    EXPECT_TRUE(panel->display().isVisible());
    EXPECT_GT(blockFace("OSCILLATOR").getY(), 120.0f);
}

TEST_F(JunoPanelTest, RangeKeysAndFlipKeys)
{
    build(118, false, 1208, 508);
    // 2.7 lights the 4' key and 3 moves off it, so the key shown follows the value's whole part;
    // 16' writes 0.
    controller->setParam("dcoRange", 2.7);
    EXPECT_TRUE(key("4'")->isOn());
    EXPECT_FALSE(key("8'")->isOn());
    controller->setParam("dcoRange", 3);
    EXPECT_FALSE(key("4'")->isOn());
    tap(*key("16'"));
    EXPECT_EQ(value("dcoRange"), 0.0);

    // A value of 0.5 shows as off; a tap writes 1 and the next tap writes 0.
    controller->setParam("subOn", 0.5);
    EXPECT_FALSE(key("SUB")->isOn());
    tap(*key("SUB"));
    EXPECT_EQ(value("subOn"), 1.0);
    tap(*key("SUB"));
    EXPECT_EQ(value("subOn"), 0.0);

    // SPLICE's state key and the oscillator's SMP key drive one parameter.
    controller->setParam("smpOn", 1);
    // SPLICE's first key is its state key, and its label follows smpOn.
    auto* splice = findWidget<JunoKey>(*panel->block("SPLICE"));
    EXPECT_EQ(splice->labelText(), "ON");
    EXPECT_TRUE(key("SMP")->isOn());
    tap(*splice);
    EXPECT_EQ(value("smpOn"), 0.0);
    EXPECT_EQ(splice->labelText(), "OFF");
    EXPECT_FALSE(key("SMP")->isOn());
}

TEST_F(JunoPanelTest, TogglesReportTheirValues)
{
    build(118, false, 1208, 508);
    // pwmSrc 0 shows as the middle cell, while cell 0 writes 1 and cell 2 writes 2.
    controller->setParam("pwmSrc", 0);
    auto& pw = *toggleIn("OSCILLATOR");
    EXPECT_EQ(pw.currentIndex(), 1); // PWM, the middle cell
    tapCell(pw, 0);
    EXPECT_EQ(value("pwmSrc"), 1.0);
    tapCell(pw, 2);
    EXPECT_EQ(value("pwmSrc"), 2.0);

    // Values 1 and 4 show as cells 0 and 1, and tapping cell 1 from value 1 writes 0.
    controller->setParam("chorusVoice", 1);
    auto& voice = *toggleIn("CHORUS");
    EXPECT_EQ(voice.currentIndex(), 0); // "60"
    tapCell(voice, 1);
    EXPECT_EQ(value("chorusVoice"), 0.0);
    controller->setParam("chorusVoice", 4);
    EXPECT_EQ(voice.currentIndex(), 1);

    controller->setParam("arpRange", 0);
    // The second toggle in ARPEGGIO; its cell 2 writes 3.
    auto& range = *toggleIn("ARPEGGIO", 1);
    EXPECT_EQ(range.currentIndex(), 0);
    tapCell(range, 2);
    EXPECT_EQ(value("arpRange"), 3.0);
}

TEST_F(JunoPanelTest, ChorusKeysSwitchOneBitEach)
{
    build(118, false, 1208, 508);
    struct Case
    {
        double chorus;
        const char* key;
        double written;
    };
    for (const auto& c : {Case{3, "I", 2}, Case{3, "II", 1}, Case{0, "I", 1}, Case{0, "II", 2},
                          Case{5, "I", 1}, Case{1, "I", 0}, Case{2, "I", 3}})
    {
        controller->setParam("chorus", c.chorus);
        tap(*key(c.key));
        EXPECT_EQ(value("chorus"), c.written) << c.chorus << " " << c.key;
    }
    controller->setParam("chorus", 3);
    EXPECT_TRUE(key("I")->isOn());
    EXPECT_TRUE(key("II")->isOn());
    controller->setParam("chorus", 5);
    EXPECT_FALSE(key("I")->isOn());
    EXPECT_FALSE(key("II")->isOn());
}

TEST_F(JunoPanelTest, HighPassStepFaderWritesSteps)
{
    build(118, false, 1208, 508);
    controller->setParam("hpf", 2);
    auto& hpf = *findWidget<JunoStepFader>(*panel);
    const auto track = panel->getLocalArea(&hpf, hpf.track());
    // A drag from 20 points above the track's centre up to its top moves hpf from 2 to 3.
    mouseDrag(*panel, {track.getCentreX(), track.getCentreY() - 20}, {track.getCentreX(), track.getY()});
    EXPECT_EQ(value("hpf"), 3.0);
}

TEST_F(JunoPanelTest, DelayStateKeyAndDials)
{
    build(118, false, 1208, 508);
    controller->setParam("dlyOn", 0);
    auto* sw = findWidget<JunoKey>(*panel->block("DELAY"));
    EXPECT_EQ(sw->labelText(), "OFF");
    tap(*sw);
    EXPECT_EQ(value("dlyOn"), 1.0);
    controller->setParam("dlyTime", 0.3);
    auto* time = findWidget<JunoDial>(*panel->block("DELAY"));
    const auto knob = panel->getLocalArea(&time->knob(), time->knob().getLocalBounds().toFloat());
    mouseDrag(*panel, knob.getCentre(), knob.getCentre().translated(0, -70));
    EXPECT_NEAR(value("dlyTime"), 0.8, 1e-6);
}

TEST_F(JunoPanelTest, KeyboardBarOctaveHoldAndSolo)
{
    build(118, false, 1208, 508);
    // The octave readout is found as the label whose face is 24 by 19.
    auto* octaveReadout = findWidget<JunoLabel>(*panel->block("KEYBOARD"), [](JunoLabel& l)
                                                { return l.faceSize() == juce::Point<float>(24, 19); });
    ASSERT_NE(octaveReadout, nullptr);
    EXPECT_EQ(octaveReadout->text(), juce::String::fromUTF8("\u00B10"));
    auto* down = key(juce::String::fromUTF8("OCT \u2212"));
    // Three taps down stop at −2 and five taps up stop at +2, so the octave is held within −2 to
    // +2.
    for (int i = 0; i < 3; ++i)
        tap(*down);
    EXPECT_EQ(controller->octave(), -2);
    EXPECT_EQ(octaveReadout->text(), "-2");
    for (int i = 0; i < 5; ++i)
        tap(*key("OCT +"));
    EXPECT_EQ(controller->octave(), 2);
    EXPECT_EQ(octaveReadout->text(), "+2");

    tap(*key("HOLD"));
    EXPECT_TRUE(controller->holdOn());
    tap(*key("HOLD"));
    EXPECT_FALSE(controller->holdOn());
    tap(*key("SOLO"));
    EXPECT_EQ(value("soloOn"), 1.0);
    EXPECT_TRUE(key("SOLO")->isOn());
    tap(*key("SOLO"));
    EXPECT_EQ(value("soloOn"), 0.0);
    EXPECT_EQ(key("TYPE"), nullptr); // a plug-in's panel has no TYPE key
}

TEST_F(JunoPanelTest, TypeKeyFlipsTheStoredSetting)
{
    standalone();
    build(118, false, 1208, 508);
    std::vector<bool> heard;
    // Each change is reported once, with the new value, in the order it happens.
    panel->onTypeKeysChanged = [&heard](bool on) { heard.push_back(on); };
    EXPECT_TRUE(key("TYPE")->isOn()); // on until turned off
    tap(*key("TYPE"));
    // The setting is stored: a fresh TypeKeysSetting on the standard store reads it back.
    EXPECT_FALSE(TypeKeysSetting(*standard).value());
    EXPECT_FALSE(key("TYPE")->isOn());
    tap(*key("TYPE"));
    EXPECT_TRUE(TypeKeysSetting(*standard).value());
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
}

TEST_F(JunoPanelTest, KeyAndScaleSelector)
{
    build(118, false, 1208, 508);
    auto& bar = *panel->block("KEYBOARD");
    std::vector<ArrowButton*> arrows;
    // The arrows are taken in child order: 0 and 1 step the key, 2 and 3 step the scale.
    for (auto* child : bar.getChildren())
        if (auto* a = dynamic_cast<ArrowButton*>(child)) arrows.push_back(a);
    ASSERT_EQ(arrows.size(), 4u); // key ‹ ›, scale ‹ ›
    auto* keyBox = findWidget<NameBox>(bar, [](NameBox& b) { return b.faceSize().x == 30; });
    auto* scaleBox = findWidget<NameBox>(bar, [](NameBox& b) { return b.faceSize().x == 64; });

    controller->setKeyRoot(11);
    // From root 11, › wraps to 0 (C), and ‹ goes back to 11.
    tap(*arrows[1]);
    EXPECT_EQ(controller->keyRoot(), 0);
    EXPECT_EQ(keyBox->text(), "C");
    tap(*arrows[0]);
    EXPECT_EQ(controller->keyRoot(), 11);
    controller->setKeyRoot(-1); // a stored root outside 0…11
    // A root of −1 shows as B, and › from it gives C.
    EXPECT_EQ(keyBox->text(), "B");
    tap(*arrows[1]);
    EXPECT_EQ(controller->keyRoot(), 0);

    EXPECT_EQ(scaleBox->text(), "OFF");
    // With no scale neither box is lit; choosing a scale lights the key box.
    EXPECT_FALSE(scaleBox->isLit());
    EXPECT_FALSE(keyBox->isLit());
    tap(*arrows[3]);
    EXPECT_EQ(controller->keyScaleName(), "Major");
    EXPECT_EQ(scaleBox->text(), "MAJ");
    EXPECT_TRUE(keyBox->isLit());
    // The scales wrap through OFF: two steps of ‹ from Major pass OFF and reach Harmonic Minor,
    // and › from there returns to OFF.
    tap(*arrows[2]);
    tap(*arrows[2]);
    EXPECT_EQ(controller->keyScaleName(), "Harmonic Minor");
    EXPECT_EQ(scaleBox->text(), "HARMONIC MINOR");
    tap(*arrows[3]);
    EXPECT_FALSE(controller->keyScaleName());

    controller->setKeyScaleName("Klezmer"); // not one of ours: shown, lit, "›" chooses the first
    EXPECT_EQ(scaleBox->text(), "KLEZMER");
    EXPECT_TRUE(scaleBox->isLit());
    tap(*arrows[3]);
    EXPECT_EQ(controller->keyScaleName(), "Major");
    // A tap on the scale box clears the scale.
    tap(*scaleBox);
    EXPECT_FALSE(controller->keyScaleName());
}

TEST_F(JunoPanelTest, ArpeggiatorSwitchAndTempoReadouts)
{
    build(118, false, 1208, 508);
    auto& arp = *panel->block("ARPEGGIO");
    auto* onOff =
        findWidget<JunoKey>(arp, [](JunoKey& k) { return k.labelText() == "OFF" || k.labelText() == "ON"; });
    controller->setParam("arpOn", 1);
    controller->noteOn(60, 0.8f);
    controller->noteOn(64, 0.8f);
    render(512);
    // Two notes played with the arpeggio on and a block rendered leave the arpeggiator holding
    // notes.
    ASSERT_FALSE(q51::SynthEngineProbe(*engine).arpeggiator().held().empty());
    tap(*onOff);
    EXPECT_EQ(value("arpOn"), 0.0);
    render(512);
    // The reset emptied the arpeggiator's notes.
    EXPECT_TRUE(q51::SynthEngineProbe(*engine).arpeggiator().held().empty());
    tap(*onOff);
    EXPECT_EQ(value("arpOn"), 1.0);
    EXPECT_EQ(onOff->labelText(), "ON");

    auto* bpm = findWidget<JunoLabel>(arp, [](JunoLabel& l) { return l.text().endsWith(" BPM"); });
    auto* scale = findWidget<JunoLabel>(arp, [](JunoLabel& l) { return l.text().containsChar('.'); });
    ASSERT_TRUE(bpm && scale);
    // Both readouts follow the same parameter: 0.4 reads 4.0 and 120 BPM, and 1 reads 10.0 and 240
    // BPM.
    controller->setParam("seqTempo", 0.4);
    EXPECT_EQ(scale->text(), "4.0");
    EXPECT_EQ(bpm->text(), "120 BPM");
    controller->setParam("seqTempo", 1);
    EXPECT_EQ(scale->text(), "10.0");
    EXPECT_EQ(bpm->text(), "240 BPM");
}

TEST_F(JunoPanelTest, VolumeKnobShowsHalfTheMasterVolume)
{
    build(118, false, 1208, 508);
    int seen = 0; // glide, then volume
    auto* vol = findWidget<JunoDial>(*panel->block("KEYBOARD"), [&seen](JunoDial&) { return seen++ == 1; });
    ASSERT_NE(vol, nullptr);
    controller->setMasterVolume(1.0);
    const auto knob = panel->getLocalArea(&vol->knob(), vol->knob().getLocalBounds().toFloat());
    // The knob shows half the master volume; a 140-point drag up from a volume of 1.0 ends at 2.0.
    mouseDrag(*panel, knob.getCentre(), knob.getCentre().translated(0, -140));
    EXPECT_DOUBLE_EQ(controller->masterVolume(), 2.0);
}

TEST_F(JunoPanelTest, FaderDragChangesTheSound)
{
    build(118, false, 1208, 508);
    controller->setParam("vcfFreq", 0.2);
    auto* filter = panel->block("FILTER");
    // The FREQ fader: the second fader after the step fader.
    int faders = 0;
    auto* freq = findWidget<PanelSlider>(*filter, [&faders](PanelSlider&) { return faders++ == 1; });
    ASSERT_NE(freq, nullptr);
    const auto area = panel->getLocalArea(freq, freq->getLocalBounds().toFloat());
    mouseDrag(*panel, {area.getCentreX(), area.getCentreY()}, {area.getCentreX(), area.getY()});
    EXPECT_GT(value("vcfFreq"), 0.9);
    // The drag reaches the engine's own parameter as well as the patch.
    EXPECT_GT(engine->params.vcfFreq.load(), 0.9f);
}

TEST_F(JunoPanelTest, RepaintsWhenWhatItShowsChangesAndNotForAPlayedNote)
{
    build(118, false, 1208, 508);
    RepaintCounter repaints(*panel);
    struct Case
    {
        const char* what;
        std::function<void(SynthController&)> change;
        bool repaints;
    };
    const Case cases[] = {
        {"note on", [](SynthController& s) { s.noteOn(60, 0.8f); }, false},
        {"note off", [](SynthController& s) { s.noteOff(60); }, false},
        {"a setting", [](SynthController& s) { s.setParam("vcfFreq", 0.25); }, true},
        {"the octave", [](SynthController& s) { s.setOctave(1); }, true},
        {"hold", [](SynthController& s) { s.setHoldOn(true); }, true},
        {"the volume", [](SynthController& s) { s.setMasterVolume(0.3); }, true},
        {"the key", [](SynthController& s) { s.setKeyRoot(4); }, true},
        {"the scale", [](SynthController& s) { s.setKeyScaleName("Minor"); }, true},
    };
    for (const auto& c : cases)
    {
        // Counts restart at zero for each case, and refresh runs after the change so the panel has
        // had its chance to repaint.
        repaints.reset();
        c.change(*controller);
        panel->refresh();
        // Played notes change nothing the panel shows, so they must cause no repaint.
        EXPECT_EQ(repaints.count() > 0, c.repaints) << c.what;
    }
}

namespace
{
// Keeps every area a component (or a child of it) asks to be repainted.
class RepaintAreas
{
public:
    // Installing this cached image makes each repaint request record its area instead of painting;
    // the destructor takes the probe off again.
    explicit RepaintAreas(juce::Component& c) : component_(c) { c.setCachedComponentImage(new Image(*this)); }
    ~RepaintAreas() { component_.setCachedComponentImage(nullptr); }
    juce::RectangleList<int> areas;

private:
    struct Image final : juce::CachedComponentImage
    {
        explicit Image(RepaintAreas& o) : owner(o) {}
        void paint(juce::Graphics&) override {}
        // A repaint of everything is recorded as the component's whole bounds.
        bool invalidateAll() override { return invalidate(owner.component_.getLocalBounds()); }
        bool invalidate(const juce::Rectangle<int>& area) override
        {
            owner.areas.add(area);
            return false;
        }
        void releaseResources() override {}
        RepaintAreas& owner;
    };
    juce::Component& component_;
};

juce::Image wholePicture(juce::Component& c)
{
    // Paints the component, with its children, into a fresh software ARGB image.
    juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g(image);
    c.paintEntireComponent(g, true);
    return image;
}
} // namespace

// Following a change, the panel repaints the controls whose look changed and nothing more: every
// pixel that a fresh paint draws differently lies in a repainted area (so nothing stays stale), and
// a setting repaints far less than the panel.
TEST_F(JunoPanelTest, AChangeRepaintsJustTheControlsItChanged)
{
    build(118, false, 1208, 508);
    // Refreshed once first, so the first picture is already up to date.
    panel->refresh();
    struct Case
    {
        std::string what;
        std::function<void(SynthController&)> change;
    };
    std::vector<Case> cases;
    // Adds one case for each patch field marked byKey. Each case moves the field's value: from 0.5
    // or above to 0, from a positive value below 0.5 to 0.9, and from 0 to 1.
    for (const auto& field : patchfields::all)
    {
        if (!field.byKey) continue;
        const std::string key(field.key);
        cases.push_back({key, [key](SynthController& s)
                         {
                             const double v = s.patch().value(key);
                             s.setParam(key, v >= 0.5 ? (v >= 1.5 ? 0.0 : 0.0) : (v > 0.0 ? 0.9 : 1.0));
                         }});
    }
    cases.push_back({"octave", [](SynthController& s) { s.setOctave(1); }});
    cases.push_back({"hold", [](SynthController& s) { s.setHoldOn(true); }});
    cases.push_back({"volume", [](SynthController& s) { s.setMasterVolume(0.3); }});
    cases.push_back({"key", [](SynthController& s) { s.setKeyRoot(4); }});
    cases.push_back({"scale", [](SynthController& s) { s.setKeyScaleName("Minor"); }});
    // The picture before the first case; each later case compares against the picture the previous
    // case left.
    auto before = wholePicture(*panel);
    for (const auto& c : cases)
    {
        juce::RectangleList<int> areas;
        {
            // The probe is in place only around the change, so the areas it records come from that
            // change alone.
            RepaintAreas repainted(*panel);
            repainted.areas.clear(); // putting the probe in repaints all
            c.change(*controller);
            panel->refresh();
            pumpMessages(200); // a toggle's lever glides
            areas = repainted.areas;
        }
        const auto after = wholePicture(*panel);
        struct
        {
            juce::RectangleList<int>& areas;
        } repainted{areas};
        int stale = 0;
        // Every pixel that changed must lie inside one of the recorded areas.
        for (int y = 0; y < after.getHeight(); ++y)
            for (int x = 0; x < after.getWidth(); ++x)
                if (after.getPixelAt(x, y) != before.getPixelAt(x, y) &&
                    !repainted.areas.containsPoint({x, y}))
                    ++stale;
        EXPECT_EQ(stale, 0) << c.what << ": pixels changed where nothing was repainted";
        int area = 0;
        juce::String where;
        for (const auto& r : repainted.areas)
        {
            area += r.getWidth() * r.getHeight();
            where << r.toString() << "; ";
        }
        // The display reading the setting out is the largest control.
        EXPECT_LT(area, panel->getWidth() * panel->getHeight() / 2) << c.what << ": repainted " << where;
        // This case's picture becomes the next case's before.
        before = after;
    }
}

TEST_F(JunoPanelTest, AFaderMoveRepaintsThatFaderAlone)
{
    build(118, false, 1208, 508);
    // Set and refreshed before the probe goes in, so only the move from 0.2 to 0.3 is recorded.
    controller->setParam("dcoNoise", 0.2);
    panel->refresh();
    int faders = 0;
    // The fourth PanelSlider found in OSCILLATOR, counting from 0.
    auto* noise = findWidget<PanelSlider>(*panel->block("OSCILLATOR"),
                                          [&faders](PanelSlider&) { return faders++ == 3; });
    ASSERT_NE(noise, nullptr);
    RepaintAreas repainted(*panel);
    repainted.areas.clear(); // putting the probe in repaints all
    controller->setParam("dcoNoise", 0.3);
    panel->refresh();
    EXPECT_FALSE(repainted.areas.isEmpty());
    // The bounds of all the recorded areas must fit inside that fader.
    EXPECT_TRUE(panel->getLocalArea(noise, noise->getLocalBounds()).contains(repainted.areas.getBounds()))
        << repainted.areas.getBounds().toString();
}
