#include "ui/partface/PerformanceCluster.h"

#include <cmath>
#include <vector>

#include "app/SynthController.h"
#include "ui/kit/DarkButton.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"
#include "ui/support/PanelText.h"

namespace q51
{

namespace
{

// The cluster's chips: 12 pt semibold condensed, 10 pt in from the sides and 7 pt from top and
// bottom; carbon and silver while unlit, filled with their lit colour while lit. A short row takes
// them down to their labels with the least inset at either side.
LitChip::Look chipLook(juce::Colour litFill, juce::Colour litText)
{
    const auto font = withKerning(PanelFonts::condensed(12.0f, FontWeight::semibold), 0.96f);
    return {font,
            {10.0f, 7.0f},
            textLineHeight(font) + 14.0f,
            {Palette::carbon(), Palette::chipEdge(), Palette::silver()},
            {litFill, litFill, litText},
            {},
            PerformanceCluster::leastInset};
}

juce::Font readoutFont()
{
    return PanelFonts::mono(11.0f, FontWeight::regular);
}

juce::String fromUtf8(const std::string& text)
{
    return juce::String::fromUTF8(text.c_str());
}

} // namespace

PerformanceCluster::PerformanceCluster(SynthController& synth, DrawerState& drawers,
                                       std::function<void()> onDrawersChanged)
    : synth_(synth), drawers_(drawers), onDrawersChanged_(std::move(onDrawersChanged)),
      octDown_(std::make_unique<DarkButton>(juce::String::fromUTF8("OCT \u2212"),
                                            [this] { performance::octaveDown(synth_); })),
      octUp_(std::make_unique<DarkButton>("OCT +", [this] { performance::octaveUp(synth_); })),
      key_(chipLook(Palette::brass(), Palette::brassText()), "KEY",
           [this]
           {
               drawers_.toggleKey();
               if (onDrawersChanged_) onDrawersChanged_();
           }),
      arp_(chipLook(Palette::accent(), Palette::litText()), "ARP",
           [this]
           {
               drawers_.toggleArp();
               if (onDrawersChanged_) onDrawersChanged_();
           }),
      hold_(chipLook(Palette::accent(), Palette::litText()), "HOLD",
            [this] { performance::toggleHold(synth_); })
{
    for (juce::Component* c :
         {static_cast<juce::Component*>(octDown_.get()), static_cast<juce::Component*>(octUp_.get()),
          static_cast<juce::Component*>(&key_), static_cast<juce::Component*>(&arp_),
          static_cast<juce::Component*>(&hold_)})
        addAndMakeVisible(*c);
    setInterceptsMouseClicks(false, true); // the row between the buttons is the panel's
    octDown_->setLeastPadding(leastInset);
    octUp_->setLeastPadding(leastInset);
    refresh();
}

PerformanceCluster::~PerformanceCluster() = default;

void PerformanceCluster::refresh()
{
    key_.setLabel(fromUtf8(synth_.keyLabel()));
    key_.setLit(synth_.keyScaleName().has_value());
    arp_.setLit(synth_.patch().value("arpOn") == 1.0);
    hold_.setLit(synth_.holdOn());
    resized(); // the KEY chip's label sets its width
    repaint();
}

namespace
{

// A width that may give way, from its ideal down to its least.
struct Give
{
    float ideal, least;
};

// How far (0 to 1) every width of `others` gives way toward its least so that they and `fixed`
// fit `room`; 1 when even all of it is not enough.
float giveNeeded(const std::vector<Give>& others, float fixed, float room)
{
    float ideal = fixed, spare = 0.0f;
    for (const auto& g : others)
    {
        ideal += g.ideal;
        spare += g.ideal - g.least;
    }
    if (ideal <= room) return 0.0f;
    return spare > 0.0f ? juce::jmin((ideal - room) / spare, 1.0f) : 1.0f;
}

float given(const Give& g, float t)
{
    return std::floor(g.ideal - (g.ideal - g.least) * t);
}

} // namespace

void PerformanceCluster::resized()
{
    const float h = static_cast<float>(getHeight());
    const auto place = [h](juce::Component& c, float width, float height, float x)
    { c.setBounds(juce::Rectangle<float>(x, (h - height) / 2.0f, width, height).toNearestInt()); };

    // The KEY chip's label stays whole: a short row first takes the room the others can spare
    // (the gaps, the readout's slack, the buttons' and chips' side insets down to leastInset), and
    // only then the KEY chip's own insets.
    const auto chipOrButton = [](const SizedView& item) {
        return Give{std::ceil(item.idealSize().x), item.minimumSize().x};
    };
    const float readoutLeast = std::ceil(textLineWidth(readoutFont(), "+0"));
    const std::vector<Give> others{
        chipOrButton(*octDown_), {juce::jmax(readoutMinWidth, readoutLeast), readoutLeast},
        chipOrButton(*octUp_),   {minimumGap, 0.0f},
        chipOrButton(arp_),      chipOrButton(hold_)};
    const Give key = chipOrButton(key_);
    const Give gap{spacing, leastSpacing};
    constexpr int gaps = 6;
    const float room = static_cast<float>(getWidth());
    auto withGaps = others;
    for (int i = 0; i < gaps; ++i)
        withGaps.push_back(gap);
    const float t = giveNeeded(withGaps, key.ideal, room);
    float used = 0.0f;
    for (const auto& g : withGaps)
        used += given(g, t);
    // Below the smallest window even the KEY chip's least may not fit: its label then shrinks.
    const float keyWidth =
        t < 1.0f ? key.ideal
                 : juce::jmin(given(key, giveNeeded({key}, used, room)), juce::jmax(room - used, 0.0f));
    const float between = given(gap, t);

    float x = 0.0f;
    const float height = octDown_->idealSize().y;
    place(*octDown_, given(others[0], t), height, x);
    x += given(others[0], t) + between;
    readout_ = {x, 0.0f, given(others[1], t), h};
    x += readout_.getWidth() + between;
    place(*octUp_, given(others[2], t), octUp_->idealSize().y, x);

    // The chips at the trailing edge.
    float right = room;
    for (auto [chip, width] : {std::pair{&hold_, given(others[5], t)}, std::pair{&arp_, given(others[4], t)},
                               std::pair{&key_, keyWidth}})
    {
        right -= width;
        place(*chip, width, chip->idealSize().y, right);
        right -= between;
    }
}

void PerformanceCluster::paint(juce::Graphics& g)
{
    g.setColour(Palette::accentSoft());
    drawLine(g, fromUtf8(performance::octaveReadout(synth_.octave())), readoutFont(), readout_,
             juce::Justification::centred);
}

} // namespace q51
