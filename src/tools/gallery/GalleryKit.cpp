// Pages of the panel kit and the shared controls, each in a few states.
#include "Gallery.h"
#include "core/PanelSections.h"
#include "core/SwitchOptions.h"
#include "dsp/SoundMappings.h"
#include "ui/kit/CyclePanelSwitch.h"
#include "ui/kit/DarkButton.h"
#include "ui/kit/MiniHSlider.h"
#include "ui/kit/MiniKnob.h"
#include "ui/kit/OrangeButton.h"
#include "ui/kit/PanelSlider.h"
#include "ui/kit/PanelSwitch.h"
#include "ui/kit/SectionPanel.h"
#include "ui/kit/SectionTitle.h"
#include "ui/kit/StretchRow.h"
#include "ui/kit/Tag.h"
#include "ui/kit/VolumeSlider.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"
#include "ui/support/PanelShapes.h"
#include "ui/support/PanelSymbols.h"
#include "ui/support/PanelText.h"

namespace q51::gallery
{
namespace
{

// A page of several views at fixed places on the panel's background.
class Board final : public juce::Component
{
public:
    // Shows the view as a child at fixed bounds and keeps ownership in views_, so it lives as long
    // as the board; the returned reference lets a caller adjust it after placing.
    template <class View> View& place(std::unique_ptr<View> view, juce::Rectangle<int> bounds)
    {
        auto& v = *view;
        addAndMakeVisible(v);
        v.setBounds(bounds);
        views_.push_back(std::move(view));
        return v;
    }
    // Places a sized view at its ideal size with its top-left corner at `at`.
    template <class View> View& placeAt(std::unique_ptr<View> view, juce::Point<int> at)
    {
        // The ideal size is in fractional points. For example, a view at (10, 10) sized 31.5 ×
        // 200.2 spans x 10 to 41.5 and y 10 to 210.2, and the smallest integer container rounds
        // outward to 10, 10, 32 × 201.
        const auto size = view->idealSize();
        return place(std::move(view), juce::Rectangle<float>(static_cast<float>(at.x),
                                                             static_cast<float>(at.y), size.x, size.y)
                                          .getSmallestIntegerContainer());
    }
    void paint(juce::Graphics& g) override { g.fillAll(Palette::background()); }

private:
    // Owns every placed view; View must derive from juce::Component for the move into this vector
    // to compile.
    std::vector<std::unique_ptr<juce::Component>> views_;
};

// Returns the first section whose title matches, or the first section when no title matches, so a
// misspelt title quietly shows the wrong section; panelSections() must not be empty, since front()
// is read.
const SectionDef& section(std::string_view title)
{
    for (const auto& s : panelSections())
        if (s.title == title) return s;
    return panelSections().front();
}

// Literals hold UTF-8 escapes for sharps, arrows and symbols, so they are read as UTF-8 rather
// than through juce::String's default char conversion.
juce::String utf8(const char* s)
{
    return juce::String(juce::CharPointer_UTF8(s));
}

// Paints at fixed coordinates from the top-left and ignores the area, so rows past the page's
// 200-point height are cut off rather than squeezed.
void paintText(juce::Graphics& g, juce::Rectangle<float> area)
{
    g.fillAll(Palette::background());
    float y = 10.0f;
    // Each row outlines its box in slate, then draws the text inside it, so the outline shows
    // where the text overflows, shrinks or is cut; y moves down by the line height plus 6 points
    // of gap.
    auto row = [&](const juce::Font& font, const juce::String& text, juce::Colour colour,
                   float width = 500.0f, float minimumScale = 1.0f)
    {
        g.setColour(Palette::slate());
        g.drawRect(juce::Rectangle<float>(10.0f, y, width, textLineHeight(font)), 0.5f);
        g.setColour(colour);
        drawLine(g, text, font, {10.0f, y, width, textLineHeight(font)}, juce::Justification::centredLeft,
                 minimumScale);
        y += textLineHeight(font) + 6.0f;
    };
    const auto semibold = withKerning(PanelFonts::condensed(12.0f, FontWeight::semibold), 0.6f);
    // Note names with sharps, the glyph-coverage rows for the condensed, mono and plain faces,
    // then the emoji as a last codepoint outside the Basic Multilingual Plane.
    row(semibold, utf8("C  C\u266F  D  D\u266F  E  F  F\u266F  G  G\u266F  A  A\u266F  B"), Palette::label());
    row(PanelFonts::condensed(12.0f, FontWeight::bold),
        utf8("WAVES \u2293 \u2294 \u25FA  \u2039 PREV  NEXT \u203A  \u00B7  OCT \u2212  \u2715  \u25CF REC  "
             "PNG \u2193  IN \u2192 OUT"),
        Palette::accent());
    row(PanelFonts::mono(12.0f, FontWeight::regular),
        utf8("MONO \u266F\u2293\u2294\u25FA|0123|\u2212\u00B1|\u2026"), Palette::accentSoft());
    row(PanelFonts::plain(13.0f),
        utf8("Plain: \u201CFILING\u2026\u201D \u2014 2 \u00B7 3 \u2013 CUT \u266D \u266F \U0001F3B9"),
        Palette::silver());
    const auto caption = withKerning(PanelFonts::condensed(10.0f, FontWeight::semibold), 0.5f);
    // The last four rows narrow the box to 120 or 150 points and pass a minimum scale of 1, 0.6 or
    // 0.8, so the caption text, which names the case, can be compared with what drawLine actually
    // does.
    row(caption, "FITS: OSCILLATOR", Palette::label(), 120.0f);
    row(caption, "SHRINKS TO 0.6: TIDE SWEEP PAD ENVELOPE", Palette::label(), 150.0f, 0.6f);
    row(caption, "CUT AT FULL SIZE: TIDE SWEEP PAD ENVELOPE", Palette::label(), 120.0f);
    row(caption, "SHRINK TO 0.8 THEN CUT: TIDE SWEEP PAD ENVELOPE LONGER STILL", Palette::label(), 150.0f,
        0.8f);
    juce::ignoreUnused(area);
}

void paintShapes(juce::Graphics& g, juce::Rectangle<float>)
{
    g.fillAll(Palette::background());
    // Continuous (accent) over circular (slate outline) corners of the same radius.
    juce::Path circular;
    // juce's own rounded rectangle is stroked over the roundedRect fill at the same place and
    // radius, so any difference between the two corner shapes shows as accent beside the outline.
    circular.addRoundedRectangle(20.0f, 20.0f, 100.0f, 60.0f, 20.0f);
    g.setColour(Palette::accent());
    g.fillPath(roundedRect({20, 20, 100, 60}, 20.0f));
    g.setColour(Palette::bright());
    g.strokePath(circular, juce::PathStrokeType(0.5f));

    // Chosen corners.
    g.setColour(Palette::brass());
    // The flags choose which corners are rounded: opposite corners in the first shape and the top
    // two in the second; the rest stay square.
    g.fillPath(roundedRect({140, 20, 80, 60}, 14.0f, Corner::topLeft | Corner::bottomRight));
    g.fillPath(roundedRect({240, 20, 80, 60}, 14.0f, Corner::topLeft | Corner::topRight));

    // A cap-like shadow, a track shadow, a glow.
    const auto cap = roundedRect({30, 110, 60, 30}, 2.0f);
    // The shadow is drawn before the cap and the glow before the lamp, so each sits beneath its
    // fill.
    drawShadow(g, cap, juce::Colours::black.withAlpha(0.7f), 2.5f, {0.0f, 3.0f});
    g.setColour(Palette::capTop());
    g.fillPath(cap);
    const auto lamp = roundedRect({140, 115, 60, 20}, 10.0f);
    drawGlow(g, lamp, Palette::red().withAlpha(0.8f), 8.0f);
    g.setColour(Palette::red());
    g.fillPath(lamp);
    g.setColour(Palette::track());
    g.fillPath(capsule({240, 120, 80, 10}));

    // The symbols at 7, 12 and 24 pt.
    const Symbol symbols[] = {Symbol::chevronDown,     Symbol::chevronLeft,     Symbol::chevronRight,
                              Symbol::xmark,           Symbol::magnifyingGlass, Symbol::recordingTape,
                              Symbol::icloudAndArrowUp};
    // One 45-point column per symbol: seven symbols start at x 20, 65, ..., 290, so the last
    // column ends at 330, inside the page's 360 points.
    float x = 20.0f;
    for (auto s : symbols)
    {
        drawSymbol(g, s, {x, 160, 40, 20}, 7.0f, FontWeight::bold, Palette::accent().withAlpha(0.55f));
        drawSymbol(g, s, {x, 180, 40, 24}, 12.0f, FontWeight::regular, Palette::silver());
        drawSymbol(g, s, {x, 205, 40, 40}, 24.0f, FontWeight::semibold, Palette::bright());
        x += 45.0f;
    }
}

// Parameters are set on the page's fresh controller before the sliders are made; the values
// include a far-low cutoff at 0.004 and a zero rate, giving the sliders end and near-end positions
// to show.
std::unique_ptr<juce::Component> sliders(GalleryContext& c)
{
    auto& s = c.controller;
    s.setParam("lfoRate", 0.0);
    s.setParam("lfoDelay", 0.5);
    s.setParam("dcoLfo", 1.0);
    s.setParam("dcoPwm", 0.125);
    s.setParam("vcfFreq", 0.004);
    auto board = std::make_unique<Board>();
    // The last entry's key names no parameter the other entries use, giving a slider with no
    // matching value to show.
    const SliderDef defs[] = {{"lfoRate", "RATE"}, {"lfoDelay", "DELAY"}, {"dcoLfo", "LFO"},
                              {"dcoPwm", "PWM"},   {"vcfFreq", "FREQ"},   {"nothing", "UNKNOWN KEY"}};
    int x = 10;
    for (const auto& d : defs)
    {
        // Slider columns start 44 points apart: the six default sliders sit at x 10, 54, ..., 230,
        // which leaves x at 274, so the narrow front-panel slider goes at 284.
        board->placeAt(std::make_unique<PanelSlider>(s, d, PanelSlider::Sizes{}, false), {x, 10});
        x += 44;
    }
    // These sizes match the front panel's 118-point fader height and a 32-point column, unlike the
    // default Sizes of the six sliders above.
    PanelSlider::Sizes front;
    front.trackHeight = 118.0f;
    front.colW = 32.0f;
    board->placeAt(std::make_unique<PanelSlider>(s, SliderDef{"lfoDelay", "NARROW"}, front, true),
                   {x + 10, 10});
    return board;
}

std::unique_ptr<juce::Component> switches(GalleryContext& c)
{
    auto& s = c.controller;
    s.setParam("pwmSrc", 1.0);
    s.setParam("dcoRange", 5.0); // outside the options: no chip lit
    s.setParam("chorus", 0.0);
    s.setParam("tiltDest", 1.0);
    auto board = std::make_unique<Board>();
    // Static constexpr arrays last for the program's life, whatever the switches keep of the
    // option lists passed to them.
    static constexpr std::array<std::string_view, 2> longer{"SHORT", "A LONGER OPTION"};
    static constexpr std::array<std::string_view, 3> offCase{"off", "OFF", "On"};
    // The top row holds the stacked switches and the row at y 120 the cycling ones, including two
    // with no options at all.
    board->placeAt(std::make_unique<PanelSwitch>(s, SwitchDef{"pwmSrc", "PW SRC", switchoptions::pwmSource}),
                   {10, 10});
    board->placeAt(std::make_unique<PanelSwitch>(s, SwitchDef{"dcoRange", "RANGE", switchoptions::range}),
                   {60, 10});
    board->placeAt(std::make_unique<PanelSwitch>(s, SwitchDef{"vcaMode", "MODE", longer}), {110, 10});
    board->placeAt(std::make_unique<PanelSwitch>(s, SwitchDef{"hpf", "EMPTY", {}}), {210, 10});
    board->placeAt(
        std::make_unique<CyclePanelSwitch>(s, SwitchDef{"chorus", "CHORUS", switchoptions::chorus}),
        {10, 120});
    board->placeAt(
        std::make_unique<CyclePanelSwitch>(s, SwitchDef{"tiltDest", "DEST", switchoptions::tiltDest}),
        {60, 120});
    // Reuses the chorus parameter with options that differ only in case, to show how the labels
    // are drawn.
    board->placeAt(std::make_unique<CyclePanelSwitch>(s, SwitchDef{"chorus", "LOWER OFF", offCase}),
                   {110, 120});
    board->placeAt(std::make_unique<CyclePanelSwitch>(s, SwitchDef{"chorus", "NONE", {}}), {180, 120});
    return board;
}

// Builds the same sections under different options: compact switches, cycling switches with
// narrower sliders and shorter tracks, a bare title, and defaults, with OSCILLATOR shown twice to
// compare.
std::unique_ptr<juce::Component> sections(GalleryContext& c)
{
    auto board = std::make_unique<Board>();
    auto& s = c.controller;
    SectionPanel::Options plain;
    SectionPanel::Options compact;
    compact.compactSwitches = true;
    // An empty callback, so the option is set while tapping does nothing on the page.
    compact.onTitleTap = [] {};
    SectionPanel::Options cycle;
    cycle.cycleSwitches = true;
    cycle.sliderW = 32.0f;
    cycle.trackHeight = 90.0f;
    SectionPanel::Options bare;
    bare.bareTitle = true;
    bare.onTitleTap = [] {};
    auto put = [&](std::string_view title, SectionPanel::Options o, juce::Point<int> at, int width = 0)
    {
        auto panel = std::make_unique<SectionPanel>(s, section(title), o);
        const auto size = panel->idealSize();
        // The width comes from the ideal size unless one is given, but the height always does; an
        // ideal size of 151.2 × 203.5 becomes 152 × 204, and ENVELOPE is forced to 200 wide.
        const int w = width > 0 ? width : static_cast<int>(std::ceil(size.x));
        board->place(std::move(panel), {at.x, at.y, w, static_cast<int>(std::ceil(size.y))});
    };
    put("OSCILLATOR", compact, {10, 10});
    put("FILTER", plain, {10, 240});
    put("OSCILLATOR", cycle, {400, 10});
    put("CHORUS", cycle, {400, 240});
    put("LFO", bare, {560, 240});
    put("ENVELOPE", plain, {660, 240}, 200);
    return board;
}

// Gathers the small controls: knobs, orange and dark buttons, tags in on, off and disabled states,
// two mini sliders with formatted readouts, and the volume slider.
std::unique_ptr<juce::Component> small(GalleryContext& c)
{
    auto board = std::make_unique<Board>();
    auto& s = c.controller;
    // Static because each knob's binding captures a reference to its element, and a local array
    // would be gone once this function returns, long before the knobs are painted.
    static double knobValues[] = {0.0, 0.5, 1.0, 0.3};
    int x = 10;
    for (double& v : knobValues)
    {
        MiniKnob::Binding b{[&v] { return v; }, [&v](double n) { v = n; }};
        // The first knob, at x 10, is 22 points across and the other three are 30, so one size
        // differs.
        board->placeAt(std::make_unique<MiniKnob>(b, x == 10 ? 22.0f : 30.0f, 0.5), {x, 10});
        x += 44;
    }
    board->placeAt(std::make_unique<OrangeButton>("FILE IT", [] {}), {10, 60});
    board->placeAt(std::make_unique<OrangeButton>("SAVE TO THE LIBRARY NOW", [] {}), {90, 60});
    board->placeAt(std::make_unique<DarkButton>("CANCEL", [] {}), {10, 100});
    board->placeAt(std::make_unique<DarkButton>("REST", [] {}), {90, 100});
    board->placeAt(std::make_unique<Tag>("MAJ", true, Palette::brass(), true, [] {}), {10, 140});
    board->placeAt(std::make_unique<Tag>("MIN PENT", false, Palette::brass(), true, [] {}), {70, 140});
    board->placeAt(std::make_unique<Tag>("UP", true, Palette::accent(), true, [] {}), {180, 140});
    board->placeAt(std::make_unique<Tag>("DIS", true, Palette::accent(), false, [] {}), {230, 140});
    board->placeAt(std::make_unique<Tag>("DIS", false, Palette::accent(), false, [] {}), {290, 140});
    s.setParam("seqTempo", 0.4);
    s.setParam("seqGate", 0.0);
    // Shows the tempo as whole beats per minute and the gate as a rounded percent: a gate value of
    // 0.0 reads "0%".
    auto tempo = [](double v) { return juce::String(juce::roundToInt(sound::tempoBpm(v))); };
    auto percent = [](double v) { return juce::String(juce::roundToInt(v * 100.0)) + "%"; };
    board->placeAt(std::make_unique<MiniHSlider>(s, "TEMPO", "seqTempo", tempo), {10, 190});
    board->placeAt(std::make_unique<MiniHSlider>(s, "GATE", "seqGate", percent), {120, 190});
    // The volume is set before the slider is made, and the slider gets fixed bounds of 260 × 16
    // rather than its ideal size.
    s.setMasterVolume(1.5);
    board->place(std::make_unique<VolumeSlider>(s), {10, 230, 260, 16});
    return board;
}

std::unique_ptr<juce::Component> stretch(GalleryContext& c)
{
    // Panels is declared before row, so row is destroyed first and never outlives the panels it
    // was given.
    struct Row final : juce::Component
    {
        std::vector<std::unique_ptr<SectionPanel>> panels;
        StretchRow row{6.0f};
        void paint(juce::Graphics& g) override { g.fillAll(Palette::background()); }
        // A 10-point margin: the 1100 × 230 page leaves the row 1080 × 210 for its four panels.
        void resized() override { row.setBounds(getLocalBounds().reduced(10)); }
    };
    auto r = std::make_unique<Row>();
    r->addAndMakeVisible(r->row);
    for (auto title : {"LFO", "FILTER", "AMP", "DELAY"})
    {
        r->panels.push_back(
            std::make_unique<SectionPanel>(c.controller, section(title), SectionPanel::Options{}));
        r->row.add(*r->panels.back());
    }
    return r;
}

// Painted pages wrap their paint functions with paintedBy, and the rest pass a builder function
// directly; each keeps the default scale of 2.
const bool registered = addGalleryPages({
    {"kit-text", 520, 200, [](GalleryContext&) { return paintedBy(paintText); }},
    {"kit-shapes", 360, 250, [](GalleryContext&) { return paintedBy(paintShapes); }},
    {"kit-sliders", 340, 200, sliders},
    {"kit-switches", 280, 190, switches},
    {"kit-sections", 880, 440, sections},
    {"kit-small", 340, 260, small},
    {"kit-stretch", 1100, 230, stretch},
});

} // namespace
} // namespace q51::gallery
