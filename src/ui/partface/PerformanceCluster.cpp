#include "ui/partface/PerformanceCluster.h"

#include "app/SynthController.h"
#include "ui/kit/DarkButton.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"
#include "ui/support/PanelShapes.h"
#include "ui/support/PanelText.h"

namespace q51
{

namespace
{

juce::Font chipFont()
{
    return withKerning(PanelFonts::condensed(12.0f, FontWeight::semibold), 0.96f);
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

ClusterChip::ClusterChip(juce::String label, juce::Colour litFill, juce::Colour litText,
                         std::function<void()> action)
    : PanelButton(std::move(action)), label_(std::move(label)), litFill_(litFill), litText_(litText)
{
}

void ClusterChip::setLabel(juce::String label)
{
    if (label == label_) return;
    label_ = std::move(label);
    repaint();
}

void ClusterChip::setLit(bool lit)
{
    if (lit == lit_) return;
    lit_ = lit;
    repaint();
}

juce::Point<float> ClusterChip::idealSize() const
{
    return {std::ceil(textLineWidth(chipFont(), label_)) + 20.0f, textLineHeight(chipFont()) + 14.0f};
}

juce::Point<float> ClusterChip::minimumSize() const
{
    return {juce::jmin(idealSize().x, textLineWidth(chipFont(), "KEY") + 20.0f), idealSize().y};
}

void ClusterChip::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto shape = roundedRect(bounds, 4.0f);
    juce::Graphics::ScopedSaveState clip(g);
    g.reduceClipRegion(shape);
    g.setColour(lit_ ? litFill_ : Palette::carbon());
    g.fillPath(shape);
    g.setColour(lit_ ? litFill_ : Palette::chipEdge());
    g.strokePath(shape, juce::PathStrokeType(1.0f));
    g.setColour(lit_ ? litText_ : Palette::silver());
    drawLine(g, label_, chipFont(), bounds.reduced(10.0f, 7.0f), juce::Justification::centred, 0.7f);
}

PerformanceCluster::PerformanceCluster(SynthController& synth, DrawerState& drawers,
                                       std::function<void()> onDrawersChanged)
    : synth_(synth), drawers_(drawers), onDrawersChanged_(std::move(onDrawersChanged)),
      octDown_(std::make_unique<DarkButton>(juce::String::fromUTF8("OCT \u2212"),
                                            [this] { performance::octaveDown(synth_); })),
      octUp_(std::make_unique<DarkButton>("OCT +", [this] { performance::octaveUp(synth_); })),
      key_("KEY", Palette::brass(), Palette::brassText(),
           [this]
           {
               drawers_.toggleKey();
               if (onDrawersChanged_) onDrawersChanged_();
           }),
      arp_("ARP", Palette::accent(), Palette::litText(),
           [this]
           {
               drawers_.toggleArp();
               if (onDrawersChanged_) onDrawersChanged_();
           }),
      hold_("HOLD", Palette::accent(), Palette::litText(), [this] { performance::toggleHold(synth_); })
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
