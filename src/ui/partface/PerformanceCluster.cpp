#include "ui/partface/PerformanceCluster.h"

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
// them down to a chip as wide as "KEY".
LitChip::Look chipLook(juce::Colour litFill, juce::Colour litText)
{
    const auto font = withKerning(PanelFonts::condensed(12.0f, FontWeight::semibold), 0.96f);
    return {font,
            {10.0f, 7.0f},
            textLineHeight(font) + 14.0f,
            {Palette::carbon(), Palette::chipEdge(), Palette::silver()},
            {litFill, litFill, litText},
            "KEY"};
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

void PerformanceCluster::resized()
{
    const float h = static_cast<float>(getHeight());
    const auto place = [h](juce::Component& c, juce::Point<float> size, float x)
    { c.setBounds(juce::Rectangle<float>(x, (h - size.y) / 2.0f, size.x, size.y).toNearestInt()); };

    float x = 0.0f;
    const auto down = octDown_->idealSize();
    place(*octDown_, down, x);
    x += down.x + spacing;
    const float readoutW = juce::jmax(readoutMinWidth, textLineWidth(readoutFont(), "+0"));
    readout_ = {x, 0.0f, readoutW, h};
    x += readoutW + spacing;
    place(*octUp_, octUp_->idealSize(), x);

    // The chips at the trailing edge; the KEY chip gives up width when the row is short.
    float right = static_cast<float>(getWidth());
    const float leftEnd = x + octUp_->idealSize().x + minimumGap + spacing;
    for (auto* chip : {&hold_, &arp_, &key_})
    {
        auto size = chip->idealSize();
        if (chip == &key_) size.x = juce::jmax(chip->minimumSize().x, juce::jmin(size.x, right - leftEnd));
        right -= size.x;
        place(*chip, size, right);
        right -= spacing;
    }
}

void PerformanceCluster::paint(juce::Graphics& g)
{
    g.setColour(Palette::accentSoft());
    drawLine(g, fromUtf8(performance::octaveReadout(synth_.octave())), readoutFont(), readout_,
             juce::Justification::centred);
}

} // namespace q51
